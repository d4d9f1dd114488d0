#include "listing/FolderWalk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "AsUser.h"
#include "DeepChain.h"
#include "DescriptorHog.h"
#include "DescriptorLimit.h"
#include "HangGuard.h"
#include "ScratchMount.h"
#include "SlowShare.h"
#include "TempDir.h"
#include "core/ReaderThresholds.h"
#include "listing/FolderNode.h"
#include "listing/FolderQueue.h"
#include "listing/LookLane.h"
#include "platform/Platform.h"
#include "platform/UniqueFd.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using platform::UniqueFd;
using test::DescriptorLimit;
using test::Slurp;
using test::TempDir;

using Listing = std::vector<std::pair<std::string, std::uint64_t>>;

WalkOptions Following() {
    WalkOptions options;
    options.followLinks = true;
    return options;
}

WalkOptions AtMostOpen(std::size_t folders) {
    WalkOptions options;
    options.maxOpenFolders = folders;
    return options;
}

Listing Walk(const std::string& folder, const WalkOptions& options = {}) {
    FileListing list;
    ListFilesRecursive(list, folder, {}, options);
    Listing out;
    for (const ListedEntry& entry : list) {
        out.emplace_back(entry.path, entry.size);
    }
    return out;
}

TEST(FolderWalk, DepthFirstInByteOrderWithSizes) {
    TempDir dir;
    dir.Write("b.txt", "bb");
    dir.Write("a/z.jpg", "zzz");
    dir.Write("a/deeper/y.jpg", "y");
    dir.Write(".hidden", "h");
    dir.Write("C.txt", "");  // upper case sorts before lower case by byte
    dir.MakeDir("empty");
    dir.Write("only-subfolders/inner/f", "ffff");
    const std::string root = dir.Path();
    const std::vector<std::pair<std::string, std::uint64_t>> expected{
        {root + ".hidden", 1}, {root + "C.txt", 0}, {root + "a/deeper/y.jpg", 1},
        {root + "a/z.jpg", 3}, {root + "b.txt", 2}, {root + "only-subfolders/inner/f", 4},
    };
    EXPECT_EQ(Walk(root), expected);
    EXPECT_TRUE(Walk(root + "empty/").empty());
}

TEST(FolderWalk, MissingFolderAddsNothing) {
    TempDir dir;
    EXPECT_TRUE(Walk(dir / "missing/").empty());
    const std::string file = dir.Write("file", "x");
    EXPECT_TRUE(Walk(file + "/").empty());
}

TEST(FolderWalk, AFolderRemovedWhileOpenReadsAsEmpty) {
    TempDir dir;
    std::filesystem::create_directory(dir / "gone");
    const auto folder = platform::OpenFolder(dir / "gone");
    ASSERT_TRUE(folder) << folder.error();
    std::filesystem::remove(dir / "gone");
    std::vector<platform::DirectoryEntry> entries;
    EXPECT_EQ(platform::ReadDirectory(folder->Get(), false, entries, {}).error(), 0);
    EXPECT_TRUE(entries.empty());
}

TEST(FolderWalk, LinksAreFollowedOnlyWhenAsked) {
    TempDir dir;
    dir.Write("real/f.jpg", "data");
    dir.Write("outside/o.jpg", "o");
    ASSERT_EQ(symlink("f.jpg", (dir / "real/link.jpg").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir / "real/dangling.jpg").c_str()), 0);
    ASSERT_EQ(symlink("..", (dir / "real/loop").c_str()), 0);  // back up to the root
    ASSERT_EQ(symlink("../outside", (dir / "real/away").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "real/fifo.jpg").c_str(), 0600), 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock = dir / "real/s.jpg";
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    sock.copy(addr.sun_path, sock.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const std::string real = dir / "real/";
    EXPECT_EQ(Walk(real), (Listing{{real + "f.jpg", 4}}));
    EXPECT_EQ(Walk(real, Following()), (Listing{
                                           {real + "away/o.jpg", 1},
                                           {real + "f.jpg", 4},
                                           {real + "link.jpg", 4},
                                       }));
    close(fd);

    // The named folder itself may be a link.
    ASSERT_EQ(symlink("real", (dir / "named").c_str()), 0);
    EXPECT_EQ(Walk(dir / "named/"), (Listing{{dir / "named/f.jpg", 4}}));
}

