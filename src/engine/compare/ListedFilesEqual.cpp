#include "compare/ListedFilesEqual.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "compare/ReachedFile.h"
#include "platform/Platform.h"

namespace pairsift {
namespace {

// Tries at reaching a file while the process is out of descriptors.
constexpr int kReachAttempts = 10;

}  // namespace

bool ListedFilesEqual(const ListedFile& a, const ListedFile& b, const CompareProgress& progress,
                      bool followLinks) {
    // Out of descriptors, a file is tried again a few times: the readers and the
    // rest of the program close theirs meanwhile.
    const auto reach = [followLinks](const ListedFile& file) {
        for (int attempt = 0;; ++attempt) {
            ReachedFile reached = ReachedFile::Reach(file, true, followLinks);
            if (reached.GetState() != ReachedFile::State::Failed ||
                !platform::OutOfDescriptors(reached.Error()) || attempt == kReachAttempts) {
                return reached;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt, 5)));
        }
    };
    const ReachedFile first = reach(a);
    if (first.GetState() != ReachedFile::State::Reached) {
        return false;
    }
    const ReachedFile second = reach(b);
    if (second.GetState() != ReachedFile::State::Reached ||
        first.Status().size != second.Status().size) {
        return false;
    }
    int error = 0;
    return CompareContents(first.File(), second.File(), first.Status().size, progress, error) ==
           ContentMatch::Equal;
}

}  // namespace pairsift
