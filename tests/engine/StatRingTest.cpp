/*
 * Tests that platform::StatRing, which looks at a batch of listed entries through an io_uring,
 * finds what platform::LookAtEntry finds for each entry alone: the same kind, size, identity, link
 * and error. Listed and RingMismatch share one pattern: list the folder twice, optionally change
 * it, then look at one copy through the ring and the other alone, comparing field by field.
 * Further tests check that a stop token cancels looks a slow share has not yet answered, that a
 * ring leaves the thread's io_uring worker limits as it found them, and that a walk with
 * io_uring_setup forbidden by seccomp lists the same files.
 */
#include "platform/StatRing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <liburing.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "AsUser.h"
#include "HangGuard.h"
#include "SlowShare.h"
#include "TempDir.h"
#include "core/FileListing.h"
#include "core/ReaderThresholds.h"
#include "listing/FolderWalk.h"
#include "platform/Platform.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using platform::DirectoryEntry;
using test::TempDir;

// The folder's entries as the walk lists them, before any look, by name.
std::vector<DirectoryEntry> Listed(const std::string& folder, bool followLinks) {
    std::vector<DirectoryEntry> entries;
    const auto fd = platform::OpenFolder(folder);
    if (fd) {
        // The status of ReadDirectory is ignored, and a folder that cannot be opened yields an
        // empty list.
        static_cast<void>(platform::ReadDirectory(fd->Get(), followLinks, entries));
    }
    // Sorting by name makes two listings of one folder line up index by index, which RingMismatch
    // relies on.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

// Every compared field goes into one string, so equal strings stand for equal entries and a
// mismatch prints both sides in full.
std::string Describe(const DirectoryEntry& e) {
    std::ostringstream out;
    out << e.name << " kind " << static_cast<int>(e.kind) << " size " << e.size << " id "
        << e.identity.device << ":" << e.identity.inode << " error " << e.error << " link "
        << e.link << " unseen " << e.unseen;
    return out.str();
}

// Each entry of folder looked at through a ring against the same entry looked at
// alone, after between changed the folder since it was listed; empty where all
// agree.
std::string RingMismatch(const std::string& folder, bool followLinks,
                         const std::function<void()>& between = {}) {
    // Both copies are listed before between runs, so both hold the folder as it was listed, while
    // the looks below see it as changed.
    std::vector<DirectoryEntry> alone = Listed(folder, followLinks);
    std::vector<DirectoryEntry> byRing = Listed(folder, followLinks);
    if (between) {
        between();
    }
    auto ring = platform::StatRing::Create(static_cast<unsigned>(kLookBatch));
    if (!ring) {
        // A non-empty result, so a missing ring fails the comparison instead of passing as empty.
        return "no ring";
    }
    const auto fd = platform::OpenFolder(folder);
    if (!fd) {
        return "cannot open " + folder;
    }
    // Only entries the listing left unseen go to the ring, matching what the alone side looks at
    // below.
    std::vector<DirectoryEntry*> batch;
    for (DirectoryEntry& entry : byRing) {
        if (entry.unseen) {
            batch.push_back(&entry);
        }
    }
    // Batches of at most ring->Most(): if Most() were 32, 83 unseen entries would go as 32, 32 and
    // 19.
    for (std::size_t first = 0; first < batch.size(); first += ring->Most()) {
        const std::size_t count = std::min<std::size_t>(ring->Most(), batch.size() - first);
        ring->Look(fd->Get(), followLinks, std::span(batch).subspan(first, count), {});
    }
    std::ostringstream mismatch;
    // The two listings come from the same unchanged folder, so differing sizes mean the listing
    // itself is unstable.
    if (alone.size() != byRing.size()) {
        mismatch << alone.size() << " listed, then " << byRing.size() << "\n";
    }
    for (std::size_t i = 0; i < std::min(alone.size(), byRing.size()); ++i) {
        if (alone[i].unseen) {
            // The alone look happens only now, after the ring's, so both sides see the folder
            // after between.
            platform::LookAtEntry(fd->Get(), followLinks, alone[i]);
        }
        if (Describe(alone[i]) != Describe(byRing[i])) {
            mismatch << "alone " << Describe(alone[i]) << "\nring  " << Describe(byRing[i]) << "\n";
        }
    }
    return mismatch.str();
}

// Whatever a folder holds, and whatever changed in it since it was listed, a look
// through the ring finds what a stat finds: kind, size, identity, or the error.
TEST(StatRing, LooksAsAStatWould) {
    if (!platform::StatRing::Create(static_cast<unsigned>(kLookBatch))) {
        GTEST_SKIP() << "the system offers no ring here: entries are looked at one at a time";
    }
    TempDir dir;
    const std::string folder = dir / "d/";
    // Sizes 0 to 69 bytes give each file a distinct size, so a size put on the wrong entry shows.
    for (int i = 0; i < 70; ++i) {
        dir.Write("d/f" + std::to_string(i) + ".jpg",
                  std::string(static_cast<std::size_t>(i), 'x'));
    }
    dir.Write("d/gone.jpg", "x");
    dir.Write("d/swapped.jpg", "x");
    dir.Write("d/big", "");
    // A sparse 5 GiB file (5368709120 bytes), so a size kept in 32 bits would show as wrong.
    ASSERT_EQ(truncate((folder + "big").c_str(), 5LL << 30), 0);  // past 32 bits
    // The hard link shares the file's inode, so both entries must report one identity.
    fs::create_hard_link(folder + "big", folder + "big.link");
    fs::create_directory(folder + "sub");
    // Links to a file, a folder, nothing and themselves, plus a fifo, give different kinds and
    // errors with and without following links.
    fs::create_symlink("f1.jpg", folder + "to-file");
    fs::create_symlink("sub", folder + "to-folder");
    fs::create_symlink("missing", folder + "dangling");
    fs::create_symlink("loop", folder + "loop");
    ASSERT_EQ(mkfifo((folder + "fifo").c_str(), 0600), 0);
    // After listing, gone.jpg vanishes and swapped.jpg becomes a folder, so the looks must report
    // an error and a changed kind.
    const auto change = [&] {
        fs::remove(folder + "gone.jpg");
        fs::remove(folder + "swapped.jpg");
        fs::create_directory(folder + "swapped.jpg");
    };
    for (const bool follow : {false, true}) {
        EXPECT_EQ(RingMismatch(folder, follow), "") << "follow " << follow;
        // Put the folder back as first written so the next pass starts from the same entries.
        fs::remove(folder + "swapped.jpg");
        dir.Write("d/gone.jpg", "x");
        dir.Write("d/swapped.jpg", "x");
        EXPECT_EQ(RingMismatch(folder, follow, change), "") << "changed, follow " << follow;
        fs::remove(folder + "swapped.jpg");
        dir.Write("d/gone.jpg", "x");
        dir.Write("d/swapped.jpg", "x");
    }
    // A folder that may be listed but not searched: every look is refused.
    dir.Write("shut/a.jpg", "x");
    dir.Write("shut/b.jpg", "y");
    // The ordinary user must be able to reach shut through the temporary folder.
    fs::permissions(dir.Path(), fs::perms(0755));
    // Read without execute: names can be listed but every look at one is refused.
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0644), 0);
    // Run as an ordinary user, since permission checks would not refuse a privileged one.
    const auto asUser = test::AsUser([&] {
        const std::string mismatch = RingMismatch(dir / "shut/", false);
        // A listing that does not hold both names would make an empty mismatch meaningless, so it
        // is reported.
        return mismatch + (Listed(dir / "shut/", false).size() == 2 ? "" : "not listed\n");
    });
    // Restored before the asserts below, which may return, so the folder can still be removed.
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0755), 0);
    ASSERT_TRUE(asUser.has_value()) << "could not run as an ordinary user";
    EXPECT_EQ(*asUser, "");
}

