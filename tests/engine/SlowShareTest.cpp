// The slow share the stop tests stand on: a faithful view of its folder, whose
// requests wait as long as the test says, however that changes.
#include "SlowShare.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "HangGuard.h"
#include "TempDir.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::Slurp;
using test::TempDir;

std::set<std::string> NamesBelow(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(entry.path().lexically_relative(folder).string());
    }
    return names;
}

TEST(SlowShare, ShowsItsFolderAsItIsAndReadOnly) {
    TempDir dir;
    const std::string bytes = test::PatternBytes(300000);
    const std::string a = dir.Write("source/a.jpg", bytes);
    dir.Write("source/sub/b.jpg", "b");
    fs::create_symlink("a.jpg", dir / "source/link.jpg");
    const test::SlowShare share(dir / "source", dir / "share", 1);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    EXPECT_EQ(NamesBelow(dir / "share"), NamesBelow(dir / "source"));
    EXPECT_EQ(Slurp(dir / "share/a.jpg"), bytes);
    EXPECT_EQ(fs::read_symlink(dir / "share/link.jpg"), "a.jpg");
    struct stat source {};
    struct stat shown {};
    ASSERT_EQ(stat(a.c_str(), &source), 0);
    ASSERT_EQ(stat((dir / "share/a.jpg").c_str(), &shown), 0);
    EXPECT_EQ(shown.st_ino, source.st_ino);
    EXPECT_EQ(shown.st_size, source.st_size);
    EXPECT_EQ(shown.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
    EXPECT_LT(open((dir / "share/a.jpg").c_str(), O_WRONLY), 0);
    EXPECT_EQ(errno, EROFS);
}

TEST(SlowShare, RequestsWaitAsTheDelaysNowSay) {
    TempDir dir;
    dir.Write("source/a.jpg", "content");
    dir.Write("source/b.jpg", "more");
    const test::SlowShare share(dir / "source", dir / "share", 0);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    // A read held as long as the test says: it ends only once let go.
    ASSERT_TRUE(share.SetDelays("0,read=600000"));
    std::atomic<bool> read{false};
    std::jthread reader([&] {
        EXPECT_EQ(Slurp(dir / "share/a.jpg"), "content");
        read = true;
    });
    // Other kinds of request are answered meanwhile.
    EXPECT_TRUE(fs::exists(dir / "share/b.jpg"));
    // Time for a read that was not held to end: no load can make this fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(read) << "the read was not held";
    EXPECT_TRUE(share.SetDelays("0"));
    {
        const test::HangGuard guard(std::chrono::seconds(10), [] {});
        while (!read && !guard.Fired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_TRUE(read) << "the read was not let go";
    reader.join();

    // A delay is waited in full (a lower bound, which no load can break).
    ASSERT_TRUE(share.SetDelays("0,lookup=300"));
    const auto began = std::chrono::steady_clock::now();
    struct stat st {};
    EXPECT_EQ(stat((dir / "share/new.jpg").c_str(), &st), -1);  // a name never looked up
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace pairsift
