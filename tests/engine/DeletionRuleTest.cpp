#include "compare/ListedFilesEqual.h"
#include "deletion/DeletionRule.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DescriptorHog.h"
#include "DescriptorLimit.h"
#include "ListedFiles.h"
#include "RemovalHook.h"
#include "ScratchDataHome.h"
#include "ScratchMount.h"
#include "TempDir.h"
#include "deletion/RacyStamps.h"
#include "deletion/VerdictTexts.h"
#include "listing/FolderWalk.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::ListedUnder;
using test::PatternBytes;
using test::Slurp;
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
        DeletionVerdict verdict;
    } cases[] = {
        {"unchanged", [](Scene&) {}, DeletionVerdict::Deleted},
        {"target rewritten with the same bytes",
         [](Scene& s) { Scene::Overwrite(s.copy, s.bytes); }, DeletionVerdict::Deleted},
        {"target already gone", [](Scene& s) { fs::remove(s.copy); }, DeletionVerdict::AlreadyGone},
        {"partner edited in the middle",
         [](Scene& s) {
             std::string edited = s.bytes;
             edited[kSize / 2] ^= 1;
             Scene::Overwrite(s.original, edited);
         },
         DeletionVerdict::ContentsDiffer},
        {"partner truncated", [](Scene& s) { fs::resize_file(s.original, kSize / 2); },
         DeletionVerdict::ContentsDiffer},
        {"partner replaced by a folder",
         [](Scene& s) {
             fs::remove(s.original);
             fs::create_directory(s.original);
         },
         DeletionVerdict::Changed},
        {"partner replaced by a link to the target",
         [](Scene& s) {
             fs::remove(s.original);
             fs::create_symlink(s.copy, s.original);
         },
         DeletionVerdict::Changed},
        {"partner replaced by a hard link to the target",
         [](Scene& s) {
             fs::remove(s.original);
             fs::create_hard_link(s.copy, s.original);
         },
         DeletionVerdict::Changed},  // not the file listed as the partner
        {"named base folder swapped for a link to an equal file",
         [](Scene& s) {
             fs::rename(s.baseRoot, s.dir / "old-base");
             s.mustStay.push_back(s.dir.Write("decoy/a.jpg", s.bytes));
             fs::create_directory_symlink(s.dir / "decoy", s.dir / "base");
         },
         DeletionVerdict::Changed},  // followed, but it is not the file listed
        {"partner gone", [](Scene& s) { fs::remove(s.original); }, DeletionVerdict::CopyGone},
        {"target renamed over by an equal file", [](Scene& s) { s.RenameOver(s.copy, s.bytes); },
         DeletionVerdict::Changed},
        {"target's folder swapped for a link",
         [](Scene& s) {
             fs::rename(s.targetRoot + "sub", s.dir / "moved");
             s.mustStay.push_back(s.dir / "moved/x.jpg");
             s.mustStay.push_back(s.dir.Write("outside/x.jpg", s.bytes));
             fs::create_directory_symlink(s.dir / "outside", s.targetRoot + "sub");
         },
         DeletionVerdict::Changed},
        {"middles differ",
         [](Scene& s) {
             std::string other = s.bytes;
             other[kSize / 2] ^= 1;
             Scene::Overwrite(s.copy, other);
         },
         DeletionVerdict::ContentsDiffer},
    };
    for (const auto& c : cases) {
        Scene s;
        c.change(s);
        const DeletionOutcome outcome = DeleteProvenCopy(s.copyListed, s.originalListed);
        EXPECT_EQ(outcome.verdict, c.verdict) << c.what;
        EXPECT_EQ(
            fs::exists(fs::symlink_status(s.copy)),
            c.verdict != DeletionVerdict::Deleted && c.verdict != DeletionVerdict::AlreadyGone)
            << c.what;
        // Nothing but the listed copy is ever touched.
        if (c.verdict != DeletionVerdict::CopyGone) {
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
    const DeletionOutcome outcome = DeleteProvenCopy(
        s.copyListed, s.originalListed, [&](std::uint64_t bytes) { seen.push_back(bytes); });
    EXPECT_EQ(outcome.verdict, DeletionVerdict::Deleted);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), big.size());

    // A file written to while it is compared proves nothing.
    Scene t;
    Scene::Overwrite(t.original, big);
    Scene::Overwrite(t.copy, big);
    bool written = false;
    const DeletionOutcome changed =
        DeleteProvenCopy(t.copyListed, t.originalListed, [&](std::uint64_t) {
            if (!written) {
                std::ofstream(t.original, std::ios::binary | std::ios::app) << "more";
                written = true;
            }
        });
    EXPECT_EQ(changed.verdict, DeletionVerdict::Changed);
    EXPECT_TRUE(fs::exists(t.copy));
}

