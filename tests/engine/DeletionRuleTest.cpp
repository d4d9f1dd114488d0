#include "DeletionRule.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ListedFiles.h"
#include "TempDir.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::ListedUnder;
using test::PatternBytes;
using test::TempDir;

constexpr std::size_t kSize = 20000;

// A base and a target folder holding one pair of equal files, listed as a check
// lists them; a case then changes the disk before the deletion is tried.
struct Scene {
    TempDir dir;
    std::string baseRoot = dir.MakeDir("base");
    std::string targetRoot = dir.MakeDir("target");
    std::string bytes = PatternBytes(kSize);
    std::string original = dir.Write("base/a.jpg", bytes);
    std::string copy = dir.Write("target/sub/x.jpg", bytes);
    ListedFile originalListed = ListedUnder(baseRoot, original);
    ListedFile copyListed = ListedUnder(targetRoot, copy);
    // Files a case puts in place that must outlive any deletion.
    std::vector<std::string> mustStay;

    // Rewrites a file in place, keeping its identity.
    static void Overwrite(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    // Puts another file with the given bytes under path, as a rename over it does.
    void RenameOver(const std::string& path, const std::string& content) {
        const std::string other = dir.Write("incoming", content);
        fs::rename(other, path);
        mustStay.push_back(path);
    }
};

TEST(DeletionRule, DeletesOnlyAProvenCopy) {
    const struct {
        const char* what;
        std::function<void(Scene&)> change;
        RemovalVerdict verdict;
    } cases[] = {
        {"unchanged", [](Scene&) {}, RemovalVerdict::Deleted},
        {"target rewritten with the same bytes",
         [](Scene& s) { Scene::Overwrite(s.copy, s.bytes); }, RemovalVerdict::Deleted},
        {"target already gone", [](Scene& s) { fs::remove(s.copy); }, RemovalVerdict::AlreadyGone},
        {"partner edited in the middle",
         [](Scene& s) {
             std::string edited = s.bytes;
             edited[kSize / 2] ^= 1;
             Scene::Overwrite(s.original, edited);
         },
         RemovalVerdict::ContentsDiffer},
        {"partner truncated", [](Scene& s) { fs::resize_file(s.original, kSize / 2); },
         RemovalVerdict::ContentsDiffer},
        {"partner replaced by a folder",
         [](Scene& s) {
             fs::remove(s.original);
             fs::create_directory(s.original);
         },
         RemovalVerdict::Changed},
        {"partner replaced by a link to the target",
         [](Scene& s) {
             fs::remove(s.original);
             fs::create_symlink(s.copy, s.original);
         },
         RemovalVerdict::Changed},
        {"partner replaced by a hard link to the target",
         [](Scene& s) {
             fs::remove(s.original);
             fs::create_hard_link(s.copy, s.original);
         },
         RemovalVerdict::Changed},
        {"named base folder swapped for a link to an equal file",
         [](Scene& s) {
             fs::rename(s.baseRoot, s.dir / "old-base");
             s.mustStay.push_back(s.dir.Write("decoy/a.jpg", s.bytes));
             fs::create_directory_symlink(s.dir / "decoy", s.dir / "base");
         },
         RemovalVerdict::Changed},  // followed, but it is not the file listed
        {"partner gone", [](Scene& s) { fs::remove(s.original); }, RemovalVerdict::CopyGone},
        {"target renamed over by an equal file", [](Scene& s) { s.RenameOver(s.copy, s.bytes); },
         RemovalVerdict::Changed},
        {"target's folder swapped for a link",
         [](Scene& s) {
             fs::rename(s.targetRoot + "sub", s.dir / "moved");
             s.mustStay.push_back(s.dir / "moved/x.jpg");
             s.mustStay.push_back(s.dir.Write("outside/x.jpg", s.bytes));
             fs::create_directory_symlink(s.dir / "outside", s.targetRoot + "sub");
         },
         RemovalVerdict::Changed},
        {"middles differ",
         [](Scene& s) {
             std::string other = s.bytes;
             other[kSize / 2] ^= 1;
             Scene::Overwrite(s.copy, other);
         },
         RemovalVerdict::ContentsDiffer},
    };
    for (const auto& c : cases) {
        Scene s;
        c.change(s);
        const RemovalOutcome outcome = DeleteProvenCopy(s.copyListed, s.originalListed);
        EXPECT_EQ(outcome.verdict, c.verdict) << c.what;
        EXPECT_EQ(fs::exists(fs::symlink_status(s.copy)),
                  c.verdict != RemovalVerdict::Deleted && c.verdict != RemovalVerdict::AlreadyGone)
            << c.what;
        // Nothing but the listed copy is ever touched.
        if (c.verdict != RemovalVerdict::CopyGone) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(s.original))) << c.what;
        }
        for (const std::string& path : s.mustStay) {
            EXPECT_TRUE(fs::exists(path)) << c.what << ": " << path;
        }
    }
}