// A stop cancels the looks the system has not started: a ring on a share that
// answers each lookup after a while returns after a few of them, not all.
TEST(StatRing, AStopCancelsTheLooksNotYetAnswered) {
    TempDir dir;
    constexpr std::size_t kFiles = 40;
    for (std::size_t i = 0; i < kFiles; ++i) {
        dir.Write("tree/" + std::to_string(i) + ".jpg", "x");
    }
    // Every lookup on the share waits 300 ms before it is answered.
    const test::SlowShare share(dir / "tree", dir / "share", "0,lookup=300");
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    auto ring = platform::StatRing::Create(static_cast<unsigned>(kLookBatch));
    if (!ring) {
        GTEST_SKIP() << "the system offers no ring here";
    }
    std::vector<DirectoryEntry> entries = Listed(dir / "share", false);
    ASSERT_EQ(entries.size(), kFiles);
    std::vector<DirectoryEntry*> batch;
    for (DirectoryEntry& entry : entries) {
        batch.push_back(&entry);
    }
    const auto fd = platform::OpenFolder(dir / "share");
    ASSERT_TRUE(fd);
    // If the ring still waits after 10 s, clearing the delays lets the held lookups end so the
    // test can finish and fail.
    test::HangGuard guard(std::chrono::seconds(10), [&] { share.SetDelays("0"); });
    std::stop_source stop;
    // The stop comes 100 ms in, while the first lookups are still held.
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    ring->Look(fd->Get(), false, batch, stop.get_token());
    guard.Dismiss();
    EXPECT_FALSE(guard.Fired()) << "the ring waited for every look after the stop";
    const auto unseen = std::count_if(entries.begin(), entries.end(),
                                      [](const DirectoryEntry& e) { return e.unseen; });
    // At least 20 of the 40 must be left unseen: only looks already answered may finish.
    EXPECT_GE(unseen, static_cast<long>(kFiles / 2));
    for (const DirectoryEntry& entry : entries) {
        // A look that did finish must be complete: a regular file of one byte.
        if (!entry.unseen) {
            EXPECT_EQ(entry.kind, platform::EntryKind::RegularFile) << entry.name;
            EXPECT_EQ(entry.size, 1U) << entry.name;
        }
    }
    // Once answered, the ring takes the next batch.
    share.SetDelays("0");
    std::vector<DirectoryEntry*> rest;
    for (DirectoryEntry& entry : entries) {
        if (entry.unseen) {
            rest.push_back(&entry);
        }
    }
    // The same ring, after a cancelled batch, must still look at every remaining entry.
    ring->Look(fd->Get(), false, rest, {});
    for (const DirectoryEntry& entry : entries) {
        EXPECT_FALSE(entry.unseen) << entry.name;
        EXPECT_EQ(entry.size, 1U) << entry.name;
    }
}

