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
    return platform::OpenFolder(list.at(0).path.substr(0, rootLength)).value_or({});
}

SampleReadAhead::Options Reading(const PairingOptions& options) {
    SampleReadAhead::Options reading;
    reading.ioThreads = options.ioThreads;
    reading.stop = options.stop;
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
      plan_(ReadPlan::Make(sides, candidates, targetsById, baseRoot_.Get(), targetRoot_.Get())),
      reads_(std::move(plan_.requests), Reading(sides.options)) {}

SampleFingerprint PairingSamples::Take(std::uint32_t read, const std::string& path) {
    const SampleFingerprint print = reads_.Take(read, [this] { pacer_.Tick(); });
    unreadable_.Note(path, print);
    return print;
}

}  // namespace pairsift
