#include "deletion/SharingRule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "AsUser.h"
#include "ListedFiles.h"
#include "ScratchMount.h"
#include "TempDir.h"
#include "core/PrivateName.h"
#include "deletion/CopyBatch.h"
#include "deletion/DeletionRule.h"
#include "platform/ReadOnlyFile.h"
#include "platform/SharedData.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::ListedUnder;
using test::PatternBytes;
using test::ScratchMount;
using test::Slurp;
using test::TempDir;

// More than one dedupe step, and a tail that is no whole block.
constexpr std::size_t kLarge = (std::size_t{17} << 20) + 4321;

struct Stat {
    struct stat st {};
    explicit Stat(const std::string& path) { lstat(path.c_str(), &st); }
};

// Whether every extent of the file at path shares its data with another file.
bool AllShared(const std::string& path) {
    const auto file = platform::ReadOnlyFile::Open(path);
    if (!file) {
        return false;
    }
    const auto extents = platform::FileExtents(file->Descriptor());
    return extents && !extents->empty() &&
           std::ranges::all_of(*extents, [](const platform::FileExtent& e) { return e.shared; });
}

// A file system that can share data, made for the test: btrfs or XFS.
ScratchMount SharingDisk(const TempDir& dir, const std::string& type) {
    return ScratchMount::Image(type, dir / (type + ".img"), type == "xfs" ? 300 : 128, {},
                               dir / "mnt");
}

// The names in folder that are private names of ours.
std::vector<std::string> PrivateNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (ParsePrivateName(entry.path().filename().string())) {
            names.push_back(entry.path().string());
        }
    }
    return names;
}

class Batch final : public BatchProgress {
  public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

TEST(SharingRule, ACopySharesItsDataAndKeepsEverythingElse) {
    for (const std::string type : {"btrfs", "xfs"}) {
        TempDir dir;
        const ScratchMount disk = SharingDisk(dir, type);
        if (!disk.Mounted()) {
            GTEST_SKIP() << disk.Why();
        }
        const std::string bytes = PatternBytes(kLarge, 7);
        const std::string small = PatternBytes(30000, 8);
        const std::string original = dir.Write("mnt/b/a.jpg", bytes);
        const std::string copy = dir.Write("mnt/t/a.jpg", bytes);
        dir.Write("mnt/b/c.jpg", small);
        const std::string smallCopy = dir.Write("mnt/t/c.jpg", small);
        // Another owner and mode than the original's, and an old time: all are kept.
        ASSERT_EQ(chown(copy.c_str(), 1234, 5678), 0);
        ASSERT_EQ(chmod(copy.c_str(), 0604), 0);
        const timespec old[2] = {{1'000'000'000, 5}, {1'000'000'000, 5}};
        ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), old, 0), 0);
        ASSERT_FALSE(AllShared(copy)) << type;
        const Stat before(copy);

        const std::vector<BatchPair> pairs{
            {ListedUnder(dir / "mnt/t/", copy), ListedUnder(dir / "mnt/b/", original), kLarge},
            {ListedUnder(dir / "mnt/t/", smallCopy),
             ListedUnder(dir / "mnt/b/", dir / "mnt/b/c.jpg"), small.size()},
            // Listed twice: shared already at its second pair.
            {ListedUnder(dir / "mnt/t/", copy), ListedUnder(dir / "mnt/b/", original), kLarge}};
        Batch progress;
        const BatchResult result = DeleteTargetCopies(pairs, DeletionMode::Share, progress);
        ASSERT_EQ(result.outcomes.size(), 3U);
        EXPECT_EQ(result.outcomes[0]->verdict, DeletionVerdict::Shared)
            << type << ": " << ReasonText(*result.outcomes[0]);
        EXPECT_EQ(result.outcomes[1]->verdict, DeletionVerdict::Shared) << type;
        EXPECT_EQ(result.outcomes[2]->verdict, DeletionVerdict::AlreadyShared) << type;
        EXPECT_EQ(result.replaced, 3U) << type;
        EXPECT_EQ(result.reclaimedBytes, kLarge + small.size()) << type;
        EXPECT_EQ(result.failed + result.unproven, 0U) << type;

        EXPECT_TRUE(AllShared(copy)) << type;
        EXPECT_TRUE(AllShared(original)) << type;
        const Stat after(copy);
        EXPECT_EQ(after.st.st_ino, before.st.st_ino) << type;
        EXPECT_EQ(after.st.st_uid, 1234U) << type;
        EXPECT_EQ(after.st.st_gid, 5678U) << type;
        EXPECT_EQ(after.st.st_mode & 07777, 0604U) << type;
        EXPECT_EQ(after.st.st_nlink, 1U) << type;
        EXPECT_EQ(after.st.st_mtim.tv_sec, old[1].tv_sec) << type;
        EXPECT_EQ(after.st.st_mtim.tv_nsec, old[1].tv_nsec) << type;
        EXPECT_EQ(Slurp(copy), bytes) << type;
        EXPECT_EQ(Slurp(original), bytes) << type;

        // A later write to one stays its own.
        {
            std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
            f.put(static_cast<char>(bytes[0] ^ 1));
        }
        EXPECT_EQ(Slurp(original), bytes) << type;
        EXPECT_NE(Slurp(copy), bytes) << type;
    }
}

