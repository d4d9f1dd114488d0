/*
 * Lists every regular file under a folder into a KTStringList, with an explicit stack of frames
 * instead of recursion. Each frame holds one folder's sorted entries, a cursor into them and,
 * while it lasts, that folder's open descriptor. Entering a folder reads it whole and records its
 * identity, so a loop is walked once. It may also close the shallowest frames' descriptors to
 * bound how many stay open. Leaving a folder reopens its parent when needed, checked by identity.
 * path_ grows and shrinks with the stack, and each frame remembers its length.
 */
#include "FolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <vector>

#include "platform/Platform.h"
#include "platform/UniqueFd.h"

namespace pairsift {
namespace {

class Walker {
  public:
    Walker(KTStringList& list, const std::function<void()>& tick, const WalkOptions& options)
        : list_(list), tick_(tick), options_(options) {}

    void Walk(const std::string& root) {
        root_ = root;
        int error = 0;
        platform::UniqueFd fd = platform::OpenFolder(root, error);
        // A root that cannot be opened adds nothing and ends the walk.
        if (!fd) {
            Unreadable(root, error);
            return;
        }
        path_ = root;
        Enter(std::move(fd));
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (top.next == top.entries.size()) {
                Leave();
                continue;
            }
            const platform::DirectoryEntry& entry = top.entries[top.next++];
            if (tick_) {
                tick_();
            }
            if (entry.kind == platform::EntryKind::RegularFile) {
                file_.assign(path_).append(entry.name);
                list_.Add(file_, entry.size, entry.identity);
            } else if (entry.kind == platform::EntryKind::Directory) {
                // Opened relative to the parent's descriptor, which the top frame always still
                // holds. Path length never matters, and a link is refused unless links are
                // followed.
                platform::UniqueFd child = platform::OpenSubfolder(top.fd.Get(), entry.name.c_str(),
                                                                   options_.followLinks, error);
                if (child) {
                    // Name and slash are appended before Enter, which records this length as the
                    // new frame's or cuts path_ back if the folder is skipped.
                    path_.append(entry.name).push_back('/');
                    Enter(std::move(child));
                } else if (error != ELOOP && error != ENOTDIR) {
                    // A link or a file swapped in is no folder to read; anything
                    // else (no permission, vanished) left a folder out.
                    Unreadable(path_ + entry.name + '/', error);
                }
            }
            // Anything else (FIFOs, sockets, devices, links not followed) is passed by.
        }
    }

  private:
    struct Frame {
        platform::UniqueFd fd;  // closed while far below, to bound open descriptors
        FileIdentity identity;
        std::size_t pathLength = 0;
        std::vector<platform::DirectoryEntry> entries;
        std::size_t next = 0;
    };

    // Makes the open folder at path_ the current one, unless it was met before.
    void Enter(platform::UniqueFd fd) {
        const auto status = platform::StatusOf(fd.Get());
        // A folder whose status cannot be read, or whose identity was met before, is skipped.
        // path_ returns to the parent's length, or to empty for the root.
        if (!status || !visited_.insert(status->identity).second) {
            path_.resize(stack_.empty() ? 0 : stack_.back().pathLength);
            return;
        }
        Frame frame;
        frame.identity = status->identity;
        frame.pathLength = path_.size();
        const int error = platform::ReadDirectory(fd.Get(), options_.followLinks, frame.entries);
        if (error != 0) {
            Unreadable(path_, error);  // what was read before the failure stays
        }
        // Byte order of names makes the listing the same on every machine.
        std::sort(frame.entries.begin(), frame.entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        frame.fd = std::move(fd);
        stack_.push_back(std::move(frame));
        ++openCount_;
        BoundOpenFolders();
    }

    void Unreadable(const std::string& path, int error) const {
        if (options_.unreadable) {
            options_.unreadable(path, error);
        }
    }

    void BoundOpenFolders() {
        // At least one descriptor stays open, so the newest frame can still open its subfolders.
        while (openCount_ > std::max<std::size_t>(options_.maxOpenFolders, 1)) {
            // Frames are closed from the shallowest up, so already closed ones are stepped over.
            while (!stack_[firstOpen_].fd) {
                ++firstOpen_;
            }
            stack_[firstOpen_].fd.Reset();
            --openCount_;
            ++firstOpen_;
        }
    }

    void Leave() {
        // Kept past the pop so that Reopen can climb through the child's "..".
        platform::UniqueFd child = std::move(stack_.back().fd);
        if (child) {
            --openCount_;
        }
        stack_.pop_back();
        if (stack_.empty()) {
            return;
        }
        Frame& parent = stack_.back();
        path_.resize(parent.pathLength);
        if (!parent.fd) {
            parent.fd = Reopen(stack_.size() - 1, child);
            if (parent.fd) {
                ++openCount_;
                // Frames below the reopened parent are still closed, so it is the shallowest open
                // one again.
                firstOpen_ = stack_.size() - 1;
            } else if (parent.next < parent.entries.size()) {
                Unreadable(path_, ENOENT);  // moved away meanwhile: the rest is left out
                parent.next = parent.entries.size();
            }
        }
    }

    // Opens frame index again: through ".." of the child just left, or else from
    // the root down, and only if it is still the same folder.
    platform::UniqueFd Reopen(std::size_t index, const platform::UniqueFd& child) {
        const Frame& frame = stack_[index];
        int error = 0;
        if (child) {
            platform::UniqueFd up = platform::OpenSubfolder(child.Get(), "..", false, error);
            const auto status = up ? platform::StatusOf(up.Get()) : std::nullopt;
            // The ".." must be the frame's own folder. If the child was moved meanwhile, it leads
            // elsewhere.
            if (status && status->identity == frame.identity) {
                return up;
            }
        }
        platform::UniqueFd fd = platform::OpenFolder(root_, error);
        std::size_t start = root_.size();
        std::string name;
        // path_ now equals the frame's path. With root "/a/" and path "/a/b/c/", "b" and then "c"
        // are opened, stopping when start reaches 7.
        while (fd && start < frame.pathLength) {
            const std::size_t slash = path_.find('/', start);
            name.assign(path_, start, slash - start);
            fd = platform::OpenSubfolder(fd.Get(), name.c_str(), options_.followLinks, error);
            start = slash + 1;
        }
        const auto status = fd ? platform::StatusOf(fd.Get()) : std::nullopt;
        // A different identity means the folder was replaced, so nothing is returned rather than a
        // wrong folder.
        if (!status || status->identity != frame.identity) {
            return {};
        }
        return fd;
    }

    KTStringList& list_;
    // tick_ and options_ are references, so a Walker must not outlive the caller's arguments, as
    // in its temporary use below.
    const std::function<void()>& tick_;
    const WalkOptions& options_;
    std::string root_;
    std::string path_;  // the current folder, ending in "/"
    std::string file_;
    std::vector<Frame> stack_;
    std::size_t openCount_ = 0;
    std::size_t firstOpen_ = 0;  // frames below it have no descriptor open
    std::set<FileIdentity> visited_;
};

}  // namespace

void ListFilesRecursive(KTStringList& list, const std::string& folder,
                        const std::function<void()>& tick, const WalkOptions& options) {
    Walker(list, tick, options).Walk(folder);
}

}  // namespace pairsift
