#include "RunningWork.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::atomic<int> running{0};

// A program that ends while work threads run ends by _Exit, so these are never
// destroyed under a worker.
std::mutex handMutex;
std::condition_variable handDone;
int inHand = 0;  // guarded by handMutex

}  // namespace

RunningWork::RunningWork() {
    running.fetch_add(1);
}

RunningWork::RunningWork(RunningWork&& other) noexcept {
    other.owned_ = false;
}

RunningWork::~RunningWork() {
    if (owned_) {
        running.fetch_sub(1);
    }
}

bool RunningWork::Any() {
    return running.load() > 0;
}

RunningWork::FileInHand::FileInHand() {
    const std::scoped_lock lock(handMutex);
    ++inHand;
}

RunningWork::FileInHand::~FileInHand() {
    {
        const std::scoped_lock lock(handMutex);
        --inHand;
    }
    handDone.notify_all();
}

bool RunningWork::AwaitFilesInHand(std::chrono::milliseconds limit) {
    std::unique_lock lock(handMutex);
    return handDone.wait_for(lock, limit, [] { return inHand == 0; });
}