TEST(DeletionRule, SingleFileGoesOnlyWhileItIsTheListedFile) {
    const struct {
        const char* what;
        std::function<void(Scene&)> change;
        DeletionVerdict verdict;
    } cases[] = {
        {"unchanged", [](Scene&) {}, DeletionVerdict::Deleted},
        {"gone", [](Scene& s) { fs::remove(s.copy); }, DeletionVerdict::AlreadyGone},
        {"renamed over", [](Scene& s) { s.RenameOver(s.copy, "other"); }, DeletionVerdict::Changed},
        {"replaced by a link",
         [](Scene& s) {
             fs::remove(s.copy);
             fs::create_symlink(s.original, s.copy);
         },
         DeletionVerdict::Changed},
        {"folder swapped for a link",
         [](Scene& s) {
             fs::rename(s.targetRoot + "sub", s.dir / "moved");
             s.mustStay.push_back(s.dir / "moved/x.jpg");
             fs::create_directory_symlink(s.dir / "moved", s.targetRoot + "sub");
         },
         DeletionVerdict::ThroughLink},  // the file listed, but never deleted through a link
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
DeletionOutcome AsUser(const std::function<DeletionOutcome()>& f) {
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
        DeletionOutcome outcome{DeletionVerdict::Failed, -1};
        if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
            outcome = f();
        }
        const ssize_t written = write(fds[1], &outcome, sizeof outcome);
        _exit(written == sizeof outcome ? 0 : 1);
    }
    close(fds[1]);
    DeletionOutcome outcome{DeletionVerdict::Deleted, -2};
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
    const DeletionOutcome proven =
        AsUser([&] { return DeleteProvenCopy(s.copyListed, s.originalListed); });
    EXPECT_EQ(proven.verdict, DeletionVerdict::Failed);
    EXPECT_EQ(proven.error, EACCES);
    EXPECT_FALSE(proven.aboutCopy);
    EXPECT_EQ(ReasonText(proven, "BASE"), "Permission denied");
    const DeletionOutcome single = AsUser([&] { return DeleteListedFile(s.copyListed); });
    EXPECT_EQ(single.verdict, DeletionVerdict::Failed);
    EXPECT_TRUE(fs::exists(s.copy));
    fs::permissions(s.targetRoot + "sub", fs::perms(0755));

    // An unreadable original is named as the file the error is about.
    fs::permissions(s.original, fs::perms(0));
    const DeletionOutcome base =
        AsUser([&] { return DeleteProvenCopy(s.copyListed, s.originalListed); });
    EXPECT_EQ(base.verdict, DeletionVerdict::Failed);
    EXPECT_TRUE(base.aboutCopy);
    EXPECT_EQ(ReasonText(base, "BASE"), "cannot read its copy BASE: Permission denied");
    EXPECT_TRUE(fs::exists(s.copy));
}

