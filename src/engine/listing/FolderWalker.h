#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "core/FileListing.h"
#include "listing/CountedFd.h"
#include "listing/DescriptorBudget.h"
#include "listing/FolderNode.h"
#include "listing/FolderQueue.h"
#include "listing/FolderReader.h"
#include "listing/FolderTree.h"
#include "listing/FolderWalk.h"
#include "platform/SysResult.h"
#include "platform/UniqueFd.h"

namespace pairsift {

// One walk of a named folder (see ListFilesRecursive): opens and reads it, has
// the queue's readers open and read every folder below, each relative to an open
// ancestor within the descriptor budget, listing the tree as it goes.
class FolderWalker {
  public:
    FolderWalker(FileListing& list, const std::function<void()>& tick, const WalkOptions& options);

    void Walk(const std::string& root);

  private:
    // The named folder, retried while descriptors run out.
    platform::UniqueFd OpenRoot(const std::string& root, int& error) const;
    void ReadRoot(FolderNode& top, int fd) const;
    // Opens the job's folder and reads it; retried while descriptors run out.
    void Run(const FolderQueue::Job& job, const std::stop_token& stop, LookLane& lane);
    platform::SysResult<platform::UniqueFd> OpenFromNearest(const FolderNode& node) const;
    // Out of descriptors: keeps fewer folders open, lets go of those the queued
    // jobs hold, and waits a little for other readers to close theirs.
    void Relieve(int attempt);

    FileListing& list_;
    const WalkOptions& options_;
    DescriptorBudget budget_;
    FolderReader reader_;
    FolderTree tree_;
    std::function<void()> tick_;
    FolderQueue queue_;  // after the budget: its jobs' descriptors close first
    SharedFd rootFd_;
};

}  // namespace pairsift