// Followed, a folder that a link leads to is listed where no link leads to it,
// wherever the link's name sorts; what only a link leads to is listed through it,
// and each entry says whether a link led to it.
TEST(FolderWalk, AFolderIsListedWhereNoLinkLeadsToIt) {
    for (const std::string link : {"0-link", "z-link"}) {
        TempDir dir;
        dir.Write("t/m/a.jpg", "a");
        dir.Write("outside/o.jpg", "o");
        ASSERT_EQ(symlink("m", (dir / ("t/" + link)).c_str()), 0);
        ASSERT_EQ(symlink("m/a.jpg", (dir / ("t/" + link + ".jpg")).c_str()), 0);
        ASSERT_EQ(symlink("../outside", (dir / "t/away").c_str()), 0);
        for (const unsigned readers : {1U, 4U}) {
            WalkOptions options = Following();
            options.ioThreads = readers;
            FileListing list;
            ListFilesRecursive(list, dir / "t/", {}, options);
            std::vector<std::pair<std::string, bool>> listed;
            for (const ListedEntry& entry : list) {
                listed.emplace_back(entry.path.substr(dir.Path().size()), entry.throughLink);
            }
            std::vector<std::pair<std::string, bool>> expected{
                {"t/away/o.jpg", true}, {"t/m/a.jpg", false}, {"t/" + link + ".jpg", true}};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(listed, expected) << link << ", " << readers << " readers";
        }
        // Not followed, nothing is a link's.
        FileListing plain;
        ListFilesRecursive(plain, dir / "t/");
        ASSERT_EQ(plain.size(), 1U);
        EXPECT_FALSE(plain[0].throughLink);
    }
}

TEST(FolderWalk, AFolderSwappedForALinkDuringTheWalkIsNotEntered) {
    TempDir dir;
    dir.Write("root/a.jpg", "a");
    dir.Write("root/sub/inner.jpg", "i");
    dir.Write("elsewhere/secret.jpg", "s");
    const std::string root = dir / "root/";
    FileListing list;
    // Called after the named folder was read, before "sub" is opened: swap it.
    int ticks = 0;
    const std::function<void()> swap = [&] {
        if (++ticks == 1) {
            std::filesystem::rename(root + "sub", dir / "moved");
            ASSERT_EQ(symlink("../elsewhere", (root + "sub").c_str()), 0);
        }
    };
    ListFilesRecursive(list, root, swap);
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].path, root + "a.jpg");
}

TEST(FolderWalk, AnyReadersAndFewFoldersOpenGiveTheSameListing) {
    TempDir dir;
    for (const char* f : {"a/b/c/1.jpg", "a/b/c/d/2.jpg", "a/b/3.jpg", "a/e/f/4.jpg", "a/5.jpg",
                          "g/h/i/j/6.jpg", "7.jpg"}) {
        dir.Write(f, f);
    }
    for (int i = 0; i < 300; ++i) {
        dir.Write("wide/" + std::to_string(i % 17) + "/" + std::to_string(i) + ".jpg", "w");
    }
    ASSERT_EQ(symlink("../a", (dir / "g/h/up").c_str()), 0);  // met before: skipped
    ASSERT_EQ(symlink("../g", (dir / "a/zz").c_str()), 0);    // g is listed as g
    ASSERT_EQ(symlink("../../7.jpg", (dir / "a/b/7.jpg").c_str()), 0);
    const Listing all = Walk(dir.Path());
    ASSERT_EQ(all.size(), 307U);
    const Listing followed = Walk(dir.Path(), Following());
    ASSERT_EQ(followed.size(), 308U);
    ASSERT_NE(followed, all);
    for (const unsigned readers : {1U, 2U, 8U}) {
        for (const std::size_t open : {1U, 2U, 3U, 64U}) {
            WalkOptions options = AtMostOpen(open);
            options.ioThreads = readers;
            EXPECT_EQ(Walk(dir.Path(), options), all) << readers << " readers, " << open;
            options.followLinks = true;
            EXPECT_EQ(Walk(dir.Path(), options), followed) << readers << " readers, " << open;
        }
    }
}

