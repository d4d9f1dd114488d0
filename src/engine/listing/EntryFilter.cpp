#include "listing/EntryFilter.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/Mounts.h"
#include "platform/Platform.h"
#include "trash/TrashPlaces.h"

namespace pairsift {

bool EntryFilter::Skips(const FolderNode& node, int fd) const {
    const auto listed = [&node](const std::vector<FileIdentity>& folders) {
        return std::find(folders.begin(), folders.end(), node.identity) != folders.end();
    };
    if (node.parent != nullptr && (listed(options_.skipFolders) ||
                                   (listed(options_.skipMountTops) && platform::IsMountRoot(fd)))) {
        return true;
    }
    // A link may lead into a Trash from anywhere: only the way up from where it
    // leads tells.
    if (node.link && options_.inTrash && options_.inTrash(fd)) {
        return true;
    }
    // A folder inside itself (a loop of links) is not read again.
    for (const FolderNode* up = node.parent; up != nullptr; up = up->parent) {
        if (up->identity == node.identity) {
            return true;
        }
    }
    return false;
}

std::uint64_t EntryFilter::LeaveOut(FolderNode& node) const {
    if (options_.exclude != nullptr && !options_.exclude->Empty()) {
        Exclude(node);
    }
    if (!options_.wantedFile) {
        return 0;
    }
    std::uint64_t unwanted = 0;
    for (auto& entry : node.entries) {
        // Only what the listing calls a file: a link may lead to a folder.
        if (entry.unseen && entry.kind == platform::EntryKind::RegularFile && !entry.link &&
            !options_.wantedFile(entry.name)) {
            entry.unseen = false;
            entry.kind = platform::EntryKind::Other;
            ++unwanted;
        }
    }
    return unwanted;
}

std::uint64_t EntryFilter::Sift(FolderNode& node, int fd) const {
    std::optional<bool> mountRoot;   // asked only of a folder holding a Trash name
    std::optional<bool> homeLayout;  // asked only of a folder holding a "Trash"
    std::uint64_t files = 0;
    for (auto& entry : node.entries) {
        if (entry.kind != platform::EntryKind::Directory) {
            files += entry.kind == platform::EntryKind::RegularFile && entry.error == 0;
            continue;
        }
        if (entry.name == TrashPlaces::kHomeName) {
            if (!homeLayout) {
                homeLayout = TrashPlaces::HoldsHomeTrash(platform::FolderPathOf(fd));
            }
            if (*homeLayout) {
                entry.kind = platform::EntryKind::Other;  // neither listed nor entered
                continue;
            }
        }
        // A Trash folder at the top of a file system, in the layout desktops share.
        if (TrashPlaces::IsTopTrashName(entry.name)) {
            if (!mountRoot) {
                mountRoot = platform::IsMountRoot(fd);
            }
            if (*mountRoot) {
                entry.kind = platform::EntryKind::Other;  // neither listed nor entered
                continue;
            }
        }
        auto child = std::make_unique<FolderNode>();
        child->name = entry.name;
        child->parent = &node;
        child->throughLink = node.throughLink || entry.link;
        child->link = entry.link;
        node.children.push_back(std::move(child));
    }
    return files;
}

// Marks the entries the user left out as neither listed nor entered.
void EntryFilter::Exclude(FolderNode& node) const {
    std::string below;  // the folder's path below the named folder, with a "/"
    if (options_.exclude->NeedPath()) {
        std::vector<const std::string*> names;
        for (const FolderNode* n = &node; n->parent != nullptr; n = n->parent) {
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
            entry.unseen = false;
            entry.error = 0;  // left out by choice: nothing to tell of
        }
    }
}

}  // namespace pairsift
