/*
 * Tests CompareContents on files written from PatternBytes into a temporary folder. It checks
 * where a difference lies, second files shorter or longer than the compared size, the fallback
 * when no thread can be created, which side a read failure is charged to, and stopping
 * mid-compare. Every case goes through the local Compare helper, which opens both paths and reads
 * back the match, the errno and the failedB flag.
 */
#include "compare/ContentCompare.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "AsUser.h"
#include "TempDir.h"

namespace pairsift {
namespace {

using platform::ReadOnlyFile;
using test::PatternBytes;
using test::TempDir;

// 128 << 10 is 131072 bytes, so the kBlock - 1 and kBlock cases put a change on the last byte of
// the first read and the first byte of the second.
constexpr std::size_t kBlock = std::size_t{128} << 10;  // the compare's read size
constexpr std::size_t kMiB = std::size_t{1} << 20;

// A failed open is recorded as a test failure and returned as ReadFailed without CompareContents
// being called. Empty progress and stop defaults leave the compare unobserved and unstoppable.
ContentMatch Compare(const std::string& a, const std::string& b, std::uint64_t size, int& error,
                     bool& failedB, const CompareProgress& progress = {},
                     const std::stop_token& stop = {}) {
    const auto fileA = ReadOnlyFile::Open(a);
    const auto fileB = ReadOnlyFile::Open(b);
    if (!fileA || !fileB) {
        ADD_FAILURE() << "cannot open " << a << " or " << b;
        return ContentMatch::ReadFailed;
    }
    return CompareContents(*fileA, *fileB, size, progress, error, &failedB, stop);
}

// Sizes on both sides of every way of reading: one short read, whole blocks, the
// second file read on a thread of its own, and read-ahead windows.
TEST(ContentCompare, FindsEveryDifferenceWhereverItLies) {
    // 17 * kMiB + 3 is 136 whole blocks plus a 3-byte tail.
    const std::size_t sizes[] = {1,        kBlock - 1,   kBlock, kBlock + 1, 2 * kMiB - 1,
                                 2 * kMiB, 17 * kMiB + 3};
    TempDir dir;
    for (const std::size_t size : sizes) {
        const std::string bytes = PatternBytes(size);
        const std::string a = dir.Write("a", bytes);
        const struct {
            const char* what;
            std::size_t at;  // the byte changed, or size: none
        } cases[] = {
            {"equal", size},
            {"first byte", 0},
            {"last byte", size - 1},
            {"middle", size / 2},
            {"block's last", kBlock - 1},
            {"next block's first", kBlock},
        };
        for (const auto& c : cases) {
            // Positions past the file are skipped, so size 1 keeps only the equal, first, last and
            // middle cases. Here at == size marks the equal case.
            if (c.at > size) {
                continue;
            }
            std::string other = bytes;
            if (c.at < size) {
                // XOR with 0x40 flips one bit, so the byte always differs from the original.
                other[c.at] = static_cast<char>(other[c.at] ^ 0x40);
            }
            const std::string b = dir.Write("b", other);
            // Starting at -1 makes the later check prove the compare itself stored 0.
            int error = -1;
            bool failedB = false;
            std::uint64_t shown = 0;
            // Progress must rise strictly. For equal files the last value reported must be the
            // full size.
            const ContentMatch match = Compare(a, b, size, error, failedB, [&](std::uint64_t done) {
                EXPECT_GT(done, shown) << "progress goes forward";
                shown = done;
            });
            EXPECT_EQ(match, c.at == size ? ContentMatch::Equal : ContentMatch::Different)
                << c.what << ", size " << size;
            EXPECT_EQ(error, 0);
            if (c.at == size) {
                EXPECT_EQ(shown, size) << size;
            }
        }
        // The second file ends early, or is longer than the size compared.
        const std::string shortB = dir.Write("b", bytes.substr(0, size - 1));
        int error = 0;
        bool failedB = false;
        EXPECT_EQ(Compare(a, shortB, size, error, failedB), ContentMatch::Different) << size;
        // Only size bytes are compared, so the extra trailing byte of longB is never seen.
        const std::string longB = dir.Write("b", bytes + "x");
        EXPECT_EQ(Compare(a, longB, size, error, failedB), ContentMatch::Equal) << size;
    }
}

// The second file read ahead on its own thread, through a ring of a few blocks:
// a change in any block, at either end of it, is found.
TEST(ContentCompare, NoBlockOfTheSecondFileIsSkipped) {
    const std::size_t size = 2 * kMiB + 3;  // 17 blocks, the last of 3 bytes
    const std::string bytes = PatternBytes(size);
    TempDir dir;
    const std::string a = dir.Write("a", bytes);
    for (std::size_t start = 0; start < size; start += kBlock) {
        // Each block's first and last byte. min clamps the last block, for example start = 16 *
        // kBlock gives size - 1.
        for (const std::size_t at : {start, std::min(start + kBlock, size) - 1}) {
            std::string other = bytes;
            other[at] = static_cast<char>(other[at] ^ 0x01);
            const std::string b = dir.Write("b", other);
            int error = 0;
            bool failedB = false;
            EXPECT_EQ(Compare(a, b, size, error, failedB), ContentMatch::Different) << at;
            // Swapping the arguments makes each changed byte be found whichever side the changed
            // file is read on.
            EXPECT_EQ(Compare(b, a, size, error, failedB), ContentMatch::Different) << at;
        }
    }
}

// Where no thread can be started (a task limit reached), the compare reads both
// files itself rather than failing the batch.
TEST(ContentCompare, WithoutAThreadToSpareItReadsBothItself) {
    TempDir dir;
    // The folder and files are made readable by every user for the code run through test::AsUser.
    chmod(dir.Path().c_str(), 0755);
    const std::string bytes = PatternBytes(3 * kMiB);
    const std::string a = dir.Write("a", bytes);
    std::string other = bytes;
    // 2 MiB + 5 falls inside the 17th block, so c differs from a while b stays equal to it.
    other[2 * kMiB + 5] ^= 1;
    const std::string b = dir.Write("b", bytes);
    const std::string c = dir.Write("c", other);
    for (const std::string& path : {a, b, c}) {
        chmod(path.c_str(), 0644);
    }
    const auto found = test::AsUser([&] {
        // No more tasks for this user than it has: every new thread is refused.
        rlimit saved{};
        // The saved limit is put back before the lambda returns.
        getrlimit(RLIMIT_NPROC, &saved);
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NPROC, &none);
        std::string text;
        try {
            // std::thread throws std::system_error when no thread can be created. If this probe
            // starts, the limit is not enforced and no compare runs.
            std::thread([] {}).join();
            text = "thread started";
        } catch (const std::system_error&) {
            int error = 0;
            bool failedB = false;
            // Both verdicts are packed as digits into one string so a single value carries them
            // out of AsUser.
            text = std::to_string(static_cast<int>(Compare(a, b, bytes.size(), error, failedB))) +
                   std::to_string(static_cast<int>(Compare(a, c, bytes.size(), error, failedB)));
        }
        setrlimit(RLIMIT_NPROC, &saved);
        return text;
    });
    ASSERT_TRUE(found.has_value());
    if (*found == "thread started") {
        GTEST_SKIP() << "the task limit does not hold here (a capability overrides it)";
    }
    EXPECT_EQ(*found, std::to_string(static_cast<int>(ContentMatch::Equal)) +
                          std::to_string(static_cast<int>(ContentMatch::Different)));
}

TEST(ContentCompare, AFailedReadSaysWhichFile) {
    TempDir dir;
    for (const std::size_t size : {kBlock, 3 * kMiB}) {
        const std::string file = dir.Write("f", PatternBytes(size));
        // The folder opens for reading, but each read of it fails with EISDIR.
        const std::string folder = dir / "folder";  // opens, but every read fails
        std::filesystem::create_directories(folder);
        for (const bool second : {false, true}) {
            int error = 0;
            // failedB starts opposite to the expected value, so the check proves the compare wrote
            // it.
            bool failedB = !second;
            const ContentMatch match = second ? Compare(file, folder, size, error, failedB)
                                              : Compare(folder, file, size, error, failedB);
            EXPECT_EQ(match, ContentMatch::ReadFailed) << size;
            EXPECT_EQ(error, EISDIR) << size;
            EXPECT_EQ(failedB, second) << size;
        }
    }
}

TEST(ContentCompare, AStopEndsTheCompareBetweenTwoBlocks) {
    TempDir dir;
    // The callback requests a stop at its first report, so for 1 MiB and 20 MiB alike exactly
    // kBlock bytes must have been shown.
    for (const std::size_t size : {kMiB, 20 * kMiB}) {
        const std::string bytes = PatternBytes(size);
        const std::string a = dir.Write("a", bytes);
        const std::string b = dir.Write("b", bytes);
        std::stop_source stop;
        std::uint64_t shown = 0;
        int error = 0;
        bool failedB = false;
        const ContentMatch match = Compare(
            a, b, size, error, failedB,
            [&](std::uint64_t done) {
                shown = done;
                stop.request_stop();
            },
            stop.get_token());
        EXPECT_EQ(match, ContentMatch::Stopped) << size;
        EXPECT_EQ(shown, kBlock) << "one block, then the stop: " << size;
    }
}

}  // namespace
}  // namespace pairsift