// The listing takes each folder, and lets it go, while readers may still be
// reading below the folders after it. A folder a bind mount shows a second time
// is listed once, under its first name, and the listing passes its second by
// while readers are still reading below it: they must find it, and the folders
// above it, there.
TEST(FolderWalk, AFolderABindMountShowsTwiceIsListedOnceWhateverTheReaders) {
    TempDir dir;
    for (int i = 0; i < 40; ++i) {
        for (int k = 0; k < 4; ++k) {
            dir.Write("tree/w/x/a/" + std::to_string(i) + "/" + std::to_string(k) + "/f.jpg", "x");
        }
    }
    dir.Write("tree/z/f.jpg", "z");
    dir.MakeDir("tree/w/x/b");
    const auto bind = test::ScratchMount::Bind(dir / "tree/w/x/a", dir / "tree/w/x/b");
    if (!bind.Mounted()) {
        GTEST_SKIP() << bind.Why();
    }
    const Listing once = Walk(dir / "tree/");
    ASSERT_EQ(once.size(), 161U);
    EXPECT_EQ(once.front().first, dir / "tree/w/x/a/0/0/f.jpg");
    EXPECT_EQ(once.back().first, dir / "tree/z/f.jpg");
    for (int round = 0; round < 10; ++round) {
        WalkOptions options;
        options.ioThreads = 8;
        ASSERT_EQ(Walk(dir / "tree/", options), once) << "round " << round;
    }
}

TEST(FolderWalk, AChainDeeperThanAnyPathWithFewDescriptors) {
    TempDir dir;
    // Deeper than any path the system takes, and more folders than descriptors.
    const test::DeepChain chain(dir.Path(), std::string(15, 'd'), 400, "leaf.jpg", "xyz");
    ASSERT_GT(chain.FilePath().size(), 6000U);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 128;  // far below the depth
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const Listing listed = Walk(dir.Path());
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(listed, (Listing{{chain.FilePath(), 3}}));
}

// A comb: each level holds the next level ("n") and a side folder ("s") with one
// file, so a depth-first walk holds every level until its side folder is read.
void MakeComb(const TempDir& dir, int levels) {
    std::string path;
    for (int i = 0; i < levels; ++i) {
        dir.Write(path + "s/" + std::to_string(i) + ".jpg", "x");
        path += "n/";
    }
}

TEST(FolderWalk, ALowDescriptorLimitLeavesNothingOut) {
    TempDir dir;
    MakeComb(dir, 150);
    const Listing all = Walk(dir.Path());
    ASSERT_EQ(all.size(), 150U);
    for (const unsigned readers : {1U, 8U}) {
        std::vector<std::string> told;
        WalkOptions options;
        options.ioThreads = readers;
        options.unreadable = [&](const std::string& path, LeftOut, int error) {
            told.push_back(path + ": " + platform::ErrorText(error));
        };
        Listing listed;
        {
            const DescriptorLimit limit(48);  // far below the depth
            ASSERT_TRUE(limit.Set());
            listed = Walk(dir.Path(), options);
        }
        EXPECT_EQ(listed, all) << readers << " readers";
        EXPECT_TRUE(told.empty()) << told.front();
    }
}