// The copy is never opened for writing: its owner shares even a read-only file,
// and a user who may not write to it is refused by the system.
TEST(SharingRule, OnlyItsOwnerOrAWriterSharesACopysData) {
    TempDir dir;
    const ScratchMount disk = SharingDisk(dir, "btrfs");
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const std::string bytes = PatternBytes(300000, 6);
    const struct {
        const char* what;
        unsigned owner;
        DeletionVerdict verdict;
    } cases[] = {
        {"read-only, its own", 65534, DeletionVerdict::Shared},
        {"read-only, another user's", 0, DeletionVerdict::Failed},
    };
    for (const std::string& folder : {dir.Path(), dir / "mnt"}) {
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);  // open to the user below
    }
    for (const auto& c : cases) {
        const std::string original = dir.Write("mnt/b/a.jpg", bytes);
        const std::string copy = dir.Write("mnt/t/a.jpg", bytes);
        ASSERT_EQ(chown(copy.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(copy.c_str(), 0444), 0);
        const std::optional<std::string> verdict = test::AsUser([&] {
            const DeletionOutcome outcome = ShareProvenCopy(ListedUnder(dir / "mnt/t/", copy),
                                                            ListedUnder(dir / "mnt/b/", original));
            // The system's refusal: EPERM or EACCES, as the kernel has it.
            const bool refused =
                c.owner == 0 && (outcome.error == EPERM || outcome.error == EACCES);
            return std::to_string(static_cast<int>(outcome.verdict)) +
                   (refused || outcome.error == 0 ? "" : " " + ReasonText(outcome));
        });
        ASSERT_TRUE(verdict.has_value()) << c.what;
        EXPECT_EQ(*verdict, std::to_string(static_cast<int>(c.verdict))) << c.what;
        EXPECT_EQ(AllShared(copy), c.verdict == DeletionVerdict::Shared) << c.what;
        EXPECT_EQ(Slurp(copy), bytes) << c.what;
        fs::remove_all(dir / "mnt/b");
        fs::remove_all(dir / "mnt/t");
    }
}

