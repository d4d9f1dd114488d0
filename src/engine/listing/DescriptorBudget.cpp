#include "listing/DescriptorBudget.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Platform.h"

namespace pairsift {
namespace {

// Descriptors a reader may hold at once: a folder, the ring it looks at entries
// through, and two on the way down from an ancestor.
constexpr std::size_t kDescriptorsPerReader = 4;
// Left to the rest of the program while the walk runs.
constexpr std::size_t kSpareDescriptors = 8;
// More open folders than this gain nothing but kernel memory.
constexpr std::size_t kMostOpenFolders = 4096;
// Attempts at an open or a listing that failed for want of descriptors.
constexpr int kDescriptorRetries = 10;

}  // namespace

// Half of the descriptors the process has left go to the readers.
DescriptorBudget::DescriptorBudget(std::size_t maxOpenFolders, unsigned ioThreads) {
    const std::size_t free = platform::FreeDescriptors(kMostOpenFolders + kSpareDescriptors +
                                                       kDescriptorsPerReader * 256);
    const std::size_t usable = free > kSpareDescriptors ? free - kSpareDescriptors : 0;
    readers_ = static_cast<unsigned>(
        std::clamp<std::size_t>(usable / 2 / kDescriptorsPerReader, 1, std::max(ioThreads, 1U)));
    std::size_t folders = maxOpenFolders;
    if (folders == 0) {
        const std::size_t held = readers_ * kDescriptorsPerReader;
        folders = std::min(usable > held ? usable - held : 0, kMostOpenFolders);
    }
    budget_ = std::max<std::size_t>(folders, 2);
}

void DescriptorBudget::Lower() {
    std::size_t budget = budget_.load();
    const std::size_t lower = std::max<std::size_t>(std::min(budget, openFolders_.load()) / 2, 2);
    while (lower < budget && !budget_.compare_exchange_weak(budget, lower)) {
    }
}

bool DescriptorBudget::Retries(int error, int attempt) {
    return platform::OutOfDescriptors(error) && attempt < kDescriptorRetries;
}

void DescriptorBudget::Wait(int attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt, 5)));
}

}  // namespace pairsift