TEST(FolderWalk, RunningOutOfDescriptorsMidWalkIsWaitedOut) {
    TempDir dir;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        dir.Write(std::string("f").append(n).append("/g/").append(n).append(".jpg"), "x");
    }
    const Listing all = Walk(dir.Path());
    ASSERT_EQ(all.size(), 40U);
    const DescriptorLimit limit(256);
    ASSERT_TRUE(limit.Set());
    // Some way into the walk every descriptor is taken, and given back a little later.
    test::DescriptorHog hog;
    int ticks = 0;
    const std::function<void()> tick = [&] {
        if (++ticks != 10) {
            return;
        }
        hog.TakeAll();
    };
    std::vector<std::string> told;
    WalkOptions options;
    options.unreadable = [&](const std::string& path, LeftOut, int error) {
        told.push_back(path + ": " + platform::ErrorText(error));
    };
    FileListing list;
    ListFilesRecursive(list, dir.Path(), tick, options);
    ASSERT_GE(ticks, 10);
    EXPECT_EQ(list.size(), all.size());
    EXPECT_TRUE(told.empty()) << told.front();
}

TEST(FolderWalk, FoldersThatCannotBeReadAreNamed) {
    TempDir dir;
    dir.Write("open/a.jpg", "a");
    dir.Write("shut/b.jpg", "b");
    std::vector<std::string> told;
    WalkOptions options;
    options.unreadable = [&](const std::string& path, LeftOut, int error) {
        told.push_back(path + ": " + std::to_string(error));
    };
    // Root reads any folder: the walk runs as an ordinary user.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    ASSERT_EQ(chmod((dir / "open").c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0), 0);
    const auto asUser = test::AsUser([&] {
        FileListing list;
        ListFilesRecursive(list, dir.Path(), {}, options);
        std::string text;
        for (const std::string& line : told) {
            text += line + "\n";
        }
        return text;
    });
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0700), 0);
    ASSERT_TRUE(asUser.has_value()) << "could not run as an ordinary user";
    EXPECT_EQ(*asUser, dir / "shut/: " + std::to_string(EACCES) + "\n");
    // A folder that vanished before it was opened. (As an ordinary user the part
    // above ran in this process and was told here too.)
    told.clear();
    std::size_t entries = 0;
    FileListing list;
    ListFilesRecursive(
        list, dir.Path(),
        [&] {
            if (++entries == 1) {
                std::filesystem::remove_all(dir / "shut");
            }
        },
        options);
    EXPECT_EQ(told, std::vector<std::string>{dir / "shut/: " + std::to_string(ENOENT)});
    ASSERT_EQ(list.size(), 1U);
}

// A folder whose listing fails part-way for want of descriptors (here each one
// past its first answer, the named folder too) is read once and told of, whatever kinds of entry it
// held: one that held only entries the walk passes over (FIFOs, links, files not wanted) is not
// read again and again, each time counting its files once more.
TEST(FolderWalk, AListingOutOfDescriptorsPartWayIsReadOnce) {
    TempDir dir;
    const std::string folder = dir.Path() + "source/only/";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 1000; ++i) {
        const std::string name = folder + "entry-with-a-long-name-" + std::to_string(i);
        ASSERT_EQ(mkfifo((name + ".fifo").c_str(), 0644), 0);
        dir.Write("source/only/entry-with-a-long-name-" + std::to_string(i) + ".txt", "t");
    }
    test::SlowShare share(dir.Path() + "source", dir.Path() + "share", "0", EMFILE);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    for (const unsigned readers : {1U, kDefaultIoThreads}) {
        std::vector<std::string> told;
        std::atomic<std::uint64_t> found{0};
        WalkOptions options;
        options.ioThreads = readers;
        options.filesRead = &found;
        options.wantedFile = [](std::string_view name) { return name.ends_with(".jpg"); };
        options.unreadable = [&](const std::string& path, LeftOut, int error) {
            told.push_back(path.substr(dir.Path().size()) + " " + std::to_string(error));
        };
        EXPECT_TRUE(Walk(dir.Path() + "share/", options).empty());
        EXPECT_EQ(told, (std::vector<std::string>{"share/ " + std::to_string(EMFILE),
                                                  "share/only/ " + std::to_string(EMFILE)}))
            << readers << " readers";
        // What the first answer of the listing held, counted once.
        EXPECT_GT(found.load(), 0U);
        EXPECT_LT(found.load(), 1000U) << readers << " readers";
    }
}