// ext4 and tmpfs cannot share data, nor can two file systems; the copy is kept
// as it was.
TEST(SharingRule, WhereDataCannotBeSharedTheCopyIsKept) {
    TempDir dir;
    const ScratchMount ext4 = ScratchMount::Ext4Image(dir / "ext4.img", 64, {}, dir / "ext4");
    const ScratchMount tmpfs = ScratchMount::Tmpfs(dir / "tmp");
    const ScratchMount btrfs = SharingDisk(dir, "btrfs");
    if (!ext4.Mounted() || !tmpfs.Mounted()) {
        GTEST_SKIP() << ext4.Why() << tmpfs.Why();
    }
    const std::string bytes = PatternBytes(100000, 3);
    const struct {
        const char* what;
        std::string base;
        std::string target;
    } cases[] = {
        {"ext4", "ext4/b/a.jpg", "ext4/t/a.jpg"},
        {"tmpfs", "tmp/b/a.jpg", "tmp/t/a.jpg"},
        {"two file systems", btrfs.Mounted() ? "mnt/b/a.jpg" : "tmp/b/z.jpg", "ext4/t/z.jpg"},
    };
    for (const auto& c : cases) {
        const std::string original = dir.Write(c.base, bytes);
        const std::string copy = dir.Write(c.target, bytes);
        const Stat before(copy);
        const DeletionOutcome outcome =
            ShareProvenCopy(ListedUnder(fs::path(copy).parent_path().string() + "/", copy),
                            ListedUnder(fs::path(original).parent_path().string() + "/", original));
        EXPECT_EQ(outcome.verdict, DeletionVerdict::CannotShare)
            << c.what << ": " << ReasonText(outcome);
        EXPECT_TRUE(outcome.Refused()) << c.what;
        EXPECT_EQ(ReasonText(outcome), "this file system cannot share data between files");
        EXPECT_EQ(Slurp(copy), bytes) << c.what;
        EXPECT_EQ(Stat(copy).st.st_ino, before.st.st_ino) << c.what;
    }
}

// btrfs keeps a small file's data inline in its own records, where no data is
// shared: the kernel then copies the bytes and says they were shared. Such a
// copy is kept, never counted as sharing or giving back its space.
TEST(SharingRule, DataKeptInlineIsNeverCalledShared) {
    TempDir dir;
    const ScratchMount disk = SharingDisk(dir, "btrfs");
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const std::string bytes = PatternBytes(1000, 4);
    const std::string original = dir.Write("mnt/b/a.jpg", bytes);
    const std::string copy = dir.Write("mnt/t/a.jpg", bytes);
    const std::vector<BatchPair> pairs{
        {ListedUnder(dir / "mnt/t/", copy), ListedUnder(dir / "mnt/b/", original), bytes.size()}};
    Batch progress;
    const BatchResult result = DeleteTargetCopies(pairs, DeletionMode::Share, progress);
    ASSERT_TRUE(result.outcomes[0].has_value());
    EXPECT_EQ(result.outcomes[0]->verdict, DeletionVerdict::InlineData)
        << ReasonText(*result.outcomes[0]);
    EXPECT_TRUE(result.outcomes[0]->Refused());
    EXPECT_EQ(result.replaced, 0U);
    EXPECT_EQ(result.reclaimedBytes, 0U);
    EXPECT_EQ(result.failed, 1U);
    EXPECT_EQ(Slurp(copy), bytes);
}

// A compressed extent is placed as a whole, whatever slice of it a file reads:
// two files that read different slices of one show the same extents, and yet
// hold different bytes. Such extents count as shared only once the bytes are
// proven equal; copies of their own are shared as any.
TEST(SharingRule, ACompressedExtentCountsAsSharedOnlyOnceTheBytesAreEqual) {
    TempDir dir;
    const ScratchMount disk = SharingDisk(dir, "btrfs");
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const std::string mnt = dir / "mnt";
    if (mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT, "compress-force=zstd") != 0) {
        GTEST_SKIP() << "cannot remount btrfs compressed: " << std::strerror(errno);
    }
    constexpr std::size_t kHalf = 64 << 10;
    const std::string halves[] = {std::string(kHalf, 'A'), std::string(kHalf, 'B')};
    const std::string whole = dir.Write("mnt/whole", halves[0] + halves[1]);
    // The copy's half of the whole, cloned, or written anew (-1) as the first.
    const auto slice = [&](const std::string& to, int half) {
        if (half < 0) {
            dir.Write(to.substr(dir.Path().size()), halves[0]);
            return true;
        }
        dir.Write(to.substr(dir.Path().size()), "");
        const int source = open(whole.c_str(), O_RDONLY);
        const int target = open(to.c_str(), O_WRONLY);
        file_clone_range range{};
        range.src_fd = source;
        range.src_offset = static_cast<std::uint64_t>(half) * kHalf;
        range.src_length = kHalf;
        const bool cloned = ioctl(target, FICLONERANGE, &range) == 0;
        close(source);
        close(target);
        return cloned;
    };
    const struct {
        const char* what;
        int half;
        DeletionVerdict verdict;
    } cases[] = {
        {"another slice", 1, DeletionVerdict::ContentsDiffer},
        {"the same slice", 0, DeletionVerdict::AlreadyShared},
        {"a copy of its own", -1, DeletionVerdict::Shared},
    };
    for (const auto& c : cases) {
        const std::string original = dir / "mnt/b/a.jpg";
        const std::string copy = dir / "mnt/t/a.jpg";
        ASSERT_TRUE(slice(original, 0)) << c.what;
        ASSERT_TRUE(slice(copy, c.half)) << c.what;
        const std::string bytes = Slurp(copy);

        const DeletionOutcome outcome = ShareProvenCopy(ListedUnder(dir / "mnt/t/", copy),
                                                        ListedUnder(dir / "mnt/b/", original));
        EXPECT_EQ(outcome.verdict, c.verdict) << c.what << ": " << ReasonText(outcome);
        EXPECT_EQ(Slurp(copy), bytes) << c.what;
        EXPECT_EQ(Slurp(original), halves[0]) << c.what;
        fs::remove_all(dir / "mnt/b");
        fs::remove_all(dir / "mnt/t");
    }
}