// Another process that only swaps names (as sync clients do) must never make the
// deletion remove a file that was not compared. Each round tries a fresh copy
// while the names swap at random moments; between rounds the swapping waits
// while the test takes stock.
TEST(DeletionRule, ANameSwapNeverRemovesAFileThatWasNotCompared) {
    Scene s;
    const std::string precious = PatternBytes(kSize, 77);
    const std::string outside = s.dir.Write("outside/precious.jpg", precious);
    std::atomic<bool> stop{false};
    std::mutex stock;
    std::thread swapper([&] {
        std::mt19937 random(7);
        while (!stop) {
            {
                const std::lock_guard hold(stock);
                renameat2(AT_FDCWD, s.copy.c_str(), AT_FDCWD, outside.c_str(), RENAME_EXCHANGE);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
        }
    });
    for (int round = 0; round < 400; ++round) {
        (void)DeleteProvenCopy(s.copyListed, s.originalListed);
        const std::lock_guard hold(stock);
        // The file never compared is still at one of the two names.
        const bool atOutside = Slurp(outside) == precious;
        ASSERT_TRUE(atOutside || Slurp(s.copy) == precious) << "round " << round;
        if (!atOutside) {
            ASSERT_EQ(renameat2(AT_FDCWD, s.copy.c_str(), AT_FDCWD, outside.c_str(),
                                fs::exists(outside) ? RENAME_EXCHANGE : RENAME_NOREPLACE),
                      0);
        }
        if (!fs::exists(s.copy)) {
            s.dir.Write("target/sub/x.jpg", s.bytes);
            s.copyListed = ListedUnder(s.targetRoot, s.copy);
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(Slurp(s.original), s.bytes);
}

// A program that watches the folder can put a file of its own under the private
// name between the last look and the removal, and no system removes a name by
// descriptor: that file goes instead. It must be named, and the compared file
// kept, for the batch and for a single file alike.
TEST(DeletionRule, AFileSwappedUnderThePrivateNameIsNamedWhenRemoved) {
    for (const bool single : {false, true}) {
        Scene s;
        const std::string outside = s.dir.Write("outside/precious.jpg", PatternBytes(kSize, 77));
        std::string aside;
        const test::RemovalHook hook([&](int folder, const std::string& name) {
            aside = name;
            ASSERT_EQ(renameat2(folder, name.c_str(), AT_FDCWD, outside.c_str(), RENAME_EXCHANGE),
                      0);
        });
        std::string removed;
        const DeletionOutcome outcome =
            single ? DeleteListedFile(s.copyListed, DeletionMode::Delete, &removed)
                   : DeleteProvenCopy(s.copyListed, s.originalListed, {}, DeletionMode::Delete, {},
                                      nullptr, &removed);
        EXPECT_EQ(outcome.verdict, DeletionVerdict::OtherRemoved) << single;
        EXPECT_FALSE(outcome.Gone());
        EXPECT_FALSE(outcome.Unproven());
        EXPECT_EQ(ReasonText(outcome),
                  "another program put a file in its place, which was removed instead");
        // The private name keeps the file's own, and is the path named.
        EXPECT_TRUE(aside.starts_with(".pairsift-deleting-") && aside.ends_with("-x.jpg")) << aside;
        EXPECT_EQ(removed, s.targetRoot + "sub/" + aside);
        EXPECT_FALSE(fs::exists(removed));
        // The file that was compared is where the other program put it.
        EXPECT_EQ(Slurp(outside), s.bytes) << single;
        EXPECT_EQ(Slurp(s.original), s.bytes);
    }
    // Without a swap nothing is named.
    Scene s;
    std::string removed;
    EXPECT_EQ(DeleteProvenCopy(s.copyListed, s.originalListed, {}, DeletionMode::Delete, {},
                               nullptr, &removed)
                  .verdict,
              DeletionVerdict::Deleted);
    EXPECT_TRUE(removed.empty());
}

// A check that meets the private name of a deletion under way puts the file back
// under its own name; the deletion must then keep it and say so, never count it
// as deleted.
TEST(DeletionRule, ACheckThatPutsBackTheFileInHandLosesNothing) {
    Scene s;
    const test::RemovalHook hook([&](int, const std::string&) {
        FileListing listing;
        ListFilesRecursive(listing, s.targetRoot);
        ASSERT_EQ(listing.size(), 1U);
        EXPECT_EQ(listing[0].path, s.copy);
    });
    const DeletionOutcome outcome = DeleteProvenCopy(s.copyListed, s.originalListed);
    EXPECT_EQ(outcome.verdict, DeletionVerdict::Changed) << ReasonText(outcome);
    EXPECT_EQ(Slurp(s.copy), s.bytes);
    EXPECT_EQ(Slurp(s.original), s.bytes);
}

// One file seen through two mounts has two identities; deleting it through one
// takes it from the other. With metadata-only copy-up the overlay even shows
// metadata of its own (a change time, a new modification time, another inode
// number where the lower file has two names) while its data stays in the lower
// file.
TEST(DeletionRule, OneFileSeenThroughTwoMountsIsNeverItsOwnCopy) {
    enum class Touch { None, Mode, Time };
    const struct {
        const char* what;
        std::string options;
        Touch touch;
        bool secondName;     // the lower file has another name beside
        bool lowerOnLayers;  // every layer on one file system
    } cases[] = {
        {"a plain overlay", "", Touch::None, false, false},
        {"metadata copied up alone", "metacopy=on", Touch::Mode, false, false},
        {"metadata copied up with a new time", "metacopy=on,redirect_dir=on", Touch::Time, false,
         false},
        {"with the overlay's own inode numbers", "metacopy=on,redirect_dir=on,xino=on", Touch::Time,
         false, false},
        {"of a lower file with two names", "metacopy=on,redirect_dir=on", Touch::Time, true, false},
        {"with all layers on one file system", "metacopy=on,redirect_dir=on", Touch::Time, false,
         true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const test::ScratchMount layers = test::ScratchMount::Tmpfs(dir / "layers");
        if (!layers.Mounted()) {
            GTEST_SKIP() << layers.Why();
        }
        const std::string bytes = PatternBytes(kSize);
        const std::string lowerRoot = c.lowerOnLayers ? dir / "layers/lower/" : dir / "lower/";
        const std::string lower = lowerRoot + "a.jpg";
        dir.Write(lower.substr(dir.Path().size()), bytes);
        if (c.secondName) {
            fs::create_hard_link(lower, lowerRoot + "b.jpg");
        }
        fs::create_directories(dir / "layers/upper");
        fs::create_directories(dir / "layers/work");
        const test::ScratchMount overlay = test::ScratchMount::Overlay(
            lowerRoot, dir / "layers/upper", dir / "layers/work", dir / "merged", c.options);
        if (!overlay.Mounted()) {
            std::cout << "[ SKIPPED  ] " << c.what << ": " << overlay.Why() << "\n";
            continue;
        }
        const std::string merged = dir / "merged/a.jpg";
        if (c.touch == Touch::Mode) {
            fs::permissions(merged, fs::perms(0600));
        } else if (c.touch == Touch::Time) {
            ASSERT_EQ(utimensat(AT_FDCWD, merged.c_str(), nullptr, 0), 0) << c.what;
        }
        for (const DeletionMode mode : {DeletionMode::Delete, DeletionMode::Trash}) {
            const test::ScratchDataHome home(dir / "data");
            // The lower layer's file as the copy, the overlay's view of it as the base.
            const DeletionOutcome outcome = DeleteProvenCopy(
                ListedUnder(lowerRoot, lower), ListedUnder(dir / "merged/", merged), {}, mode);
            EXPECT_EQ(outcome.verdict, DeletionVerdict::SameFile) << c.what;
            EXPECT_EQ(ReasonText(outcome), "the same file as its copy");
            EXPECT_EQ(Slurp(lower), bytes) << c.what;
            EXPECT_EQ(Slurp(merged), bytes) << c.what;
        }
    }
}

// Through an overlay the held file may go on counting the lower file's names once
// its own is gone: that is no sign of another program's doing.
TEST(DeletionRule, ACopyDeletedThroughAnOverlayIsDeleted) {
    TempDir dir;
    const test::ScratchMount layers = test::ScratchMount::Tmpfs(dir / "layers");
    if (!layers.Mounted()) {
        GTEST_SKIP() << layers.Why();
    }
    const std::string bytes = PatternBytes(kSize);
    const std::string base = dir.Write("base/a.jpg", bytes);
    dir.Write("lower/x.jpg", bytes);
    fs::create_directories(dir / "layers/upper");
    fs::create_directories(dir / "layers/work");
    const test::ScratchMount overlay = test::ScratchMount::Overlay(
        dir / "lower", dir / "layers/upper", dir / "layers/work", dir / "merged");
    if (!overlay.Mounted()) {
        GTEST_SKIP() << overlay.Why();
    }
    const std::string copy = dir / "merged/x.jpg";
    const DeletionOutcome outcome =
        DeleteProvenCopy(ListedUnder(dir / "merged/", copy), ListedUnder(dir / "base/", base));
    EXPECT_EQ(outcome.verdict, DeletionVerdict::Deleted) << ReasonText(outcome);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(Slurp(base), bytes);
}

// An overlay file may take its data from a file of a layer below that neither its
// inode number nor a second name ties to it: a file in a layer that holds data
// alone, found by the path its metadata names; or a lower file that had two names
// when its metadata was copied up and has lost the other since.
TEST(DeletionRule, AFileInALayerBelowAnOverlayIsNeverTheCopyOfItsView) {
    const struct {
        const char* what;
        bool dataOnly;
    } cases[] = {
        {"in a layer of data alone", true},
        {"a lower file whose other name went after the copy-up", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const test::ScratchMount layers = test::ScratchMount::Tmpfs(dir / "layers");
        if (!layers.Mounted()) {
            GTEST_SKIP() << layers.Why();
        }
        const std::string bytes = PatternBytes(kSize);
        fs::create_directories(dir / "layers/upper");
        fs::create_directories(dir / "layers/work");
        std::string lowers = dir / "lower";
        std::string data = dir / "lower/a.jpg";
        std::string seen = dir / "merged/a.jpg";
        // Blanks, commas and colons are escaped in the mount's options.
        const std::string dataFolder = "data, a:b";
        if (c.dataOnly) {
            data = dir.Write(dataFolder + "/ab/cdef.jpg", bytes);
            const std::string meta = dir.Write("lower/photo.jpg", "");
            fs::resize_file(meta, kSize);
            const std::string redirect = "/ab/cdef.jpg";
            if (setxattr(meta.c_str(), "trusted.overlay.metacopy", "", 0, 0) != 0 ||
                setxattr(meta.c_str(), "trusted.overlay.redirect", redirect.data(), redirect.size(),
                         0) != 0) {
                std::cout << "[ SKIPPED  ] " << c.what << ": cannot set trusted attributes\n";
                continue;
            }
            lowers += "::" + dir / "data\\, a\\:b";
            seen = dir / "merged/photo.jpg";
        } else {
            dir.Write("lower/a.jpg", bytes);
            fs::create_hard_link(data, dir / "lower/b.jpg");
        }
        const test::ScratchMount overlay =
            test::ScratchMount::Overlay(lowers, dir / "layers/upper", dir / "layers/work",
                                        dir / "merged", "metacopy=on,redirect_dir=on");
        if (!overlay.Mounted()) {
            std::cout << "[ SKIPPED  ] " << c.what << ": " << overlay.Why() << "\n";
            continue;
        }
        if (!c.dataOnly) {
            fs::permissions(seen, fs::perms(0600));
            fs::remove(dir / "lower/b.jpg");
        }
        ASSERT_TRUE(Slurp(seen) == bytes) << c.what;
        const std::string dataRoot = c.dataOnly ? dir / (dataFolder + "/") : dir / "lower/";
        for (const DeletionMode mode : {DeletionMode::Delete, DeletionMode::Trash}) {
            const test::ScratchDataHome home(dir / "home");
            const DeletionOutcome outcome = DeleteProvenCopy(
                ListedUnder(dataRoot, data), ListedUnder(dir / "merged/", seen), {}, mode);
            EXPECT_EQ(outcome.verdict, DeletionVerdict::SameFile) << c.what;
            EXPECT_TRUE(Slurp(data) == bytes) << c.what;
        }
    }
}

// A timestamp ahead of the clock can never be shown to be past: such a file is
// kept at once, saying why, without a wait.
TEST(DeletionRule, StampsAheadOfTheClockKeepTheFileAtOnce) {
    for (const char* date : {"2100-01-01", "2300-01-01"}) {
        Scene s;
        const std::string touch = std::string("touch -d ") + date + " '" + s.copy + "'";
        ASSERT_EQ(std::system(touch.c_str()), 0);
        // A wait for the stamp to pass would answer the window meanwhile, telling
        // of the whole file again and again.
        int wholeFileTold = 0;
        const DeletionOutcome outcome = DeleteProvenCopy(
            s.copyListed, s.originalListed,
            [&](std::uint64_t done) { wholeFileTold += done == s.bytes.size() ? 1 : 0; });
        EXPECT_EQ(outcome.verdict, DeletionVerdict::TooRecent) << date;
        EXPECT_EQ(ReasonText(outcome), "changed too recently to be proven");
        EXPECT_LE(wholeFileTold, 1) << date << ": it waited";
        EXPECT_TRUE(fs::exists(s.copy)) << date;
    }
}

TEST(DeletionRule, AMirrorOfOneFileIsNeverItsOwnCopy) {
    if (std::system("command -v bindfs >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "bindfs is not installed";
    }
    TempDir dir;
    const std::string bytes = PatternBytes(kSize);
    const std::string real = dir.Write("real/a.jpg", bytes);
    fs::create_directories(dir / "mirror");
    const std::string mount = "bindfs --no-allow-other " + dir / "real" + " " + dir / "mirror";
    if (std::system((mount + " >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "bindfs cannot mount here";
    }
    const std::string mirrored = dir / "mirror/a.jpg";
    for (const bool mirrorIsCopy : {false, true}) {
        const ListedFile onDisk = ListedUnder(dir / "real/", real);
        const ListedFile seen = ListedUnder(dir / "mirror/", mirrored);
        const DeletionOutcome outcome =
            mirrorIsCopy ? DeleteProvenCopy(seen, onDisk) : DeleteProvenCopy(onDisk, seen);
        EXPECT_NE(outcome.verdict, DeletionVerdict::Deleted) << mirrorIsCopy;
        EXPECT_EQ(Slurp(real), bytes) << mirrorIsCopy;
    }
    EXPECT_EQ(std::system(("fusermount3 -u " + dir / "mirror" + " 2>/dev/null || fusermount -u " +
                           dir / "mirror")
                              .c_str()),
              0);
}

// On a file system that keeps whole seconds, a write in the same second as the
// file's last change leaves size and timestamps as they were.
TEST(DeletionRule, AWriteHiddenByACoarseClockIsNeverMissed) {
    TempDir dir;
    const test::ScratchMount disk =
        test::ScratchMount::Ext4Image(dir / "disk.img", 64, {"-I", "128"}, dir / "mnt");
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const std::string bytes = PatternBytes(4 << 20, 5);
    const struct {
        const char* what;
        bool writeDuringCompare;
    } cases[] = {
        {"the original rewritten during the compare", true},
        {"nothing written", false},
    };
    for (const auto& c : cases) {
        const std::string original = dir.Write("mnt/base/a.jpg", bytes);
        const std::string copy = dir.Write("mnt/t/a.jpg", bytes);
        const ListedFile originalListed = ListedUnder(dir / "mnt/base/", original);
        bool written = false;
        // Once the first block was compared, the original's first byte changes.
        const DeletionOutcome outcome =
            DeleteProvenCopy(ListedUnder(dir / "mnt/t/", copy), originalListed, [&](std::uint64_t) {
                if (c.writeDuringCompare && !written) {
                    written = true;
                    std::fstream f(original, std::ios::in | std::ios::out | std::ios::binary);
                    f.put(static_cast<char>(bytes[0] ^ 1));
                }
            });
        // Kept as different, or as changed where the write fell in a new second.
        EXPECT_EQ(outcome.Gone(), !c.writeDuringCompare) << c.what << ": " << ReasonText(outcome);
        EXPECT_EQ(fs::exists(copy), c.writeDuringCompare) << c.what;
        fs::remove_all(dir / "mnt/base");
        fs::remove_all(dir / "mnt/t");
    }
}

TEST(DeletionRule, StampsAreTrustedOnlyOnceTheirTickHasPassed) {
    constexpr std::int64_t s = 1'000'000'000;
    const auto status = [](std::int64_t modified, std::int64_t changed) {
        platform::FileStatus st;
        st.modifiedNs = modified;
        st.changedNs = changed;
        return st;
    };
    const struct {
        const char* what;
        platform::FileStatus status;
        std::int64_t start;
        std::int64_t bound;
        bool racy;
    } cases[] = {
        {"whole seconds: two-second ticks", status(100 * s, 100 * s), 101 * s + 5, 2 * s, true},
        {"whole seconds, tick passed", status(100 * s, 100 * s), 102 * s, 2 * s, false},
        {"ten milliseconds", status(100 * s + 120'000'000, 100 * s), 100 * s + 150'000'000,
         100'000'000, true},
        {"ten milliseconds, tick passed", status(100 * s + 120'000'000, 100 * s),
         100 * s + 200'000'000, 100'000'000, false},
        {"nanoseconds", status(100 * s + 123'456'789, 100 * s + 123'456'781), 100 * s + 123'456'790,
         10, false},
        {"nanoseconds, same tick", status(100 * s + 123'456'789, 100 * s + 123'456'781),
         100 * s + 123'456'785, 10, true},
        {"a stamp ahead of the clock", status(200 * s + 1, 100 * s + 1), 150 * s, 10, true},
        {"before 1970", status(-3 * s + 500'000'000, -3 * s + 500'000'000), 10 * s, s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StampResolutionBound(c.status), c.bound) << c.what;
        EXPECT_EQ(StampsRacy(c.status, c.start), c.racy) << c.what;
    }
}

// A whole-content check met while every descriptor is taken waits for some to
// come back, rather than calling two equal files different.
TEST(DeletionRule, EqualFilesStayEqualWhileDescriptorsRunOut) {
    TempDir dir;
    const std::string bytes = PatternBytes(20000);
    const std::string root = dir.Path();
    const ListedFile a = ListedUnder(root, dir.Write("a.jpg", bytes));
    const ListedFile b = ListedUnder(root, dir.Write("b.jpg", bytes));
    const test::DescriptorLimit limit(256);
    ASSERT_TRUE(limit.Set());
    test::DescriptorHog hog;
    hog.TakeAll();
    EXPECT_TRUE(ListedFilesEqual(a, b));
}

// Out of descriptors at any step, a proven copy is kept with the system's error,
// never with a reason that blames the files (such as being one file).
TEST(DeletionRule, RunningOutOfDescriptorsKeepsTheCopyWithTheSystemsError) {
    TempDir dir;
    const std::string bytes = PatternBytes(20000);
    const std::string root = dir.Path();
    const ListedFile original = ListedUnder(root, dir.Write("a.jpg", bytes));
    const ListedFile copy = ListedUnder(root, dir.Write("b.jpg", bytes));
    bool deleted = false;
    for (int spare = 0; spare < 24 && !deleted; ++spare) {
        DeletionOutcome outcome;
        {
            // The lowest free descriptor, and spare more above it.
            const int lowest = dup(0);
            close(lowest);
            const test::DescriptorLimit limit(static_cast<rlim_t>(lowest + spare));
            ASSERT_TRUE(limit.Set());
            outcome = DeleteProvenCopy(copy, original);
        }
        deleted = outcome.verdict == DeletionVerdict::Deleted;
        if (!deleted) {
            EXPECT_EQ(outcome.verdict, DeletionVerdict::Failed) << spare << " spare";
            EXPECT_EQ(outcome.error, EMFILE) << spare << " spare";
            EXPECT_EQ(Slurp(copy.path), bytes) << spare << " spare";
        }
        EXPECT_EQ(Slurp(original.path), bytes) << spare << " spare";
    }
    EXPECT_TRUE(deleted);
}

TEST(DeletionRule, ReasonsForKeptFiles) {
    EXPECT_EQ(ReasonText({DeletionVerdict::ContentsDiffer, 0}), "contents differ");
    EXPECT_EQ(ReasonText({DeletionVerdict::Changed, 0}), "changed since the check");
    EXPECT_EQ(ReasonText({DeletionVerdict::CopyGone, 0}), "its copy is gone");
    EXPECT_EQ(ReasonText({DeletionVerdict::ThroughLink, 0}), "reached through a link");
    EXPECT_EQ(ReasonText({DeletionVerdict::Failed, ENOSPC}), "No space left on device");
    EXPECT_EQ(ReasonText({DeletionVerdict::Failed, EXDEV}),
              "no Trash can be used on its file system");
    EXPECT_TRUE((DeletionOutcome{DeletionVerdict::AlreadyGone, 0}.Gone()));
    EXPECT_TRUE((DeletionOutcome{DeletionVerdict::CopyGone, 0}.Unproven()));
    EXPECT_FALSE((DeletionOutcome{DeletionVerdict::Failed, EIO}.Unproven()));
}

// Each verdict has one row for its ordinary outcome, and only the system's
// failures have rows for special cases; the patterns are filled without reading
// the path or the error as a pattern.
TEST(DeletionRule, EveryVerdictHasItsReason) {
    for (int v = 0; v <= static_cast<int>(DeletionVerdict::InlineData); ++v) {
        const auto verdict = static_cast<DeletionVerdict>(v);
        const auto rows = std::ranges::count_if(kVerdictTexts, [&](const VerdictText& text) {
            return text.verdict == verdict && text.when == ReasonCase::Any;
        });
        EXPECT_EQ(rows, 1) << "verdict " << v;
        const DeletionOutcome outcome{verdict, 0};
        EXPECT_FALSE(ReasonText(outcome).empty()) << "verdict " << v;
        for (const VerdictText& text : kVerdictTexts) {
            if (text.verdict == verdict) {
                EXPECT_EQ(text.meaning.empty(), outcome.Gone() || outcome.Replaced())
                    << text.reason;
            }
        }
    }
    for (const VerdictText& text : kVerdictTexts) {
        EXPECT_TRUE(text.when == ReasonCase::Any || text.verdict == DeletionVerdict::Failed)
            << text.reason;
    }
    EXPECT_EQ(ReasonText({DeletionVerdict::TooRecent, 0}), "changed too recently to be proven");
    EXPECT_EQ(ReasonText({DeletionVerdict::Stopped, 0}), "stopped before it was proven");
    EXPECT_EQ(ReasonText({DeletionVerdict::OtherRemoved, 0}),
              "another program put a file in its place, which was removed instead");
    EXPECT_EQ(ReasonText({DeletionVerdict::Failed, EACCES, true}),
              "cannot read its copy: Permission denied");
    EXPECT_EQ(ReasonText({DeletionVerdict::Failed, EIO, true}, "/m/ERROR BASE"),
              "cannot read its copy /m/ERROR BASE: Input/output error");
    EXPECT_EQ(ReasonText({DeletionVerdict::Failed, 0}), "could not be deleted");
}

}  // namespace
}  // namespace pairsift