TEST(DeletionRule, ReportsProgressByBytesCompared) {
    Scene s;
    const std::string big = PatternBytes(3 << 20, 9);
    Scene::Overwrite(s.original, big);
    Scene::Overwrite(s.copy, big);
    std::vector<std::uint64_t> seen;
    const RemovalOutcome outcome = DeleteProvenCopy(
        s.copyListed, s.originalListed, [&](std::uint64_t bytes) { seen.push_back(bytes); });
    EXPECT_EQ(outcome.verdict, RemovalVerdict::Deleted);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), big.size());

    // A file written to while it is compared proves nothing.
    Scene t;
    Scene::Overwrite(t.original, big);
    Scene::Overwrite(t.copy, big);
    bool written = false;
    const RemovalOutcome changed =
        DeleteProvenCopy(t.copyListed, t.originalListed, [&](std::uint64_t) {
            if (!written) {
                std::ofstream(t.original, std::ios::binary | std::ios::app) << "more";
                written = true;
            }
        });
    EXPECT_EQ(changed.verdict, RemovalVerdict::Changed);
    EXPECT_TRUE(fs::exists(t.copy));
}

TEST(DeletionRule, SingleFileGoesOnlyWhileItIsTheListedFile) {
    const struct {
        const char* what;
        std::function<void(Scene&)> change;
        RemovalVerdict verdict;
    } cases[] = {
        {"unchanged", [](Scene&) {}, RemovalVerdict::Deleted},
        {"gone", [](Scene& s) { fs::remove(s.copy); }, RemovalVerdict::AlreadyGone},
        {"renamed over", [](Scene& s) { s.RenameOver(s.copy, "other"); }, RemovalVerdict::Changed},
        {"replaced by a link",
         [](Scene& s) {
             fs::remove(s.copy);
             fs::create_symlink(s.original, s.copy);
         },
         RemovalVerdict::Changed},
        {"folder swapped for a link",
         [](Scene& s) {
             fs::rename(s.targetRoot + "sub", s.dir / "moved");
             s.mustStay.push_back(s.dir / "moved/x.jpg");
             fs::create_directory_symlink(s.dir / "moved", s.targetRoot + "sub");
         },
         RemovalVerdict::Changed},
    };
    for (const auto& c : cases) {
        Scene s;
        c.change(s);
        EXPECT_EQ(DeleteListedFile(s.copyListed).verdict, c.verdict) << c.what;
        EXPECT_TRUE(fs::exists(s.original)) << c.what;
        for (const std::string& path : s.mustStay) {
            EXPECT_TRUE(fs::exists(path)) << c.what << ": " << path;
        }
    }
}

// Runs f as an ordinary user: as root, in a child that gives up its rights.
RemovalOutcome AsUser(const std::function<RemovalOutcome()>& f) {
    if (geteuid() != 0) {
        return f();
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        RemovalOutcome outcome{RemovalVerdict::Failed, -1};
        if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
            outcome = f();
        }
        const ssize_t written = write(fds[1], &outcome, sizeof outcome);
        _exit(written == sizeof outcome ? 0 : 1);
    }
    close(fds[1]);
    RemovalOutcome outcome{RemovalVerdict::Deleted, -2};
    const ssize_t got = read(fds[0], &outcome, sizeof outcome);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(got, static_cast<ssize_t>(sizeof outcome));
    return outcome;
}

TEST(DeletionRule, ASystemRefusalKeepsTheFileWithItsError) {
    Scene s;
    // Readable by all, but the copy's folder may not be written to.
    for (const std::string& folder : {s.dir.Path(), s.baseRoot, s.targetRoot}) {
        fs::permissions(folder, fs::perms(0755));
    }
    fs::permissions(s.targetRoot + "sub", fs::perms(0555));
    for (const std::string& file : {s.original, s.copy}) {
        fs::permissions(file, fs::perms(0644));
    }
    const RemovalOutcome proven =
        AsUser([&] { return DeleteProvenCopy(s.copyListed, s.originalListed); });
    EXPECT_EQ(proven.verdict, RemovalVerdict::Failed);
    EXPECT_EQ(proven.error, EACCES);
    EXPECT_EQ(ReasonText(proven), "Permission denied");
    const RemovalOutcome single = AsUser([&] { return DeleteListedFile(s.copyListed); });
    EXPECT_EQ(single.verdict, RemovalVerdict::Failed);
    EXPECT_TRUE(fs::exists(s.copy));
    fs::permissions(s.targetRoot + "sub", fs::perms(0755));
}

TEST(DeletionRule, ReasonsForKeptFiles) {
    EXPECT_EQ(ReasonText({RemovalVerdict::ContentsDiffer, 0}), "contents differ");
    EXPECT_EQ(ReasonText({RemovalVerdict::Changed, 0}), "changed since the check");
    EXPECT_EQ(ReasonText({RemovalVerdict::CopyGone, 0}), "its copy is gone");
    EXPECT_TRUE((RemovalOutcome{RemovalVerdict::AlreadyGone, 0}.Removed()));
    EXPECT_TRUE((RemovalOutcome{RemovalVerdict::CopyGone, 0}.Unproven()));
    EXPECT_FALSE((RemovalOutcome{RemovalVerdict::Failed, EIO}.Unproven()));
}

}  // namespace
}  // namespace pairsift