// Files of a kind the caller does not want are neither looked at nor listed, nor
// told of when they cannot be looked at; they still count as found. A link is
// looked at whatever its name: it may lead to a folder.
TEST(FolderWalk, FilesOfAKindNotWantedAreNeverLookedAt) {
    TempDir dir;
    TempDir other;
    dir.Write("a.jpg", "a");
    dir.Write("b.txt", "bb");
    dir.Write("shut/c.jpg", "c");
    dir.Write("shut/d.txt", "d");
    other.Write("e.jpg", "e");
    ASSERT_EQ(symlink(other.Path().c_str(), (dir / "folder.txt").c_str()), 0);
    ASSERT_EQ(symlink("a.jpg", (dir / "file.txt").c_str()), 0);
    for (const std::string& open : {dir.Path(), other.Path()}) {
        std::filesystem::permissions(open, std::filesystem::perms(0755));
    }
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0644), 0);  // listed, its entries not looked at
    const auto asUser = test::AsUser([&] {
        std::string text;
        for (const bool follow : {false, true}) {
            for (const unsigned readers : {1U, kDefaultIoThreads}) {
                std::vector<std::string> told;
                std::atomic<std::uint64_t> found{0};
                WalkOptions options;
                options.followLinks = follow;
                options.ioThreads = readers;
                options.filesRead = &found;
                options.wantedFile = [](std::string_view name) { return name.ends_with(".jpg"); };
                options.unreadable = [&](const std::string& path, LeftOut, int error) {
                    told.push_back(path.substr(dir.Path().size()) + " " + std::to_string(error));
                };
                text += "follow " + std::to_string(follow) + ":";
                for (const auto& [path, size] : Walk(dir.Path(), options)) {
                    text += " " + path.substr(dir.Path().size());
                }
                for (const std::string& line : told) {
                    text += ", told " + line;
                }
                text += ", found " + std::to_string(found.load()) + "\n";
            }
        }
        return text;
    });
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0755), 0);
    ASSERT_TRUE(asUser.has_value()) << "could not run as an ordinary user";
    const std::string alone =
        "follow 0: a.jpg, told shut/c.jpg " + std::to_string(EACCES) + ", found 3\n";
    const std::string followed = "follow 1: a.jpg file.txt folder.txt/e.jpg, told shut/c.jpg " +
                                 std::to_string(EACCES) + ", found 5\n";
    EXPECT_EQ(*asUser, alone + alone + followed + followed);
}

TEST(FolderWalk, CarriesAnyNameBytesAndLongPaths) {
    TempDir dir;
    const std::string odd = "bad\xff\xfe name\twith\nnewline\\.jpg";
    dir.Write(odd, "x");
    std::string deep;
    for (int i = 0; i < 30; ++i) {
        deep.append(60, static_cast<char>('a' + i % 26)).push_back('/');
    }
    dir.Write(deep + "leaf.jpg", "yy");
    const auto listed = Walk(dir.Path());
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].first, dir.Path() + deep + "leaf.jpg");
    EXPECT_GT(listed[0].first.size(), 1800U);
    EXPECT_EQ(listed[1].first, dir.Path() + odd);
}

TEST(FolderWalk, EntriesCarryTheFileIdentity) {
    TempDir dir;
    dir.Write("a.jpg", "1");
    ASSERT_EQ(link((dir / "a.jpg").c_str(), (dir / "b.jpg").c_str()), 0);
    FileListing list;
    ListFilesRecursive(list, dir.Path());
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].identity, list[1].identity);
    EXPECT_EQ(list[0].identity, platform::IdentityOf(dir / "a.jpg"));
}

// What a walk lists (paths below root) and tells of leftovers, as text.
struct LeftoverWalk {
    std::vector<std::string> listed;
    std::vector<std::string> told;
};

