#include "pairing/PairingSamples.h"

#include <limits>
#include <utility>

namespace pairsift {
namespace {

// Descriptors that must stay free beside a held named folder, for the readers'
// files and whatever else the program opens.
constexpr std::size_t kRootSpare = 32;

// The named folder of a listing, open; none where it cannot be opened or the
// descriptors are too few to spare one (its files are then reached from its path).
platform::UniqueFd OpenRoot(const FileListing& list, std::uint32_t rootLength) {
    if (list.size() == 0 || rootLength == 0 ||
        platform::FreeDescriptors(std::numeric_limits<std::size_t>::max()) <= kRootSpare) {
        return {};
    }
    return platform::OpenFolder(list.Path(0).substr(0, rootLength)).value_or({});
}

SampleReadAhead::Options Reading(const PairingSides& sides) {
    const PairingOptions& options = sides.options;
    SampleReadAhead::Options reading;
    reading.ioThreads = options.ioThreads;
    reading.stop = options.stop;
    if (options.readSample) {
        reading.read = [read = options.readSample, base = &sides.base,
                        target = &sides.target](const SampleRequest& request) {
            return read(request.Of() == SampleRequest::kBase ? *base : *target, request.Entry());
        };
    }
    return reading;
}

}  // namespace

PairingSamples::PairingSamples(const PairingSides& sides, const CandidateIndex& candidates,
                               const IdentityOrder* targetsById, SearchView& view,
                               YieldPacer& pacer)
    : sides_(sides),
      pacer_(pacer),
      unreadable_(view),
      baseRoot_(OpenRoot(sides.base, sides.options.baseRootLength)),
      targetRoot_(sides.oneTree ? platform::UniqueFd{}
                                : OpenRoot(sides.target, sides.options.targetRootLength)),
      plan_(ReadPlan::Make(sides, candidates, targetsById)),
      reads_(std::move(plan_.requests), Sides(), Reading(sides)) {}

SampleSides PairingSamples::Sides() const {
    const PairingOptions& options = sides_.options;
    SampleSides sides;
    sides[SampleRequest::kBase] = {&sides_.base, options.baseRootLength, options.followLinks,
                                   baseRoot_.Get()};
    sides[SampleRequest::kTarget] = {&sides_.target, options.targetRootLength, options.followLinks,
                                     sides_.oneTree ? baseRoot_.Get() : targetRoot_.Get()};
    return sides;
}

SampleFingerprint PairingSamples::Take(std::uint32_t read, const FileListing& listing,
                                       std::uint32_t entry) {
    const SampleFingerprint print = reads_.Take(read, [this] { pacer_.Tick(); });
    unreadable_.Note(listing, entry, print);
    return print;
}

}  // namespace pairsift
