#include "listing/FolderTree.h"

#include <cerrno>
#include <utility>

#include "platform/Platform.h"

namespace pairsift {
namespace {

void TellUnreadable(const WalkOptions& options, const std::string& path, LeftOut kind, int error) {
    if (options.unreadable) {
        options.unreadable(path, kind, error);
    }
}

}  // namespace

void FolderTree::StartListing(FileListing& list, const std::string& root,
                              const WalkOptions& options) {
    at_.emplace(Listing{list, options, {}, {}, root, {}});
    Enter(top_, {});
}

void FolderTree::List(bool all) {
    if (!at_ || (at_->options.followLinks && !all)) {
        return;
    }
    Listing& at = *at_;
    if (at.options.followLinks) {
        at.real = ReachedWithoutLinks(top_);
    }
    while (!at.stack.empty()) {
        Frame& frame = at.stack.back();
        FolderNode& node = *frame.node;
        if (frame.next == node.entries.size()) {
            Leave();
            continue;
        }
        const platform::DirectoryEntry& entry = node.entries[frame.next];
        const bool folder = entry.error == 0 && entry.kind == platform::EntryKind::Directory;
        if (folder && !all && !node.children[frame.child]->read.load(std::memory_order_acquire)) {
            return;  // what follows waits for it
        }
        ++frame.next;
        if (entry.error != 0) {
            if (entry.error != ENOENT) {  // gone meanwhile: nothing was left out
                TellUnreadable(at.options, at.path + entry.name,
                               entry.kind == platform::EntryKind::RegularFile ? LeftOut::File
                                                                              : LeftOut::Unknown,
                               entry.error);
            }
        } else if (entry.kind == platform::EntryKind::RegularFile) {
            at.list.Add(frame.folder, entry.name, entry.size, entry.identity,
                        node.throughLink || entry.link);
        } else if (folder) {
            std::unique_ptr<FolderNode>& child = node.children[frame.child++];
            const std::size_t pathLength = frame.pathLength;
            at.path.append(entry.name).push_back('/');
            if (!Enter(*child, entry.name)) {
                at.path.resize(pathLength);
                if (!child->children.empty()) {
                    passedOver_.push_back(std::move(child));
                    at.stack.back().holds = true;
                }
            }
        }
    }
}

bool FolderTree::Enter(FolderNode& node, const std::string& name) {
    Listing& at = *at_;
    if (node.skip) {
        return false;
    }
    if (!node.opened) {
        TellUnreadable(at.options, at.path, LeftOut::Folder, node.error);
        return false;
    }
    // A folder that is also reached through real folders alone is listed there,
    // wherever its name sorts: a file is never deleted through a link, so its
    // copies would be kept for no reason.
    if (node.throughLink && at.real.contains(node.identity)) {
        return false;
    }
    if (!at.visited.insert(node.identity).second) {
        return false;  // met before: a loop or a second link to it
    }
    if (node.error != 0) {
        // What was read before the failure stays.
        TellUnreadable(at.options, at.path, LeftOut::Folder, node.error);
    }
    if (at.options.leftover) {
        for (const FolderNode::Leftover& leftover : node.leftovers) {
            at.options.leftover(at.path + leftover.name, leftover.cause, leftover.error);
        }
    }
    const FileListing::Folder folder = at.stack.empty()
                                           ? at.list.AddFolder(FileListing::kNoFolder, at.path)
                                           : at.list.AddFolder(at.stack.back().folder, name);
    at.stack.push_back(Frame{&node, folder, at.path.size()});
    return true;
}

// Every folder below was listed or passed over: what it read can go.
void FolderTree::Leave() {
    Listing& at = *at_;
    const Frame& frame = at.stack.back();
    FolderNode& node = *frame.node;
    const bool holds = frame.holds;
    std::vector<platform::DirectoryEntry>().swap(node.entries);
    if (holds) {
        for (std::unique_ptr<FolderNode>& child : node.children) {
            if (child) {
                passedOver_.push_back(std::move(child));
            }
        }
    }
    std::vector<std::unique_ptr<FolderNode>>().swap(node.children);
    at.stack.pop_back();
    if (!at.stack.empty()) {
        at.stack.back().holds = at.stack.back().holds || holds;
        at.path.resize(at.stack.back().pathLength);
    }
}

// The folders of the tree read that no link leads to, nor to a folder above.
std::set<FileIdentity> FolderTree::ReachedWithoutLinks(const FolderNode& top) {
    std::set<FileIdentity> real;
    std::vector<const FolderNode*> pending{&top};
    while (!pending.empty()) {
        const FolderNode* node = pending.back();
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

}  // namespace pairsift