LeftoverWalk WalkLeftovers(const std::string& root, WalkOptions options = {}) {
    LeftoverWalk walk;
    options.leftover = [&](const std::string& path, LeftoverCause cause, int error) {
        walk.told.push_back(path.substr(root.size()) + ": " + LeftoverReason(cause, error));
    };
    FileListing list;
    ListFilesRecursive(list, root, {}, options);
    for (const ListedEntry& entry : list) {
        walk.listed.push_back(entry.path.substr(root.size()));
    }
    return walk;
}

// A deletion or an undo cut short (a kill, a power loss) leaves a file under a
// private name, hidden behind its leading dot. The next walk puts it back under its
// own name and lists it there; where it cannot, it lists it under the private
// name and tells of it. Whatever else wears such a name is left as it is.
TEST(FolderWalk, PutsBackAFileLeftUnderAPrivateName) {
    TempDir dir;
    const std::string hex = "0123456789abcdef";
    const std::string deleting = ".pairsift-deleting-" + hex;
    dir.Write("a/" + deleting + "-x.jpg", "a");
    dir.Write("b/.pairsift-restoring-" + hex + "-y.jpg", "b");
    dir.Write("c/x.jpg", "theirs");
    dir.Write("c/" + deleting + "-x.jpg", "ours");
    dir.Write("d/.pairsift-deleting-0000000000000001-z.jpg", "d1");
    dir.Write("d/.pairsift-deleting-0000000000000002-z.jpg", "d2");
    const std::string longest = std::string(215, 'n') + ".jpg";  // fills 255 bytes whole
    dir.Write("e/" + PrivateName(kDeletingPrefix, longest), "e");
    std::string tooLong;
    while (tooLong.size() < 230) {
        tooLong += "사진";
    }
    const std::string cut = PrivateName(kDeletingPrefix, tooLong + ".jpg");
    ASSERT_LE(cut.size(), 255U);
    ASSERT_TRUE(cut.ends_with(".jpg")) << cut;
    dir.Write("f/" + cut, "f");
    dir.Write("g/" + deleting, "g");  // as an earlier version named them
    const std::string outside = dir.Write("outside.jpg", "h");
    dir.MakeDir("h");
    fs::create_symlink(outside, dir / ("h/" + deleting + "-link.jpg"));
    dir.Write("i/" + deleting + "-folder/inner.jpg", "i");
    dir.Write("j/.pairsift-deleting-nothex-w.jpg", "j");
    // Moved aside again by a later deletion, cut short too.
    dir.Write("k/.pairsift-deleting-0000000000000003-.pairsift-deleting-0000000000000004-w.jpg",
              "k");

    const std::vector<std::string> listed{
        "a/x.jpg",
        "b/y.jpg",
        "c/" + deleting + "-x.jpg",
        "c/x.jpg",
        "d/.pairsift-deleting-0000000000000002-z.jpg",
        "d/z.jpg",
        "e/" + longest,
        "f/" + cut,
        "g/" + deleting,
        "i/" + deleting + "-folder/inner.jpg",
        "j/.pairsift-deleting-nothex-w.jpg",
        "k/w.jpg",
        "outside.jpg",
    };
    const std::vector<std::string> told{
        "c/" + deleting + "-x.jpg: its own name is taken",
        "d/.pairsift-deleting-0000000000000002-z.jpg: its own name is taken",
        "f/" + cut + ": its own name was too long to keep",
        "g/" + deleting + ": its own name is unknown",
    };
    // The same with several readers, and once all is put back, nothing more moves.
    const LeftoverWalk first = WalkLeftovers(dir.Path());
    EXPECT_EQ(first.listed, listed);
    EXPECT_EQ(first.told, told);
    WalkOptions readers;
    readers.ioThreads = 4;
    const LeftoverWalk second = WalkLeftovers(dir.Path(), readers);
    EXPECT_EQ(second.listed, listed);
    EXPECT_EQ(second.told, told);
    EXPECT_EQ(Slurp(dir / "c/x.jpg"), "theirs");
    EXPECT_EQ(Slurp(dir / ("c/" + deleting + "-x.jpg")), "ours");
    EXPECT_EQ(Slurp(dir / "d/z.jpg"), "d1");
    // A link is never followed to be put back, nor put back itself.
    const LeftoverWalk following = WalkLeftovers(dir.Path(), Following());
    EXPECT_NE(
        std::find(following.listed.begin(), following.listed.end(), "h/" + deleting + "-link.jpg"),
        following.listed.end());
    EXPECT_TRUE(fs::is_symlink(dir / ("h/" + deleting + "-link.jpg")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "h/link.jpg")));
    EXPECT_EQ(Slurp(outside), "h");
}

