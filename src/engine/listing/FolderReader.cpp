#include "listing/FolderReader.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "listing/LeftoverRecovery.h"
#include "platform/Platform.h"

namespace pairsift {
namespace {

// In byte order of the names, each entry moved once: a sort of the entries
// themselves would move each of their many bytes a dozen times in a large folder.
void SortByName(std::vector<platform::DirectoryEntry>& entries) {
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&entries](std::uint32_t a, std::uint32_t b) {
        return entries[a].name < entries[b].name;
    });
    std::vector<platform::DirectoryEntry> sorted;
    sorted.reserve(entries.size());
    for (const std::uint32_t i : order) {
        sorted.push_back(std::move(entries[i]));
    }
    entries.swap(sorted);
}

}  // namespace

int FolderReader::Read(FolderNode& node, int fd, const std::stop_token& stop,
                       LookLane& lane) const {
    node.entries.clear();
    node.entriesRead = 0;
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
    if (filter_.Skips(node, fd)) {
        node.skip = true;
        return 0;
    }
    node.error = platform::ReadDirectory(fd, options_.followLinks, node.entries, stop).error();
    LeftoverRecovery::PutBack(node, fd);
    SortByName(node.entries);
    // What the walk leaves out is never looked at: on a share each look is a request.
    const std::uint64_t unwanted = filter_.LeaveOut(node);
    const int looked = lane.LookAt(node.entries, fd, options_.followLinks, stop);
    if (node.error == 0) {
        node.error = looked;
    }
    const std::uint64_t files = filter_.Sift(node, fd) + unwanted;
    if (options_.filesRead != nullptr) {
        options_.filesRead->fetch_add(files, std::memory_order_relaxed);
    }
    node.entriesRead = node.entries.size();
    // The folder keeps its entries until it is listed, and readers read on
    // meanwhile (past a folder of thousands, the rest of the tree): what the
    // listing would pass over in silence (left out, unwanted, links not followed)
    // goes now, and so does a vector's spare room.
    std::erase_if(node.entries, [](const platform::DirectoryEntry& entry) {
        return entry.kind == platform::EntryKind::Other && entry.error == 0;
    });
    if (node.entries.capacity() - node.entries.size() > node.entries.size() / 4) {
        node.entries.shrink_to_fit();
    }
    return node.error;
}

}  // namespace pairsift
