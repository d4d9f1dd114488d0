// --dedupe and --hardlink: copies that keep their names and give their space back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "CliRun.h"
#include "ScopedEnv.h"
#include "ScratchMount.h"
#include "TempDir.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::PatternBytes;
using test::RunCli;
using test::ScratchMount;
using test::Slurp;
using test::TempDir;

struct stat StatOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

// The names in folder that begin with a dot: none is left behind by a run.
std::vector<std::string> Hidden(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".")) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

TEST(CliSharing, DedupeSharesWhereTheFileSystemCanAndFailsWhereItCannot) {
    TempDir dir;
    const ScratchMount btrfs =
        ScratchMount::Image("btrfs", dir / "btrfs.img", 128, {}, dir / "mnt");
    const ScratchMount tmpfs = ScratchMount::Tmpfs(dir / "tmp");
    if (!btrfs.Mounted() || !tmpfs.Mounted()) {
        GTEST_SKIP() << btrfs.Why() << tmpfs.Why();
    }
    const std::string one = PatternBytes(1'234'567, 1);
    const std::string two = PatternBytes(20000, 2);
    for (const char* root : {"mnt/", "tmp/"}) {
        const std::string at = root;
        dir.Write(at + "b/1.jpg", one);
        dir.Write(at + "b/2.jpg", two);
        const std::string copy1 = dir.Write(at + "t/1.jpg", one);
        const std::string copy2 = dir.Write(at + "t/2.jpg", two);
        const test::CliResult r =
            RunCli(dir, {"--dedupe", "--format", "csv", dir / (at + "b"), dir / (at + "t")});
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
        if (at == "mnt/") {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(
                r.err.ends_with("남긴 파일수: 0\n공간을 공유한 파일수: 2\n"
                                "되찾은 용량: 1,254,567\n"))
                << r.err;
            // Asked again: shared already, nothing more to give back.
            const test::CliResult again = RunCli(dir, {"--dedupe", dir / "mnt/b", dir / "mnt/t"});
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_TRUE(again.err.ends_with("공간을 공유한 파일수: 2\n되찾은 용량: 0\n"))
                << again.err;
        } else {
            EXPECT_EQ(r.status, 1) << r.err;
            for (const std::string& copy : {copy1, copy2}) {
                EXPECT_NE(r.err.find("pairsift-cli: kept " + copy +
                                     ": this file system cannot share data between files\n"),
                          std::string::npos)
                    << r.err;
            }
            EXPECT_TRUE(
                r.err.ends_with("남긴 파일수: 2\n공간을 공유한 파일수: 0\n되찾은 용량: 0\n"))
                << r.err;
        }
        EXPECT_EQ(Slurp(copy1), one);
        EXPECT_EQ(Slurp(copy2), two);
        EXPECT_EQ(StatOf(copy1).st_nlink, 1U);
    }
}

