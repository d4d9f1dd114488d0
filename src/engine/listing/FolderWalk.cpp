#include "listing/FolderWalk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "core/CheckStopped.h"
#include "core/IoPool.h"
#include "core/PrivateName.h"
#include "core/ReaderThresholds.h"
#include "platform/FileOps.h"
#include "platform/Platform.h"
#include "platform/UniqueFd.h"
#include "trash/TrashCan.h"

namespace pairsift {
namespace {

// A folder descriptor shared by the jobs that open that folder's subfolders,
// counted while it is open.
class CountedFd {
  public:
    CountedFd(platform::UniqueFd fd, std::atomic<std::size_t>& open)
        : fd_(std::move(fd)), open_(open) {
        ++open_;
    }
    CountedFd(const CountedFd&) = delete;
    CountedFd& operator=(const CountedFd&) = delete;
    ~CountedFd() { --open_; }

    int Get() const { return fd_.Get(); }

  private:
    platform::UniqueFd fd_;
    std::atomic<std::size_t>& open_;
};
using SharedFd = std::shared_ptr<CountedFd>;

// A file under a private name of ours that stays there, and why.
struct Leftover {
    std::string name;
    LeftoverCause cause = LeftoverCause::NameTaken;
    int error = 0;
};

// One folder of the tree: read (in any order, by any reader), then listed in
// depth-first order by the caller's thread.
struct Node {
    std::string name;  // empty for the named folder itself
    Node* parent = nullptr;
    FileIdentity identity;
    int error = 0;             // errno of the open or of a read that failed part-way
    bool opened = false;       // opened and identified
    bool skip = false;         // not a folder to list: a link swapped in, a loop, a Trash
    bool throughLink = false;  // it, or a folder above it, was reached through a link
    bool link = false;         // its own entry is a link
    // The folder's descriptor while jobs of its subfolders hold it; set before
    // they are queued and never again, so readers of its descendants may look.
    std::weak_ptr<CountedFd> open;
    std::vector<platform::DirectoryEntry> entries;
    std::vector<std::unique_ptr<Node>> children;  // one per folder entry, in order
    std::vector<Leftover> leftovers;              // in byte order of the names found
};

// A Trash folder at the top of a file system, in the layout desktops share.
bool IsTrashName(const std::string& name) {
    return TrashCan::IsTopTrashName(name);
}

// Descriptors a reader may hold at once: a folder, the copy its listing reads
// from, and two on the way down from an ancestor.
constexpr std::size_t kDescriptorsPerReader = 4;
// Left to the rest of the program while the walk runs.
constexpr std::size_t kSpareDescriptors = 8;
// More open folders than this gain nothing but kernel memory.
constexpr std::size_t kMostOpenFolders = 4096;
// Attempts at an open or a listing that failed for want of descriptors.
constexpr int kDescriptorRetries = 10;

struct Job {
    Node* node;
    SharedFd parent;  // empty: reach the folder from its nearest ancestor still open
};

class Walker {
  public:
    Walker(FileListing& list, const std::function<void()>& tick, const WalkOptions& options)
        : list_(list), tick_(tick), options_(options) {}

    void Walk(const std::string& root) {
        Budget();
        ThrowIfStopped();
        auto fd = platform::OpenFolder(root);
        for (int attempt = 0;; ++attempt) {
            if (fd || !platform::OutOfDescriptors(fd.error()) || attempt == kDescriptorRetries) {
                break;
            }
            Wait(attempt);
            fd = platform::OpenFolder(root);
        }
        if (!fd) {
            Unreadable(root, LeftOut::Folder, fd.error());
            return;
        }
        rootFd_ = Share(fd.take());
        Node top;
        top.open = rootFd_;
        for (int attempt = 0;
             platform::OutOfDescriptors(Read(top, rootFd_->Get(), options_.stop)) &&
             top.entries.empty() && attempt < kDescriptorRetries;
             ++attempt) {
            Wait(attempt);
        }
        Schedule(top, rootFd_);
        if (readers_ <= 1) {
            while (!jobs_.empty()) {
                ThrowIfStopped();
                Tick();
                Job job = std::move(jobs_.back());
                jobs_.pop_back();
                Run(job, options_.stop);
            }
            ThrowIfStopped();
        } else {
            RunInParallel();
        }
        rootFd_.reset();
        list_.reserve(list_.size() + CountFiles(top));
        List(top, root);
    }

