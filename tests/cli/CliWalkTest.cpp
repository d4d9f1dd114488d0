// The walk as pairsift-cli users meet it: where a check runs, what it may open,
// and what it must never take for an original.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "ScratchDataHome.h"
#include "TempDir.h"

namespace pairsift {
namespace {

using test::PatternBytes;
using test::Slurp;
using test::TempDir;

using Result = test::CliResult;
using test::CliLaunch;
using test::RunCli;

TEST(CliWalk, ATrashedCopyIsNoOriginalOnTheNextCheck) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000);
    const test::ScratchDataHome data(dir / "home/.local/share");
    const std::string original = dir.Write("home/a.jpg", bytes);
    const std::string copy = dir.Write("home/b.jpg", bytes);
    const Result first = RunCli(dir, {"--delete", "--trash", dir / "home"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_FALSE(std::filesystem::exists(copy));
    const std::string trashed = dir / "home/.local/share/Trash/files/b.jpg";
    ASSERT_TRUE(std::filesystem::exists(trashed));

    // The copy in the Trash is neither listed nor taken for an original.
    const Result second = RunCli(dir, {"--delete", dir / "home"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_TRUE(std::filesystem::exists(original));
    EXPECT_TRUE(std::filesystem::exists(trashed));
}

// A Trash folder is never the standard: the check ends with a notice (exit 2).
// As the target it is cleared: its copies are removed for good, .trashinfo and all.
TEST(CliWalk, ATrashFolderIsNoBaseButMayBeCleared) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000);
    const test::ScratchDataHome data(dir / "data");
    const std::string original = dir.Write("photos/a.jpg", bytes);
    const std::string trashed = dir.Write("data/Trash/files/a.jpg", bytes);
    const std::string info = dir.Write("data/Trash/info/a.jpg.trashinfo", "[Trash Info]\n");
    const Result refused = RunCli(dir, {"--delete", dir / "data/Trash/files", dir / "photos"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("휴지통 안의 폴더는 기준 폴더로 쓸 수 없습니다.\n"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(std::filesystem::exists(original));

    const Result cleared =
        RunCli(dir, {"--delete", "--trash", dir / "photos", dir / "data/Trash/files"});
    EXPECT_EQ(cleared.status, 0) << cleared.err;
    EXPECT_TRUE(cleared.err.ends_with("삭제한 파일수: 1\n남긴 파일수: 0\n")) << cleared.err;
    EXPECT_FALSE(std::filesystem::exists(trashed) || std::filesystem::exists(info));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "data/Trash/files"));  // not trashed again
    EXPECT_TRUE(std::filesystem::exists(original));
}

TEST(CliWalk, RelativeFoldersAreListedAsAbsolutePaths) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000);
    dir.Write("b/a.jpg", bytes);
    dir.Write("t/c.jpg", bytes);
    const std::string cwd = std::filesystem::canonical(dir.Path()).string() + "/";
    const Result r = RunCli(dir, {"b", "./t"}, "", CliLaunch{dir.Path(), false, "", {}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\t5000\t" + cwd + "b/a.jpg\t" + cwd + "./t/c.jpg\n");
}

// Each level of base/ and target/ holds the next level and a folder with one file
// that has its copy at the same place in the other tree: a depth-first walk holds
// every level open until its file's folder is read.
TEST(CliWalk, ALowDescriptorLimitFindsEveryPair) {
    TempDir dir;
    constexpr int kLevels = 120;
    std::string path;
    for (int i = 0; i < kLevels; ++i) {
        const std::string bytes = PatternBytes(100, static_cast<std::uint32_t>(i));
        dir.Write("base/" + path + "s/" + std::to_string(i) + ".jpg", bytes);
        dir.Write("target/" + path + "s/" + std::to_string(i) + ".jpg", bytes);
        path += "n/";
    }
    const std::string found = "찾은 갯수: " + std::to_string(kLevels) + "\n";
    for (const char* readers : {"1", "32"}) {
        for (int run = 0; run < 3; ++run) {
            const Result r = RunCli(dir, {"--io-threads", readers, dir / "base", dir / "target"},
                                    "", CliLaunch{"", false, "", 64U});
            EXPECT_EQ(r.status, 0) << readers << " readers\n" << r.err;
            EXPECT_NE(r.err.find(found), std::string::npos) << readers << " readers\n" << r.err;
            EXPECT_EQ(r.err.find("cannot read"), std::string::npos) << readers << " readers";
        }
    }
}

// A --delete cut short by a kill or a power loss can leave the file in hand under
// its private name, hidden behind a leading dot. The next check puts it back
// under its own name and lists it there; where that name was taken meanwhile, it
// names the file, lists it under the private name and fails.
TEST(CliWalk, AFileLeftByAnInterruptedDeletionIsPutBack) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000);
    const std::string base = dir.Write("b/a.jpg", bytes);
    const std::string left = dir.Write("t/.pairsift-deleting-0123456789abcdef-a copy.jpg", bytes);
    const Result first = RunCli(dir, {dir / "b", dir / "t"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "1\t5000\t" + base + "\t" + dir / "t/a copy.jpg\n");
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ(Slurp(dir / "t/a copy.jpg"), bytes);

    const std::string taken = dir.Write("t/.pairsift-deleting-fedcba9876543210-a copy.jpg", bytes);
    const Result second = RunCli(dir, {dir / "b", dir / "t"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(
        second.err.find("pairsift-cli: cannot put back " + taken + ": its own name is taken\n"),
        std::string::npos)
        << second.err;
    EXPECT_EQ(second.out, "1\t5000\t" + base + "\t" + taken + "\n2\t5000\t" + base + "\t" +
                              dir / "t/a copy.jpg\n");
    EXPECT_EQ(Slurp(taken), bytes);
}

}  // namespace
}  // namespace pairsift