// A write during the compare keeps the copy as it was, in both actions: neither
// shared nor linked, its new bytes its own.
TEST(SharingRule, ACopyWrittenDuringTheCompareIsLeftAsItWas) {
    TempDir dir;
    const ScratchMount disk = SharingDisk(dir, "btrfs");
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const std::string bytes = PatternBytes(4 << 20, 5);
    for (const DeletionMode mode : {DeletionMode::Share, DeletionMode::Link}) {
        const std::string original = dir.Write("mnt/b/a.jpg", bytes);
        const std::string copy = dir.Write("mnt/t/a.jpg", bytes);
        const ino_t inode = Stat(copy).st.st_ino;
        bool written = false;
        const CompareProgress writeOnce = [&](std::uint64_t) {
            if (!written) {
                written = true;
                std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
                f.seekp(3 << 20);
                f.put(static_cast<char>(bytes[3 << 20] ^ 1));
            }
        };
        const ListedFile copyListed = ListedUnder(dir / "mnt/t/", copy);
        const ListedFile originalListed = ListedUnder(dir / "mnt/b/", original);
        const DeletionOutcome outcome = mode == DeletionMode::Share
                                            ? ShareProvenCopy(copyListed, originalListed, writeOnce)
                                            : LinkProvenCopy(copyListed, originalListed, writeOnce);
        const std::string what = mode == DeletionMode::Share ? "dedupe" : "hard link";
        EXPECT_TRUE(outcome.verdict == DeletionVerdict::Changed ||
                    outcome.verdict == DeletionVerdict::ContentsDiffer)
            << what << ": " << ReasonText(outcome);
        std::string edited = bytes;
        edited[3 << 20] ^= 1;
        EXPECT_EQ(Slurp(copy), edited) << what;
        EXPECT_EQ(Slurp(original), bytes) << what;
        EXPECT_EQ(Stat(copy).st.st_ino, inode) << what;
        EXPECT_EQ(Stat(copy).st.st_nlink, 1U) << what;
        EXPECT_FALSE(AllShared(copy)) << what;
        EXPECT_TRUE(PrivateNames(dir / "mnt/t").empty()) << what;
        fs::remove_all(dir / "mnt/b");
        fs::remove_all(dir / "mnt/t");
    }
}

// An access list that lets one more user read the file, its mode bits unchanged
// at 0644.
bool GrantReadTo(const std::string& path, std::uint32_t user) {
    struct Entry {
        std::uint16_t tag;
        std::uint16_t perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t kNone = ~0U;
    const struct {
        std::uint32_t version = 2;
        Entry entries[5];
    } acl{
        2,
        {{0x01, 6, kNone}, {0x02, 4, user}, {0x04, 4, kNone}, {0x10, 4, kNone}, {0x20, 4, kNone}}};
    return setxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) == 0;
}

