#include "listing/LeftoverRecovery.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "core/PrivateName.h"
#include "platform/FileOps.h"
#include "platform/Platform.h"

namespace pairsift {

void LeftoverRecovery::PutBack(FolderNode& node, int fd) {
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
        PutBackOne(node, node.entries[i], names, fd);
    }
}

void LeftoverRecovery::PutBackOne(FolderNode& node, platform::DirectoryEntry& entry,
                                  std::set<std::string>& names, int fd) {
    const auto status = platform::StatusAt(fd, entry.name.c_str());
    if (!status || !status->regular) {
        return;
    }
    // Its own name may be a private name in turn: a leftover that a later
    // deletion, cut short too, moved aside once more.
    for (auto parts = ParsePrivateName(entry.name); parts; parts = ParsePrivateName(entry.name)) {
        if (parts->own != PrivateNameParts::Own::Whole) {
            node.leftovers.push_back(FolderNode::Leftover{entry.name,
                                                          parts->own == PrivateNameParts::Own::Cut
                                                              ? LeftoverCause::NameCut
                                                              : LeftoverCause::NameUnknown,
                                                          0});
            return;
        }
        const std::string own(parts->ownName);
        const int error =
            names.contains(own)
                ? EEXIST
                : platform::RenameNoReplace(fd, entry.name.c_str(), fd, own.c_str()).error();
        if (error == 0) {
            names.insert(own);
            entry.name = own;
            continue;
        }
        if (error == ENOENT) {
            // Taken away meanwhile (its deletion ended): nothing to list.
            entry.kind = platform::EntryKind::Other;
            entry.unseen = false;
            entry.error = 0;
            return;
        }
        node.leftovers.push_back(FolderNode::Leftover{
            entry.name, error == EEXIST ? LeftoverCause::NameTaken : LeftoverCause::Refused,
            error});
        return;
    }
}

}  // namespace pairsift
