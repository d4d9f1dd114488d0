/*
 * Decides whether two open files hold the same first size bytes. It reads both at equal offsets in
 * blocks of at most kBlock bytes and compares each pair of blocks with memcmp. It reports the
 * bytes done after each block and checks for a stop before each read. A failed read records errno
 * and which file failed.
 */
#include "ContentCompare.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pairsift {
namespace {

constexpr std::uint64_t kBlock = std::uint64_t{1} << 20;

}  // namespace

ContentMatch CompareContents(const platform::ReadOnlyFile& a, const platform::ReadOnlyFile& b,
                             std::uint64_t size, const CompareProgress& progress, int& error,
                             bool* failedB, const std::stop_token& stop) {
    error = 0;
    // errno is read straight after the ReadAt that returned a negative count, before another call
    // can change it.
    const auto failed = [&](bool second) {
        error = errno;
        if (failedB != nullptr) {
            *failedB = second;
        }
        return ContentMatch::ReadFailed;
    };
    // For example, a 4096-byte file gets two 4096-byte buffers. A size of 0 runs no loop and
    // returns Equal.
    const auto block = static_cast<std::size_t>(std::min(size, kBlock));
    if (size > kBlock) {
        a.AdviseSequential();
        b.AdviseSequential();
    }
    std::vector<unsigned char> bufferA(block);
    std::vector<unsigned char> bufferB(block);
    std::uint64_t done = 0;
    while (done < size) {
        if (stop.stop_requested()) {
            return ContentMatch::Stopped;
        }
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block, size - done));
        const std::ptrdiff_t gotA = a.ReadAt(bufferA.data(), want, done);
        if (gotA < 0) {
            return failed(false);
        }
        const std::ptrdiff_t gotB = b.ReadAt(bufferB.data(), want, done);
        if (gotB < 0) {
            return failed(true);
        }
        // A short read means the file ended before size, so it counts as Different rather than as
        // a failure.
        if (static_cast<std::size_t>(gotA) != want || static_cast<std::size_t>(gotB) != want ||
            std::memcmp(bufferA.data(), bufferB.data(), want) != 0) {
            return ContentMatch::Different;
        }
        done += want;
        // progress may be empty, and then it is not called.
        if (progress) {
            progress(done);
        }
    }
    return ContentMatch::Equal;
}

}  // namespace pairsift