// A folder that may not be written to keeps the file under its private name, and
// the walk says why.
TEST(FolderWalk, ALeftoverThatCannotBePutBackIsToldWithTheSystemsReason) {
    TempDir dir;
    const std::string name = ".pairsift-deleting-0123456789abcdef-x.jpg";
    dir.Write("shut/" + name, "x");
    fs::permissions(dir.Path(), fs::perms(0755));
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0555), 0);
    const auto asUser = test::AsUser([&] {
        const LeftoverWalk walk = WalkLeftovers(dir.Path());
        std::string text;
        for (const std::string& line : walk.listed) {
            text += "listed " + line + "\n";
        }
        for (const std::string& line : walk.told) {
            text += "told " + line + "\n";
        }
        return text;
    });
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0755), 0);
    ASSERT_TRUE(asUser.has_value()) << "could not run as an ordinary user";
    EXPECT_EQ(*asUser, "listed shut/" + name + "\ntold shut/" + name + ": Permission denied\n");
}

// Readers are added as soon as the looks in a folder show a slow share, not once
// 32 folders have ended: a share of a few large folders has each read by a reader
// of its own. Here every job looks at a folder of the share and then holds its
// reader until all jobs run at once.
TEST(FolderQueue, SlowLooksAddReadersBeforeAnyFolderEnds) {
    const unsigned jobs = std::max(std::thread::hardware_concurrency(), 1U) + 2;
    if (jobs > kDefaultIoThreads) {
        GTEST_SKIP() << "as many cores as readers: there is nothing to add";
    }
    TempDir dir;
    for (int i = 0; i < 40; ++i) {
        dir.Write("tree/" + std::to_string(i) + ".jpg", "x");
    }
    const test::SlowShare share(dir / "tree", dir / "share", 5);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    FolderNode top;
    for (unsigned i = 0; i < jobs; ++i) {
        top.children.push_back(std::make_unique<FolderNode>());
        top.children.back()->parent = &top;
    }
    std::mutex mutex;
    std::condition_variable allIn;
    unsigned inside = 0;
    bool letGo = false;
    test::HangGuard guard(std::chrono::seconds(10), [&] {
        const std::lock_guard lock(mutex);
        letGo = true;
        allIn.notify_all();
    });
    const std::function<void()> tick;
    const std::stop_token stop;
    FolderQueue queue(
        [&](const FolderQueue::Job&, const std::stop_token& readerStop, LookLane& lane) {
            const auto folder = platform::OpenFolder(dir / "share");
            ASSERT_TRUE(folder) << folder.error();
            std::vector<platform::DirectoryEntry> entries;
            ASSERT_EQ(platform::ReadDirectory(folder->Get(), false, entries, readerStop).error(),
                      0);
            EXPECT_EQ(lane.LookAt(entries, folder->Get(), false, readerStop), 0);
            std::unique_lock lock(mutex);
            ++inside;
            allIn.notify_all();
            allIn.wait(lock, [&] { return inside == jobs || letGo; });
        },
        tick, stop);
    queue.Schedule(top, {});
    queue.Drain(kDefaultIoThreads);
    guard.Dismiss();
    EXPECT_FALSE(guard.Fired()) << "no reader was added while the first folders were read";
    EXPECT_EQ(inside, jobs);
}

}  // namespace
}  // namespace pairsift
