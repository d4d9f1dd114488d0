#include "listing/FolderReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "core/ReaderThresholds.h"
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
                       ReaderCount::Tally* tally) const {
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
    SortByName(node.entries);
    // What the user left out is never looked at: on a share each look is a request.
    filter_.LeaveOut(node);
    const int looked = LookAtEntries(node, fd, stop, tally);
    if (node.error == 0) {
        node.error = looked;
    }
    const std::uint64_t files = filter_.Sift(node, fd);
    if (options_.filesRead != nullptr) {
        options_.filesRead->fetch_add(files, std::memory_order_relaxed);
    }
    return node.error;
}

int FolderReader::LookAtEntries(FolderNode& node, int fd, const std::stop_token& stop,
                                ReaderCount::Tally* tally) const {
    using Clock = std::chrono::steady_clock;
    const bool timed = tally != nullptr && tally->Timing();
    Clock::time_point stepBegan = timed ? Clock::now() : Clock::time_point{};
    std::size_t inStep = 0;
    int error = 0;
    for (auto& entry : node.entries) {
        if (!entry.unseen) {
            continue;
        }
        // On a slow share each look is a request of its own.
        if (error != 0 || stop.stop_requested()) {
            error = ECANCELED;
            entry.unseen = false;
            entry.kind = platform::EntryKind::Other;  // neither listed nor entered
            continue;
        }
        platform::LookAtEntry(fd, options_.followLinks, entry);
        if (timed && ++inStep == kStatsPerStep) {
            const Clock::time_point now = Clock::now();
            tally->Step(now - stepBegan, inStep);
            stepBegan = now;
            inStep = 0;
        }
    }
    if (timed && inStep > 0) {
        tally->Step(Clock::now() - stepBegan, inStep);
    }
    return error;
}

}  // namespace pairsift
