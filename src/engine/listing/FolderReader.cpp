#include "listing/FolderReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "listing/LeftoverRecovery.h"
#include "platform/Platform.h"

namespace pairsift {

int FolderReader::Read(FolderNode& node, int fd, const std::stop_token& stop) const {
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
    if (filter_.Skips(node, fd)) {
        node.skip = true;
        return 0;
    }
    node.error = platform::ReadDirectory(fd, options_.followLinks, node.entries, stop).error();
    LeftoverRecovery::PutBack(node, fd);
    std::sort(node.entries.begin(), node.entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    const std::uint64_t files = filter_.Sift(node, fd);
    if (options_.filesRead != nullptr) {
        options_.filesRead->fetch_add(files, std::memory_order_relaxed);
    }
    return node.error;
}

}  // namespace pairsift