// A file capability, which only root may give.
bool GrantCapability(const std::string& path) {
    vfs_cap_data cap{};
    cap.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
    cap.data[0].permitted = 1U << CAP_NET_RAW;
    return setxattr(path.c_str(), "security.capability", &cap, sizeof cap, 0) == 0;
}

// A link makes one file of the two only where one file can stand for both.
TEST(SharingRule, AHardLinkJoinsOnlyFilesAlike) {
    TempDir dir;
    const ScratchMount other = ScratchMount::Tmpfs(dir / "other");
    const std::string bytes = PatternBytes(50000, 9);
    const struct {
        const char* what;
        std::function<bool(const std::string& copy)> change;
        const char* targetFolder;
        DeletionVerdict verdict;
    } cases[] = {
        {"alike", [](const std::string&) { return true; }, "t", DeletionVerdict::Linked},
        {"another owner", [](const std::string& c) { return chown(c.c_str(), 1234, -1) == 0; }, "t",
         DeletionVerdict::NotAlike},
        {"another group", [](const std::string& c) { return chown(c.c_str(), -1, 1234) == 0; }, "t",
         DeletionVerdict::NotAlike},
        {"another mode", [](const std::string& c) { return chmod(c.c_str(), 0600) == 0; }, "t",
         DeletionVerdict::NotAlike},
        // Rights beyond the mode bits are the file's as well.
        {"another access list", [](const std::string& c) { return GrantReadTo(c, 1234); }, "t",
         DeletionVerdict::NotAlike},
        {"another capability", [](const std::string& c) { return GrantCapability(c); }, "t",
         DeletionVerdict::NotAlike},
        {"another file system", [&](const std::string&) { return other.Mounted(); }, "other",
         DeletionVerdict::OtherFileSystem},
    };
    for (const auto& c : cases) {
        const std::string original = dir.Write("b/a.jpg", bytes);
        chmod(original.c_str(), 0644);
        const std::string copy = dir.Write(std::string(c.targetFolder) + "/a.jpg", bytes);
        chmod(copy.c_str(), 0644);
        if (!c.change(copy)) {
            std::cout << "skipped " << c.what
                      << ": needs root, or a file system that keeps such attributes\n";
            continue;
        }
        const DeletionOutcome outcome =
            LinkProvenCopy(ListedUnder(dir / (std::string(c.targetFolder) + "/"), copy),
                           ListedUnder(dir / "b/", original));
        EXPECT_EQ(outcome.verdict, c.verdict) << c.what << ": " << ReasonText(outcome);
        const bool linked = c.verdict == DeletionVerdict::Linked;
        EXPECT_EQ(Stat(copy).st.st_ino == Stat(original).st.st_ino, linked) << c.what;
        EXPECT_EQ(Stat(original).st.st_nlink, linked ? 2U : 1U) << c.what;
        EXPECT_EQ(Slurp(copy), bytes) << c.what;
        EXPECT_EQ(Slurp(original), bytes) << c.what;
        EXPECT_TRUE(PrivateNames(dir / c.targetFolder).empty()) << c.what;
        if (linked) {
            // Done already: asked again, it stays so.
            EXPECT_EQ(
                LinkProvenCopy(ListedUnder(dir / "t/", copy), ListedUnder(dir / "b/", original))
                    .verdict,
                DeletionVerdict::AlreadyShared);
        }
        fs::remove_all(dir / "b");
        fs::remove(copy);
    }
}

// Whether the file's immutable flag could be set (or cleared).
bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return done;
}