  private:
    void ThrowIfStopped() const {
        if (options_.stop.stop_requested()) {
            throw CheckStopped();
        }
    }

    void Tick() const {
        if (tick_) {
            tick_();
        }
    }

    void Unreadable(const std::string& path, LeftOut kind, int error) const {
        if (options_.unreadable) {
            options_.unreadable(path, kind, error);
        }
    }

    // How many folders to keep open and how many readers to run: from the
    // descriptors the process has left, half of them for the readers.
    void Budget() {
        const std::size_t free = platform::FreeDescriptors(kMostOpenFolders + kSpareDescriptors +
                                                           kDescriptorsPerReader * 256);
        const std::size_t usable = free > kSpareDescriptors ? free - kSpareDescriptors : 0;
        readers_ = static_cast<unsigned>(std::clamp<std::size_t>(
            usable / 2 / kDescriptorsPerReader, 1, std::max(options_.ioThreads, 1U)));
        std::size_t folders = options_.maxOpenFolders;
        if (folders == 0) {
            const std::size_t held = readers_ * kDescriptorsPerReader;
            folders = std::min(usable > held ? usable - held : 0, kMostOpenFolders);
        }
        budget_ = std::max<std::size_t>(folders, 2);
    }

    // Out of descriptors: from now on fewer folders are kept open, those the queued
    // jobs hold are let go (their folders are reached from an open ancestor
    // instead), and the reader waits a little for others to close theirs.
    void Relieve(int attempt) {
        std::size_t budget = budget_.load();
        const std::size_t lower =
            std::max<std::size_t>(std::min(budget, openFolders_.load()) / 2, 2);
        while (lower < budget && !budget_.compare_exchange_weak(budget, lower)) {
        }
        {
            std::unique_lock<std::mutex> lock;
            if (pool_ != nullptr) {
                lock = pool_->Lock();
            }
            for (Job& job : jobs_) {
                job.parent.reset();
            }
        }
        Wait(attempt);
    }

