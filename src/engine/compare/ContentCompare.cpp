#include "compare/ContentCompare.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "compare/BlockFeed.h"
#include "compare/ReadAheadWindows.h"

namespace pairsift {
namespace {

// Each read is small enough that both blocks stay in the core's cache between the
// copy from the page cache and the compare.
constexpr std::uint64_t kBlock = std::uint64_t{128} << 10;
// From the disk, though, each file is asked for in windows this large, one ahead
// of the compare, so that two files read in turn cost a seek per window, not per
// block.
constexpr std::uint64_t kWindow = std::uint64_t{8} << 20;
// From this size on the second file is read on a thread of its own while this one
// reads the first: two cores copy from the page cache, and the device sees both
// files asked for at once. Below it, starting the thread costs more than it saves.
constexpr std::uint64_t kFeedFrom = std::uint64_t{2} << 20;

}  // namespace

ContentMatch CompareContents(const platform::ReadOnlyFile& a, const platform::ReadOnlyFile& b,
                             std::uint64_t size, const CompareProgress& progress, int& error,
                             bool* failedB, const std::stop_token& stop) {
    error = 0;
    const auto failed = [&](bool second, int code) {
        error = code;
        if (failedB != nullptr) {
            *failedB = second;
        }
        return ContentMatch::ReadFailed;
    };
    const auto block = static_cast<std::size_t>(std::min(size, kBlock));
    if (size > kBlock) {
        a.AdviseSequential();
        b.AdviseSequential();
    }
    const std::uint64_t window = size > kWindow ? kWindow : 0;
    ReadAheadWindows windowsA(a, size, window);
    ReadAheadWindows windowsB(b, size, window);
    std::vector<unsigned char> bufferA(block);
    std::vector<unsigned char> bufferB;
    std::optional<BlockFeed> feed;
    if (size >= kFeedFrom) {
        try {
            feed.emplace(b, size, block, window);
        } catch (const std::system_error&) {
            // No thread to be had (a task limit): this thread reads both.
        }
    }
    if (!feed) {
        bufferB.resize(block);
    }
    std::uint64_t done = 0;
    while (done < size) {
        if (stop.stop_requested()) {
            return ContentMatch::Stopped;
        }
        windowsA.Before(done);
        if (!feed) {
            windowsB.Before(done);  // the feed asks for its own
        }
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block, size - done));
        const auto gotA = a.ReadAt(bufferA.data(), want, done);
        if (!gotA) {
            return failed(false, gotA.error());
        }
        BlockFeed::Block blockB{bufferB.data(), 0, 0};
        if (feed) {
            blockB = feed->Next();
        } else {
            const auto gotB = b.ReadAt(bufferB.data(), want, done);
            blockB.got = gotB ? static_cast<std::ptrdiff_t>(*gotB) : -1;
            blockB.error = gotB.error();
        }
        if (blockB.got < 0) {
            return failed(true, blockB.error);
        }
        if (*gotA != want || static_cast<std::size_t>(blockB.got) != want ||
            std::memcmp(bufferA.data(), blockB.data, want) != 0) {
            return ContentMatch::Different;
        }
        if (feed) {
            feed->Release();
        }
        done += want;
        if (progress) {
            progress(done);
        }
    }
    return ContentMatch::Equal;
}

}  // namespace pairsift
