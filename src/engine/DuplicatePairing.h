#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "KTStringList.h"
#include "ListedFile.h"
#include "SampleReader.h"
#include "SearchView.h"
#include "YieldPacer.h"

namespace pairsift {

// The second half of a check: reports every base-target pair of distinct files
// with equal size and equal sample, in the order of trying each base entry against
// each target entry in turn. It reaches that order without the n x m cost: targets
// are indexed by size, each file's sample is read once for screening and kept as
// a 64-bit fingerprint, and a pair is only reported after its two samples were
// compared byte for byte.
//
// A file is taken as a base once, under its first name (its hard links are retired
// with it). A file reported as a target copy is retired as a base (found by identity), so a
// group of equal files under one folder is reported once, under its first member,
// and deleting every target copy always leaves one copy of a group.
class DuplicatePairing {
  public:
    struct Options {
        // How many leading bytes of each side's paths are its named folder.
        std::uint32_t baseRootLength = 0;
        std::uint32_t targetRootLength = 0;
        // A pair whose samples agree counts only once its whole contents do.
        bool verifyContents = false;
    };

    // target may be the same object as base when both sides are one tree.
    DuplicatePairing(SearchView& view, YieldPacer& pacer, const KTStringList& base,
                     const KTStringList& target, const Options& options);

    void Run();

  private:
    enum class Sample : std::uint8_t { Unknown, Ready, Unreadable };

    struct Fingerprint {
        Sample state = Sample::Unknown;
        std::uint64_t hash = 0;
    };

    void BuildIndexes();
    void PairBase(std::size_t i);
    // Reads and fingerprints the targets of one size, then orders them by
    // fingerprint so that the candidates of a base are one contiguous run.
    void ScreenSizeRange(std::size_t begin, std::size_t end);
    Fingerprint BaseFingerprint(std::size_t i, bool& sampleInBuffer);
    Fingerprint ReadInto(SampleBuffer& buffer, const std::string& path, std::uint64_t size);
    void Retire(const FileIdentity& identity);
    void ShowProgress(std::size_t i);

    SearchView& view_;
    YieldPacer& pacer_;
    const KTStringList& base_;
    const KTStringList& target_;
    Options options_;

    // Target indexes of non-empty files ordered by size then index; a size range
    // once screened is reordered by (readable first, fingerprint, index).
    std::vector<std::uint32_t> bySize_;
    std::vector<std::uint8_t> rangeScreened_;   // by position of a range's start
    std::vector<Fingerprint> targetPrints_;     // by target index
    std::vector<std::uint32_t> targetsById_;    // target indexes ordered by identity
    std::vector<std::uint32_t> basesById_;      // base indexes ordered by identity
    std::vector<std::uint8_t> retired_;         // by base index
    std::set<std::string> reportedUnreadable_;  // each told to the view once

    SampleBuffer baseSample_{};
    SampleBuffer targetSample_{};

    std::int64_t found_ = 0;
    std::uint64_t bytes_ = 0;
};

}  // namespace pairsift
