#include "listing/FolderTree.h"

#include <cerrno>

#include "platform/Platform.h"

namespace pairsift {
namespace {

void TellUnreadable(const WalkOptions& options, const std::string& path, LeftOut kind, int error) {
    if (options.unreadable) {
        options.unreadable(path, kind, error);
    }
}

}  // namespace

void FolderTree::AppendTo(FileListing& list, const std::string& root, const WalkOptions& options) {
    list.reserve(list.size() + CountFiles(top_));
    Listing at{options,
               options.followLinks ? ReachedWithoutLinks(top_) : std::set<FileIdentity>{},
               {},
               root,
               {}};
    Enter(top_, at);
    std::string file;
    while (!at.stack.empty()) {
        Frame& frame = at.stack.back();
        FolderNode& node = *frame.node;
        if (frame.next == node.entries.size()) {
            std::vector<platform::DirectoryEntry>().swap(node.entries);
            std::vector<std::unique_ptr<FolderNode>>().swap(node.children);
            at.stack.pop_back();
            if (!at.stack.empty()) {
                at.path.resize(at.stack.back().pathLength);
            }
            continue;
        }
        const platform::DirectoryEntry& entry = node.entries[frame.next++];
        if (entry.error != 0) {
            if (entry.error != ENOENT) {  // gone meanwhile: nothing was left out
                file.assign(at.path).append(entry.name);
                TellUnreadable(options, file,
                               entry.kind == platform::EntryKind::RegularFile ? LeftOut::File
                                                                              : LeftOut::Unknown,
                               entry.error);
            }
        } else if (entry.kind == platform::EntryKind::RegularFile) {
            file.assign(at.path).append(entry.name);
            list.push_back(
                ListedEntry{file, entry.size, entry.identity, node.throughLink || entry.link});
        } else if (entry.kind == platform::EntryKind::Directory) {
            FolderNode& child = *node.children[frame.child++];
            at.path.append(entry.name).push_back('/');
            if (!Enter(child, at)) {
                at.path.resize(frame.pathLength);
            }
        }
    }
}

bool FolderTree::Enter(FolderNode& node, Listing& at) {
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
    at.stack.push_back(Frame{&node, at.path.size()});
    return true;
}

// How many files the tree read holds, at most (loops are left out only later).
std::size_t FolderTree::CountFiles(const FolderNode& top) {
    std::size_t files = 0;
    std::vector<const FolderNode*> pending{&top};
    while (!pending.empty()) {
        const FolderNode* node = pending.back();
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
