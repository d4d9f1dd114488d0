#pragma once

#include <atomic>
#include <cstddef>

#include "listing/CountedFd.h"
#include "platform/UniqueFd.h"

namespace pairsift {

// How many folders the walk keeps open at once and how many readers it runs, from
// the descriptors the process has left; and what it does when they run out: keep
// fewer folders open, wait a little for others to close theirs, try again.
class DescriptorBudget {
  public:
    // maxOpenFolders and ioThreads as the walk's options have them.
    DescriptorBudget(std::size_t maxOpenFolders, unsigned ioThreads);
    DescriptorBudget(const DescriptorBudget&) = delete;
    DescriptorBudget& operator=(const DescriptorBudget&) = delete;

    unsigned Readers() const { return readers_; }

    // Whether one more folder may be kept open for its subfolders' jobs.
    bool HasRoom() const { return openFolders_.load() < budget_.load(); }

    // Keeps fd open, counted against the budget while any job holds it.
    SharedFd Share(platform::UniqueFd fd) {
        return std::make_shared<CountedFd>(std::move(fd), openFolders_);
    }

    // Out of descriptors: from now on at most half the folders open now are kept open.
    void Lower();

    // Whether an attempt (counted from 0) that failed with error is tried again,
    // after Wait(attempt).
    static bool Retries(int error, int attempt);
    static void Wait(int attempt);

  private:
    unsigned readers_ = 1;
    std::atomic<std::size_t> budget_{2};       // the most folders kept open
    std::atomic<std::size_t> openFolders_{0};  // before the descriptors it counts
};

}  // namespace pairsift
