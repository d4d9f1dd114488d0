#pragma once

#include <cstdint>
#include <string>

#include "core/SearchView.h"
#include "core/YieldPacer.h"
#include "pairing/CandidateIndex.h"
#include "pairing/IdentityOrder.h"
#include "pairing/PairingSides.h"
#include "pairing/ReadPlan.h"
#include "pairing/SampleReadAhead.h"
#include "pairing/UnreadableSamples.h"
#include "platform/Platform.h"

namespace pairsift {

// The samples of one pairing: the named folders held open while they are read,
// the plan of what to read, and the reads ahead of need. Each file whose sample
// cannot be read is told to the view once.
class PairingSamples {
  public:
    // Starts the reads. targetsById is needed for two trees alone.
    PairingSamples(const PairingSides& sides, const CandidateIndex& candidates,
                   const IdentityOrder* targetsById, SearchView& view, YieldPacer& pacer);

    // The candidate group of the size of base entry i.
    std::uint32_t GroupOf(std::uint32_t i) const { return plan_.baseGroups[i]; }
    SampleFingerprint TakeTarget(std::uint32_t j) {
        return Take(plan_.targetReads[j], sides_.target, j);
    }
    // The fingerprint of target j, once taken.
    SampleFingerprint TargetPrint(std::uint32_t j) const {
        return reads_.Taken(plan_.targetReads[j]);
    }
    // Whether base entry i has a sample of its own: not in one tree, nor where a
    // target of its size is the same file.
    bool HasOwnSample(std::uint32_t i) const {
        return !plan_.baseReads.empty() && plan_.baseReads[i] != ReadPlan::kNoRead;
    }
    SampleFingerprint TakeBase(std::uint32_t i) { return Take(plan_.baseReads[i], sides_.base, i); }
    // Ends the reading ahead; throws what a read threw that no Take has.
    void Finish() { reads_.Finish(); }

  private:
    SampleFingerprint Take(std::uint32_t read, const FileListing& listing, std::uint32_t entry);
    SampleSides Sides() const;

    const PairingSides sides_;
    YieldPacer& pacer_;
    UnreadableSamples unreadable_;
    // One tree has the base's named folder alone. Both are closed after reads_.
    platform::UniqueFd baseRoot_;
    platform::UniqueFd targetRoot_;
    ReadPlan plan_;
    SampleReadAhead reads_;
};

}  // namespace pairsift