    static void Wait(int attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt, 5)));
    }

    SharedFd Share(platform::UniqueFd fd) {
        return std::make_shared<CountedFd>(std::move(fd), openFolders_);
    }

    // Opens the job's folder and reads it; retried while descriptors run out.
    void Run(const Job& job, const std::stop_token& stop) {
        Node& node = *job.node;
        platform::UniqueFd fd;
        int error = 0;
        for (int attempt = 0;; ++attempt) {
            auto opened = job.parent ? platform::OpenSubfolder(job.parent->Get(), node.name.c_str(),
                                                               options_.followLinks)
                                     : OpenFromNearest(node);
            error = opened.error();
            fd = opened ? opened.take() : platform::UniqueFd();
            if (fd) {
                error = Read(node, fd.Get(), stop);
                if (!node.entries.empty()) {
                    break;  // what a listing that failed part-way read is kept
                }
            }
            if (!platform::OutOfDescriptors(error) || attempt == kDescriptorRetries ||
                stop.stop_requested()) {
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
        if (!node.children.empty() && openFolders_ < budget_) {
            shared = Share(std::move(fd));
            node.open = shared;
        }
        Schedule(node, shared);
    }

    // Reaches a folder by name from its nearest ancestor still open (at worst the
    // named folder), never through a link unless links are followed.
    platform::SysResult<platform::UniqueFd> OpenFromNearest(const Node& node) const {
        std::vector<const Node*> chain;
        SharedFd from;
        for (const Node* n = &node; !from; n = n->parent) {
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

    // Identifies and lists an open folder; returns the errno that ended the
    // listing early, or 0.
    int Read(Node& node, int fd, const std::stop_token& stop) const {
        node.entries.clear();
        node.children.clear();
        node.leftovers.clear();
        node.error = 0;
        const auto status = platform::StatusOf(fd);
        if (!status) {
            node.error = status.error();
            return node.error;
        }
        node.opened = true;
        node.identity = status->identity;
        const auto listed = [&node](const std::vector<FileIdentity>& folders) {
            return std::find(folders.begin(), folders.end(), node.identity) != folders.end();
        };
        if (node.parent != nullptr &&
            (listed(options_.skipFolders) ||
             (listed(options_.skipMountTops) && platform::IsMountRoot(fd)))) {
            node.skip = true;
            return 0;
        }
        // A link may lead into a Trash from anywhere: only the way up from where it
        // leads tells.
        if (node.link && options_.inTrash && options_.inTrash(fd)) {
            node.skip = true;
            return 0;
        }
        // A folder inside itself (a loop of links) is not read again.
        for (const Node* up = node.parent; up != nullptr; up = up->parent) {
            if (up->identity == node.identity) {
                node.skip = true;
                return 0;
            }
        }
        node.error = platform::ReadDirectory(fd, options_.followLinks, node.entries, stop).error();
        PutBack(node, fd);
        std::sort(node.entries.begin(), node.entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        if (options_.exclude != nullptr && !options_.exclude->Empty()) {
            Exclude(node);
        }
        std::optional<bool> mountRoot;   // asked only of a folder holding a Trash name
        std::optional<bool> homeLayout;  // asked only of a folder holding a "Trash"
        std::uint64_t files = 0;
        for (auto& entry : node.entries) {
            if (entry.kind != platform::EntryKind::Directory) {
                files += entry.kind == platform::EntryKind::RegularFile && entry.error == 0;
                continue;
            }
            if (entry.name == "Trash") {
                if (!homeLayout) {
                    homeLayout = TrashCan::InHomeTrashLayout(platform::FolderPathOf(fd) + "/Trash");
                }
                if (*homeLayout) {
                    entry.kind = platform::EntryKind::Other;  // neither listed nor entered
                    continue;
                }
            }
            if (IsTrashName(entry.name)) {
                if (!mountRoot) {
                    mountRoot = platform::IsMountRoot(fd);
                }
                if (*mountRoot) {
                    entry.kind = platform::EntryKind::Other;  // neither listed nor entered
                    continue;
                }
            }
            auto child = std::make_unique<Node>();
            child->name = entry.name;
            child->parent = &node;
            child->throughLink = node.throughLink || entry.link;
            child->link = entry.link;
            node.children.push_back(std::move(child));
        }
        if (options_.filesRead != nullptr) {
            options_.filesRead->fetch_add(files, std::memory_order_relaxed);
        }
        return node.error;
    }

    // A file that a deletion or an undo cut short (a kill, a power loss) left under
    // a private name goes back under its own name, never over another file; where
    // it cannot, it stays listed under the private name and is told of. Only a
    // regular file, never a link: nothing else ever wears such a name of ours.
    static void PutBack(Node& node, int fd) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < node.entries.size(); ++i) {
            if (ParsePrivateName(node.entries[i].name)) {
                found.push_back(i);
            }
        }
        if (found.empty()) {
            return;
        }
        // In byte order, so that of two for one name the same goes back everywhere.
        std::sort(found.begin(), found.end(), [&](std::size_t a, std::size_t b) {
            return node.entries[a].name < node.entries[b].name;
        });
        std::set<std::string> names;  // as the listing has them: never two alike
        for (const auto& entry : node.entries) {
            names.insert(entry.name);
        }
        for (const std::size_t i : found) {
            platform::DirectoryEntry& entry = node.entries[i];
            const auto status = platform::StatusAt(fd, entry.name.c_str());
            if (!status || !status->regular) {
                continue;
            }
            // Its own name may be a private name in turn: a leftover that a later
            // deletion, cut short too, moved aside once more.
            for (auto parts = ParsePrivateName(entry.name); parts;
                 parts = ParsePrivateName(entry.name)) {
                if (parts->own != PrivateNameParts::Own::Whole) {
                    node.leftovers.push_back(Leftover{entry.name,
                                                      parts->own == PrivateNameParts::Own::Cut
                                                          ? LeftoverCause::NameCut
                                                          : LeftoverCause::NameUnknown,
                                                      0});
                    break;
                }
                const std::string own(parts->ownName);
                const int error = names.contains(own) ? EEXIST
                                                      : platform::RenameNoReplace(
                                                            fd, entry.name.c_str(), fd, own.c_str())
                                                            .error();
                if (error == 0) {
                    names.insert(own);
                    entry.name = own;
                    continue;
                }
                if (error == ENOENT) {
                    // Taken away meanwhile (its deletion ended): nothing to list.
                    entry.kind = platform::EntryKind::Other;
                    entry.error = 0;
                    break;
                }
                node.leftovers.push_back(Leftover{
                    entry.name, error == EEXIST ? LeftoverCause::NameTaken : LeftoverCause::Refused,
                    error});
                break;
            }
        }
    }

    // Marks the entries the user left out as neither listed nor entered.
    void Exclude(Node& node) const {
        std::string below;  // the folder's path below the named folder, with a "/"
        if (options_.exclude->NeedPath()) {
            std::vector<const std::string*> names;
            for (const Node* n = &node; n->parent != nullptr; n = n->parent) {
                names.push_back(&n->name);
            }
            for (auto it = names.rbegin(); it != names.rend(); ++it) {
                below.append(**it).push_back('/');
            }
        }
        const std::size_t folderLength = below.size();
        for (auto& entry : node.entries) {
            if (options_.exclude->NeedPath()) {
                below.resize(folderLength);
                below.append(entry.name);
            }
            if (options_.exclude->Excludes(entry.name, below)) {
                entry.kind = platform::EntryKind::Other;
                entry.error = 0;  // left out by choice: nothing to tell of
            }
        }
    }

    // Queues the opening of a read folder's subfolders, relative to its descriptor
    // when it is shared.
    void Schedule(Node& node, const SharedFd& shared) {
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

    void Push(std::vector<Job> jobs) {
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

    void RunInParallel() {
        IoPool pool(readers_, kSlowFolderUnit, options_.stop);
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

    // One reader's loop: takes the newest job until nothing is queued or read.
    void ReaderLoop(const std::stop_token& stop, ReaderCount::Tally& tally) {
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
            const auto began = std::chrono::steady_clock::now();
            Run(job, stop);  // a failure ends the pool, and so the walk
            // The folder itself is a unit of work beside its entries.
            tally.Add(std::chrono::steady_clock::now() - began, job.node->entries.size() + 1);
            job.parent.reset();
            lock.lock();
            --busy_;
            if (jobs_.empty() && busy_ == 0) {
                pool_->WakeReaders();
                pool_->WakeCallerLocked();
            }
        }
    }

    // How many files the tree read holds, at most (loops are left out only later).
    static std::size_t CountFiles(const Node& top) {
        std::size_t files = 0;
        std::vector<const Node*> pending{&top};
        while (!pending.empty()) {
            const Node* node = pending.back();
            pending.pop_back();
            for (const auto& entry : node->entries) {
                files += entry.kind == platform::EntryKind::RegularFile ? 1 : 0;
            }
            for (const auto& child : node->children) {
                pending.push_back(child.get());
            }
        }
        return files;
    }

    // The folders of the tree read that no link leads to, nor to a folder above.
    static std::set<FileIdentity> ReachedWithoutLinks(const Node& top) {
        std::set<FileIdentity> real;
        std::vector<const Node*> pending{&top};
        while (!pending.empty()) {
            const Node* node = pending.back();
            pending.pop_back();
            if (node->throughLink || !node->opened || node->skip) {
                continue;
            }
            real.insert(node->identity);
            for (const auto& child : node->children) {
                pending.push_back(child.get());
            }
        }
        return real;
    }

    // Lists the files depth first, each folder's entries in byte order of their
    // names, as if one reader had walked the tree alone.
    void List(Node& top, const std::string& root) {
        struct Frame {
            Node* node;
            std::size_t pathLength;
            std::size_t next = 0;
            std::size_t child = 0;
        };
        std::set<FileIdentity> visited;
        const std::set<FileIdentity> real =
            options_.followLinks ? ReachedWithoutLinks(top) : std::set<FileIdentity>{};
        std::string path = root;
        std::vector<Frame> stack;
        const auto enter = [&](Node& node) {
            if (node.skip) {
                return false;
            }
            if (!node.opened) {
                Unreadable(path, LeftOut::Folder, node.error);
                return false;
            }
            // A folder that is also reached through real folders alone is listed
            // there, wherever its name sorts: a file is never deleted through a
            // link, so its copies would be kept for no reason.
            if (node.throughLink && real.contains(node.identity)) {
                return false;
            }
            if (!visited.insert(node.identity).second) {
                return false;  // met before: a loop or a second link to it
            }
            if (node.error != 0) {
                // What was read before the failure stays.
                Unreadable(path, LeftOut::Folder, node.error);
            }
            if (options_.leftover) {
                for (const Leftover& leftover : node.leftovers) {
                    options_.leftover(path + leftover.name, leftover.cause, leftover.error);
                }
            }
            stack.push_back(Frame{&node, path.size()});
            return true;
        };
        enter(top);
        std::string file;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            Node& node = *frame.node;
            if (frame.next == node.entries.size()) {
                std::vector<platform::DirectoryEntry>().swap(node.entries);
                std::vector<std::unique_ptr<Node>>().swap(node.children);
                stack.pop_back();
                if (!stack.empty()) {
                    path.resize(stack.back().pathLength);
                }
                continue;
            }
            const platform::DirectoryEntry& entry = node.entries[frame.next++];
            if (entry.error != 0) {
                if (entry.error != ENOENT) {  // gone meanwhile: nothing was left out
                    file.assign(path).append(entry.name);
                    Unreadable(file,
                               entry.kind == platform::EntryKind::RegularFile ? LeftOut::File
                                                                              : LeftOut::Unknown,
                               entry.error);
                }
            } else if (entry.kind == platform::EntryKind::RegularFile) {
                file.assign(path).append(entry.name);
                list_.push_back(
                    ListedEntry{file, entry.size, entry.identity, node.throughLink || entry.link});
            } else if (entry.kind == platform::EntryKind::Directory) {
                Node& child = *node.children[frame.child++];
                path.append(entry.name).push_back('/');
                if (!enter(child)) {
                    path.resize(frame.pathLength);
                }
            }
        }
    }

    FileListing& list_;
    const std::function<void()>& tick_;
    const WalkOptions& options_;
    unsigned readers_ = 1;
    std::atomic<std::size_t> budget_{2};       // the most folders kept open
    std::atomic<std::size_t> openFolders_{0};  // before the descriptors it counts
    SharedFd rootFd_;
    std::vector<Job> jobs_;   // a stack: the newest folder is read first
    IoPool* pool_ = nullptr;  // while readers run; its lock guards jobs_ and busy_
    std::size_t busy_ = 0;
};

}  // namespace

void ListFilesRecursive(FileListing& list, const std::string& folder,
                        const std::function<void()>& tick, const WalkOptions& options) {
    Walker(list, tick, options).Walk(folder);
}

}  // namespace pairsift
