#include "listing/FolderWalker.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace pairsift {

FolderWalker::FolderWalker(FileListing& list, const std::function<void()>& tick,
                           const WalkOptions& options)
    : list_(list),
      options_(options),
      budget_(options.maxOpenFolders, options.ioThreads),
      reader_(options),
      // Between folders, the caller lists what the readers have read so far.
      tick_([this, &tick] {
          tree_.ListRead();
          if (tick) {
              tick();
          }
      }),
      queue_([this](const FolderQueue::Job& job, const std::stop_token& stop,
                    LookLane& lane) { Run(job, stop, lane); },
             tick_, options.stop) {}

void FolderWalker::Walk(const std::string& root) {
    queue_.ThrowIfStopped();
    int error = 0;
    platform::UniqueFd fd = OpenRoot(root, error);
    if (!fd) {
        if (options_.unreadable) {
            options_.unreadable(root, LeftOut::Folder, error);
        }
        return;
    }
    rootFd_ = budget_.Share(std::move(fd));
    FolderNode& top = tree_.Top();
    top.open = rootFd_;
    ReadRoot(top, rootFd_->Get());
    tree_.StartListing(list_, root, options_);
    queue_.Schedule(top, rootFd_);
    queue_.Drain(budget_.Readers());
    rootFd_.reset();
    tree_.ListRest();
}

platform::UniqueFd FolderWalker::OpenRoot(const std::string& root, int& error) const {
    for (int attempt = 0;; ++attempt) {
        auto fd = platform::OpenFolder(root);
        error = fd.error();
        if (fd || !DescriptorBudget::Retries(error, attempt)) {
            return std::move(fd).value_or({});
        }
        DescriptorBudget::Wait(attempt);
    }
}

void FolderWalker::ReadRoot(FolderNode& top, int fd) const {
    // On the calling thread before the readers start: in batches where readers run.
    LookLane lane(budget_.Readers() > 1, nullptr);
    for (int attempt = 0;
         DescriptorBudget::Retries(reader_.Read(top, fd, options_.stop, lane), attempt) &&
         top.entriesRead == 0;
         ++attempt) {
        DescriptorBudget::Wait(attempt);
    }
}

void FolderWalker::Run(const FolderQueue::Job& job, const std::stop_token& stop, LookLane& lane) {
    FolderNode& node = *job.node;
    platform::UniqueFd fd;
    int error = 0;
    for (int attempt = 0;; ++attempt) {
        auto opened = job.parent ? platform::OpenSubfolder(job.parent->Get(), node.name.c_str(),
                                                           options_.followLinks)
                                 : OpenFromNearest(node);
        error = opened.error();
        fd = std::move(opened).value_or({});
        if (fd) {
            error = reader_.Read(node, fd.Get(), stop, lane);
            // Judged by what the listing had, those entries it passes over too:
            // a folder of FIFOs and links is no emptier for being read again.
            if (node.entriesRead != 0) {
                break;  // what a listing that failed part-way read is kept
            }
        }
        if (!DescriptorBudget::Retries(error, attempt) || stop.stop_requested()) {
            break;
        }
        fd.Reset();
        Relieve(attempt);
    }
    if (!fd) {
        node.error = error;
        // A link or a file swapped in for the folder is no folder to read.
        node.skip = error == ELOOP || error == ENOTDIR;
        return;
    }
    // Shared while few folders are open; past that, each subfolder is reached
    // from its nearest ancestor still open, so descriptors stay bounded at any depth.
    SharedFd shared;
    if (!node.children.empty() && budget_.HasRoom()) {
        shared = budget_.Share(std::move(fd));
        node.open = shared;
    }
    queue_.Schedule(node, shared);
}

// Reaches a folder by name from its nearest ancestor still open (at worst the
// named folder), never through a link unless links are followed.
platform::SysResult<platform::UniqueFd> FolderWalker::OpenFromNearest(
    const FolderNode& node) const {
    std::vector<const FolderNode*> chain;
    SharedFd from;
    for (const FolderNode* n = &node; !from; n = n->parent) {
        chain.push_back(n);
        from = n->parent->open.lock();
    }
    platform::SysResult<platform::UniqueFd> fd = platform::UniqueFd();
    int at = from->Get();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        fd = platform::OpenSubfolder(at, (*it)->name.c_str(), options_.followLinks);
        if (!fd) {
            return fd;
        }
        at = fd->Get();
    }
    return fd;
}

void FolderWalker::Relieve(int attempt) {
    budget_.Lower();
    queue_.DropParents();
    DescriptorBudget::Wait(attempt);
}

}  // namespace pairsift
