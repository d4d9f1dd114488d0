#include "listing/LeftoverRecovery.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "core/PrivateName.h"
#include "platform/FileOps.h"
#include "platform/Platform.h"
#include "platform/ReadOnlyFile.h"

namespace pairsift {
namespace {

// Whether two open files of size bytes hold the same bytes.
bool SameBytes(const platform::ReadOnlyFile& a, const platform::ReadOnlyFile& b,
               std::uint64_t size) {
    constexpr std::size_t kBlock = 1 << 16;
    std::vector<char> one(kBlock);
    std::vector<char> two(kBlock);
    for (std::uint64_t at = 0; at < size;) {
        const auto readA = a.ReadAt(one.data(), kBlock, at);
        const auto readB = b.ReadAt(two.data(), kBlock, at);
        if (!readA || !readB || *readA != *readB || *readA == 0 ||
            !std::equal(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(*readA),
                        two.begin())) {
            return false;
        }
        at += *readA;
    }
    return true;
}

}  // namespace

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
        if (error == EEXIST && parts->linking && PutBackOverLink(node, entry, own, fd)) {
            return;
        }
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

namespace pairsift {

bool LeftoverRecovery::PutBackOverLink(FolderNode& node, platform::DirectoryEntry& entry,
                                       const std::string& own, int fd) {
    auto aside = platform::ReadOnlyFile::OpenAt(fd, entry.name.c_str());
    auto there = platform::ReadOnlyFile::OpenAt(fd, own.c_str());
    if (!aside || !there) {
        return false;
    }
    const auto mine = aside->Status();
    const auto theirs = there->Status();
    // Its other name keeps the file the link was made of: nothing is lost when
    // this name goes back to the copy.
    if (!mine || !theirs || !mine->regular || !theirs->regular || theirs->links < 2 ||
        mine->identity == theirs->identity || mine->size != theirs->size ||
        !SameBytes(*aside, *there, mine->size)) {
        return false;
    }
    const auto now = platform::StatusAt(fd, own.c_str());
    if (!now || now->identity != theirs->identity ||
        !platform::RenameOver(fd, entry.name.c_str(), fd, own.c_str())) {
        return false;
    }
    // The listing's entry of its own name now stands for the copy.
    const auto held = std::ranges::find_if(
        node.entries, [&](const platform::DirectoryEntry& e) { return e.name == own; });
    if (held != node.entries.end()) {
        *held = entry;
        held->name = own;
        entry.kind = platform::EntryKind::Other;
        entry.unseen = false;
        entry.error = 0;
    } else {
        entry.name = own;
    }
    return true;
}

}  // namespace pairsift