TEST(CliSharing, HardlinkJoinsFilesAlikeAndNamesTheOthers) {
    TempDir dir;
    const std::string one = PatternBytes(30000, 1);
    const std::string two = PatternBytes(20000, 2);
    const std::string base1 = dir.Write("b/1.jpg", one);
    dir.Write("b/2.jpg", two);
    const std::string copy1 = dir.Write("t/1.jpg", one);
    const std::string copy2 = dir.Write("t/2.jpg", two);
    chmod(base1.c_str(), 0644);
    chmod(copy1.c_str(), 0644);
    ASSERT_EQ(chmod(copy2.c_str(), 0600), 0);
    const test::CliResult r = RunCli(dir, {"--hardlink", dir / "b", dir / "t"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("pairsift-cli: kept " + copy2 +
                         ": its owner, group or permissions differ from its copy's\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(
        r.err.ends_with("남긴 파일수: 1\n하드 링크로 바꾼 파일수: 1\n되찾은 용량: 30,000\n"))
        << r.err;
    EXPECT_EQ(StatOf(copy1).st_ino, StatOf(base1).st_ino);
    EXPECT_EQ(StatOf(copy2).st_nlink, 1U);
    EXPECT_EQ(Slurp(copy1), one);
    EXPECT_EQ(Slurp(copy2), two);
    EXPECT_TRUE(Hidden(dir / "t").empty());
}

// A kill at each step of a hard link (the copy moved aside, the link made, the
// name aside removed) leaves no file hidden once the next check has run: a copy
// left aside goes back under its own name, also where that name holds the link
// made just before the kill, and the run can be done again.
TEST(CliSharing, AKillDuringTheHardLinksLeavesNoFileHidden) {
    const struct {
        const char* step;
        std::size_t asideBeforeTheCheck;
        int linked;  // pairs linked once the check has put things back
    } cases[] = {
        {"renameat2:2", 1, 1},
        {"linkat:2", 1, 1},
        {"unlinkat:2", 0, 2},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> bytes;
        for (int i = 0; i < 3; ++i) {
            bytes.push_back(PatternBytes(20000, static_cast<std::uint32_t>(i)));
            dir.Write("b/" + std::to_string(i) + ".jpg", bytes.back());
            dir.Write("t/" + std::to_string(i) + ".jpg", bytes.back());
        }
        {
            const test::ScopedEnv preload("LD_PRELOAD", PAIRSIFT_KILL_HOOK);
            const test::ScopedEnv kill("PAIRSIFT_TEST_KILL_AFTER", c.step);
            const test::CliResult killed = RunCli(dir, {"--hardlink", dir / "b", dir / "t"});
            EXPECT_EQ(killed.status, -1) << c.step << "\n" << killed.err;
        }
        ASSERT_EQ(Hidden(dir / "t").size(), c.asideBeforeTheCheck) << c.step;

        const test::CliResult check = RunCli(dir, {dir / "b", dir / "t"});
        EXPECT_EQ(check.status, 0) << c.step << "\n" << check.err;
        // Two names of one file are no pair.
        EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 3 - c.linked) << check.out;
        EXPECT_TRUE(Hidden(dir / "t").empty()) << c.step;
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::to_string(i) + ".jpg";
            EXPECT_EQ(Slurp(dir / ("t/" + name)), bytes[i]) << c.step << " " << name;
            EXPECT_EQ(Slurp(dir / ("b/" + name)), bytes[i]) << c.step << " " << name;
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(StatOf(dir / ("b/" + std::to_string(i) + ".jpg")).st_nlink,
                      i < c.linked ? 2U : 1U)
                << c.step << " " << i;
        }

        const test::CliResult again = RunCli(dir, {"--hardlink", dir / "b", dir / "t"});
        EXPECT_EQ(again.status, 0) << c.step << "\n" << again.err;
        EXPECT_NE(again.err.find("남긴 파일수: 0\n하드 링크로 바꾼 파일수: " +
                                 std::to_string(3 - c.linked) + "\n"),
                  std::string::npos)
            << again.err;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(StatOf(dir / ("b/" + std::to_string(i) + ".jpg")).st_nlink, 2U) << c.step;
        }
    }
}

// A copy left aside by a hard link cut short goes back over its own name only
// where that name holds a file with another name and the same bytes (the link
// made before the cut); any other file there stays, and the copy is named.
TEST(CliSharing, ACopyLeftAsideGoesBackOnlyOverItsLink) {
    const std::string bytes = PatternBytes(5000, 3);
    const struct {
        const char* what;
        std::string there;  // what its own name holds
        bool otherName;     // whether that file has another name too
        bool putBack;
    } cases[] = {
        {"the link to its base", bytes, true, true},
        {"a file of other bytes with two names", PatternBytes(5000, 4), true, false},
        {"a file of the same bytes with one name", bytes, false, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("b/a.jpg", bytes);
        const std::string own = dir.Write("t/a.jpg", c.there);
        if (c.otherName) {
            fs::create_hard_link(own, dir / "b/other.jpg");
        }
        const std::string aside = dir.Write("t/.pairsift-linking-0123456789abcdef-a.jpg", bytes);
        const test::CliResult r = RunCli(dir, {dir / "b", dir / "t"});
        EXPECT_EQ(r.status, c.putBack ? 0 : 1) << c.what << "\n" << r.err;
        EXPECT_EQ(fs::exists(aside), !c.putBack) << c.what;
        EXPECT_EQ(Slurp(own), c.putBack ? bytes : c.there) << c.what;
        if (c.putBack) {
            EXPECT_EQ(StatOf(own).st_nlink, 1U) << c.what;
            EXPECT_EQ(Slurp(dir / "b/other.jpg"), c.there) << c.what << ": its other name stays";
        } else {
            EXPECT_NE(
                r.err.find("pairsift-cli: cannot put back " + aside + ": its own name is taken\n"),
                std::string::npos)
                << c.what << "\n"
                << r.err;
            EXPECT_EQ(Slurp(aside), bytes) << c.what;
        }
    }
}

}  // namespace
}  // namespace pairsift
