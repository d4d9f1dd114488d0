#include "listing/FolderQueue.h"

#include <chrono>
#include <mutex>
#include <utility>

#include "core/CheckStopped.h"
#include "core/ReaderThresholds.h"

namespace pairsift {

void FolderQueue::ThrowIfStopped() const {
    if (stop_.stop_requested()) {
        throw CheckStopped();
    }
}

void FolderQueue::Schedule(FolderNode& node, const SharedFd& shared) {
    if (node.children.empty()) {
        return;
    }
    std::vector<Job> jobs;
    jobs.reserve(node.children.size());
    // Last first, so that the first subfolder is taken next: depth first.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
        jobs.push_back(Job{it->get(), shared});
    }
    Push(std::move(jobs));
}

void FolderQueue::DropParents() {
    std::unique_lock<std::mutex> lock;
    if (pool_ != nullptr) {
        lock = pool_->Lock();
    }
    for (Job& job : jobs_) {
        job.parent.reset();
    }
}

void FolderQueue::Drain(unsigned readers) {
    if (readers <= 1) {
        DrainHere();
    } else {
        DrainInParallel(readers);
    }
}

void FolderQueue::Push(std::vector<Job> jobs) {
    if (pool_ == nullptr) {
        for (auto& job : jobs) {
            jobs_.push_back(std::move(job));
        }
        return;
    }
    {
        const auto lock = pool_->Lock();
        for (auto& job : jobs) {
            jobs_.push_back(std::move(job));
        }
    }
    pool_->WakeReaders();
}

void FolderQueue::DrainHere() {
    // One thing at a time: no batches.
    LookLane lane(false, nullptr);
    while (!jobs_.empty()) {
        ThrowIfStopped();
        if (tick_) {
            tick_();
        }
        Job job = std::move(jobs_.back());
        jobs_.pop_back();
        run_(job, stop_, lane);
        job.node->MarkRead();
    }
    ThrowIfStopped();
}

void FolderQueue::DrainInParallel(unsigned readers) {
    IoPool pool(readers, kSlowFolderUnit, stop_);
    pool_ = &pool;
    pool.Start([this](const std::stop_token& stop, ReaderCount::Tally& tally) {
        ReaderLoop(stop, tally);
    });
    // Whatever ends the wait (the walk's end, the stop, a failure, a throwing
    // tick), the pool stops its readers and joins them before the tree goes.
    pool.Await([this] { return jobs_.empty() && busy_ == 0; }, tick_);
    pool.Finish();
    pool_ = nullptr;
}

void FolderQueue::ReaderLoop(const std::stop_token& stop, ReaderCount::Tally& tally) {
    LookLane lane(true, &tally);
    auto lock = pool_->Lock();
    for (;;) {
        if (!pool_->WaitForWork(lock, stop, [this] { return !jobs_.empty() || busy_ == 0; })) {
            return;  // stopped
        }
        if (jobs_.empty()) {
            return;  // nothing queued and nobody reading: done
        }
        Job job = std::move(jobs_.back());
        jobs_.pop_back();
        ++busy_;
        lock.unlock();
        const auto began = tally.Now();
        run_(job, stop, lane);  // a failure ends the pool, and so the walk
        // The folder itself is a unit of work beside its entries.
        tally.Add(tally.Now() - began, job.node->entriesRead + 1);
        job.node->MarkRead();
        job.parent.reset();
        lock.lock();
        --busy_;
        if (jobs_.empty() && busy_ == 0) {
            pool_->WakeReaders();
            pool_->WakeCallerLocked();
        }
    }
}

}  // namespace pairsift
