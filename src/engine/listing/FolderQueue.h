#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <vector>

#include "core/IoPool.h"
#include "core/ReaderCount.h"
#include "listing/CountedFd.h"
#include "listing/FolderNode.h"
#include "listing/LookLane.h"

namespace pairsift {

// The folders waiting to be opened and read, and the readers that take them: the
// calling thread alone, or the readers of an IoPool. The newest folder is taken
// first, so the tree is read depth first.
class FolderQueue {
  public:
    struct Job {
        FolderNode* node;
        SharedFd parent;  // empty: reach the folder from its nearest ancestor still open
    };
    // Opens and reads one job's folder, queueing its subfolders; called by any
    // reader, with the lane it looks at entries with.
    using Run = std::function<void(const Job& job, const std::stop_token& stop, LookLane& lane)>;

    // tick and stop as the walk has them.
    FolderQueue(Run run, const std::function<void()>& tick, const std::stop_token& stop)
        : run_(std::move(run)), tick_(tick), stop_(stop) {}

    // Throws CheckStopped once the walk's stop is requested.
    void ThrowIfStopped() const;

    // Queues the opening of a read folder's subfolders, relative to shared when set.
    void Schedule(FolderNode& node, const SharedFd& shared);

    // Lets go of the descriptors the queued jobs hold: their folders are reached
    // from an open ancestor instead.
    void DropParents();

    // Runs the queued jobs, and those they queue, until none is left; on the
    // calling thread where there is one reader. Throws what ends the walk early.
    void Drain(unsigned readers);

  private:
    void Push(std::vector<Job> jobs);
    void DrainHere();
    void DrainInParallel(unsigned readers);
    // One reader's loop: takes the newest job until nothing is queued or read.
    void ReaderLoop(const std::stop_token& stop, ReaderCount::Tally& tally);

    Run run_;
    const std::function<void()>& tick_;
    const std::stop_token& stop_;
    std::vector<Job> jobs_;   // a stack: the newest folder is read first
    IoPool* pool_ = nullptr;  // while readers run; its lock guards jobs_ and busy_
    std::size_t busy_ = 0;
};

}  // namespace pairsift