// A ring's looks run on one system thread, and once the ring is gone the thread's
// other rings (the samples it may read later) have the system's threads as
// before.
TEST(StatRing, LeavesTheThreadsLimitsAsTheyWere) {
    std::string result;
    // A fresh thread, so the limits read and changed belong to it and not to the test thread.
    std::thread([&result] {
        io_uring other{};
        if (io_uring_queue_init(4, &other, 0) != 0) {
            result = "skip";
            return;
        }
        const auto limits = [&other] {
            // Zeros ask only for the current bounded and unbounded limits, changing neither.
            std::array<unsigned, 2> now{0, 0};  // 0: only tell
            return io_uring_register_iowq_max_workers(&other, now.data()) == 0
                       ? std::to_string(now[0]) + " " + std::to_string(now[1])
                       : std::string("unknown");
        };
        const std::string before = limits();
        {
            auto ring = platform::StatRing::Create(static_cast<unsigned>(kLookBatch));
            const std::string during = limits();
            // While the ring lives the bounded limit must read 1.
            if (ring && during.substr(0, 2) != "1 ") {
                result += "while the ring lives: " + during + "\n";
            }
        }
        if (limits() != before) {
            result += "after: " + limits() + ", before: " + before + "\n";
        }
        io_uring_queue_exit(&other);
    }).join();
    // The thread reports a skip by this value, since GTEST_SKIP must run in the test's own thread.
    if (result == "skip") {
        GTEST_SKIP() << "the system offers no ring here";
    }
    EXPECT_EQ(result, "");
}

// Makes io_uring_setup fail on the calling thread and the threads it starts from
// now on, as a sandbox does; false where the filter cannot be set.
bool ForbidRingsHere() {
    // Loads the system call number; io_uring_setup falls through to a return of EPERM, and every
    // other call jumps to allow.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // Without no-new-privileges an unprivileged thread may not install a filter; with flags 0 the
    // filter binds only this thread and those it later starts.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// Each listed file becomes one line of path, size and device:inode, in the order the walk lists
// them.
std::vector<std::string> WalkLines(const std::string& folder, unsigned readers) {
    FileListing list;
    WalkOptions options;
    options.ioThreads = readers;
    ListFilesRecursive(list, folder, {}, options);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::ostringstream line;
        line << list[i].path << " " << list[i].size << " " << list[i].identity.device << ":"
             << list[i].identity.inode;
        lines.push_back(line.str());
    }
    return lines;
}

// Where the system refuses rings (a sandbox), every entry is looked at alone and
// the walk lists the same files, sizes and identities.
TEST(StatRing, WhereRingsAreRefusedTheWalkListsTheSame) {
    TempDir dir;
    for (int folder = 0; folder < 6; ++folder) {
        for (int i = 0; i < 150; ++i) {
            dir.Write("t/" + std::to_string(folder) + "/" + std::to_string(i) + ".jpg",
                      std::string(static_cast<std::size_t>(i % 7), 'x'));
        }
    }
    const std::vector<std::string> withRings = WalkLines(dir / "t/", kDefaultIoThreads);
    // 6 folders of 150 files each.
    ASSERT_EQ(withRings.size(), 900U);
    bool forbidden = false;
    bool ringMade = true;
    std::vector<std::string> without;
    // A throwaway thread, since a seccomp filter cannot be removed and would stay on the test
    // thread.
    std::thread([&] {
        forbidden = ForbidRingsHere();
        if (forbidden) {
            // Confirms the filter really refuses rings, so the walk below takes the path without
            // them.
            ringMade = platform::StatRing::Create(static_cast<unsigned>(kLookBatch)).has_value();
            without = WalkLines(dir / "t/", kDefaultIoThreads);
        }
    }).join();
    if (!forbidden) {
        GTEST_SKIP() << "cannot forbid rings here: " << std::strerror(errno);
    }
    EXPECT_FALSE(ringMade) << "the filter did not forbid rings";
    EXPECT_EQ(without, withRings);
    // A walk with one reader must list the same lines too.
    EXPECT_EQ(WalkLines(dir / "t/", 1), withRings);
}

}  // namespace
}  // namespace pairsift