// A link the system refuses once the copy is moved aside (the original seen
// through another mount of its file system, or one that may not get another
// name) puts the copy back under its name, as it was.
TEST(SharingRule, ALinkRefusedAfterTheMoveAsidePutsTheCopyBack) {
    TempDir dir;
    const std::string bytes = PatternBytes(40000, 6);
    const std::string original = dir.Write("b/a.jpg", bytes);
    const std::string copy = dir.Write("t/a.jpg", bytes);
    const ino_t inode = Stat(copy).st.st_ino;
    const ScratchMount view = ScratchMount::Bind(dir / "b", dir / "view");
    const struct {
        const char* what;
        const char* baseFolder;
        bool immutable;
        DeletionVerdict verdict;
    } cases[] = {
        {"through another mount", "view/", false, DeletionVerdict::OtherFileSystem},
        {"immutable", "b/", true, DeletionVerdict::Failed},
    };
    for (const auto& c : cases) {
        if (c.immutable ? !SetImmutable(original, true) : !view.Mounted()) {
            std::cout << "skipped " << c.what << ": "
                      << (c.immutable ? "needs root and a file system with that flag" : view.Why())
                      << "\n";
            continue;
        }
        const DeletionOutcome outcome =
            LinkProvenCopy(ListedUnder(dir / "t/", copy),
                           ListedUnder(dir / c.baseFolder, dir / c.baseFolder + "a.jpg"));
        if (c.immutable) {
            SetImmutable(original, false);
        }
        EXPECT_EQ(outcome.verdict, c.verdict) << c.what << ": " << ReasonText(outcome);
        EXPECT_EQ(Stat(copy).st.st_ino, inode) << c.what;
        EXPECT_EQ(Slurp(copy), bytes) << c.what;
        EXPECT_EQ(Stat(original).st.st_nlink, 1U) << c.what;
        EXPECT_TRUE(PrivateNames(dir / "t").empty()) << c.what;
    }
}

// Another program puts a file under the copy's name once it is moved aside: the
// link is not made over it, and both files stay, the copy under its private name.
TEST(SharingRule, ANameTakenDuringTheLinkKeepsBothFiles) {
    TempDir dir;
    const std::string bytes = PatternBytes(50000, 2);
    const std::string original = dir.Write("b/a.jpg", bytes);
    const std::string copy = dir.Write("t/a.jpg", bytes);
    SetBeforeLinkHook([&](int, const std::string&) { dir.Write("t/a.jpg", "another file"); });
    const DeletionOutcome outcome =
        LinkProvenCopy(ListedUnder(dir / "t/", copy), ListedUnder(dir / "b/", original));
    SetBeforeLinkHook({});
    EXPECT_EQ(outcome.verdict, DeletionVerdict::NameTaken) << ReasonText(outcome);
    EXPECT_EQ(Slurp(copy), "another file");
    EXPECT_EQ(Slurp(original), bytes);
    EXPECT_EQ(Stat(original).st.st_nlink, 1U);
    const std::vector<std::string> aside = PrivateNames(dir / "t");
    ASSERT_EQ(aside.size(), 1U);
    EXPECT_TRUE(fs::path(aside[0]).filename().string().starts_with(kLinkingPrefix));
    EXPECT_EQ(Slurp(aside[0]), bytes);
}

// The original is linked by the descriptor its compare read, never by its name:
// a file put under that name meanwhile is never what the copy's name then holds.
TEST(SharingRule, TheLinkIsOfTheFileCompared) {
    TempDir dir;
    const std::string bytes = PatternBytes(50000, 5);
    const std::string original = dir.Write("b/a.jpg", bytes);
    const std::string copy = dir.Write("t/a.jpg", bytes);
    SetBeforeLinkHook([&](int, const std::string&) {
        fs::rename(original, dir / "b/moved.jpg");
        dir.Write("b/a.jpg", "another file");
    });
    const DeletionOutcome outcome =
        LinkProvenCopy(ListedUnder(dir / "t/", copy), ListedUnder(dir / "b/", original));
    SetBeforeLinkHook({});
    EXPECT_EQ(outcome.verdict, DeletionVerdict::Linked) << ReasonText(outcome);
    EXPECT_EQ(Slurp(copy), bytes);
    EXPECT_EQ(Stat(copy).st.st_ino, Stat(dir / "b/moved.jpg").st.st_ino);
    EXPECT_EQ(Slurp(original), "another file");
    EXPECT_TRUE(PrivateNames(dir / "t").empty());
}

}  // namespace
}  // namespace pairsift
