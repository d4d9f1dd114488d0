#include "check/FindDuplicates.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

#include "AsUser.h"
#include "DeepChain.h"
#include "DescriptorLimit.h"
#include "HangGuard.h"
#include "RecordingView.h"
#include "ScopedEnv.h"
#include "ScratchDataHome.h"
#include "ScratchMount.h"
#include "SlowShare.h"
#include "TempDir.h"
#include "Tuning.h"
#include "core/SearchTexts.h"
#include "deletion/DeletionRule.h"
#include "platform/Platform.h"

namespace pairsift {
namespace {

using test::PatternBytes;
using test::RecordingView;
using test::ReportedPair;
using test::TempDir;
using test::Tuning;

// No paced yields: only the fixed ones show in the record.
const SearchTuning kNoPacing = Tuning(std::chrono::hours(1));
// A yield at every step, and each sample read only when the pairing asks for it,
// so that a test can change a file between the listing and its read.
const SearchTuning kReadWhenAsked = Tuning(std::chrono::nanoseconds(0), 1);

struct Check {
    RecordingView view;
    SearchOutcome outcome = SearchOutcome::Completed;
};

std::unique_ptr<Check> RunCheck(const SearchRequest& request,
                                const SearchTuning& tuning = kNoPacing,
                                std::function<void(RecordingView&)> onYield = {}) {
    auto check = std::make_unique<Check>();
    check->view.request = request;
    check->view.onYield = std::move(onYield);
    check->outcome = FindDuplicates(check->view, tuning);
    return check;
}

SearchRequest Folders(const std::string& base, const std::string& target = "") {
    SearchRequest r;
    r.baseFolder = base;
    r.targetFolder = target;
    return r;
}

// The last counters a check showed: base files, target files, pairs.
std::string LastCounts(const RecordingView& view) {
    for (auto it = view.calls.rbegin(); it != view.calls.rend(); ++it) {
        if (it->starts_with("ShowCounts ")) {
            return it->substr(11, it->rfind(' ') - 11);
        }
    }
    return {};
}

TEST(FindDuplicates, SizeBoundsAndExcludesDecideWhichFilesAreTaken) {
    TempDir dir;
    // Base and target each: sizes 10, 100, 1000; names and folders to leave out.
    for (const char* side : {"b/", "t/"}) {
        const std::string s = side;
        dir.Write(s + "ten.jpg", PatternBytes(10, 1));
        dir.Write(s + "hundred.jpg", PatternBytes(100, 2));
        dir.Write(s + "thousand.jpg", PatternBytes(1000, 3));
        dir.Write(s + "cache/c.jpg", PatternBytes(20, 4));
        dir.Write(s + "deep/cache/d.jpg", PatternBytes(30, 5));
        dir.Write(s + "x.part.jpg", PatternBytes(40, 6));
    }
    const struct {
        const char* what;
        std::uint64_t minSize, maxSize;
        std::vector<std::string> excludes;
        const char* counts;  // base files, target files, pairs
    } cases[] = {
        {"everything", 0, UINT64_MAX, {}, "6 6 6"},
        {"bounds are inclusive", 100, 1000, {}, "2 2 2"},
        {"a minimum alone", 101, UINT64_MAX, {}, "1 1 1"},
        {"a maximum alone", 0, 30, {}, "3 3 3"},
        {"nothing in bounds", 2000, 3000, {}, ""},
        {"a name anywhere, folder not entered", 0, UINT64_MAX, {"cache"}, "4 4 4"},
        {"a glob on file names", 0, UINT64_MAX, {"*.part.*"}, "5 5 5"},
        {"a path below the named folder", 0, UINT64_MAX, {"cache/*"}, "5 5 5"},
        {"a folder's path, anchored", 0, UINT64_MAX, {"deep/cache"}, "5 5 5"},
        {"a trailing slash is dropped", 0, UINT64_MAX, {"cache/"}, "4 4 4"},
        {"several, with bounds", 15, UINT64_MAX, {"cache", "t*n.jpg"}, "3 3 3"},
    };
    for (const auto& c : cases) {
        SearchRequest request = Folders(dir / "b", dir / "t");
        request.minSize = c.minSize;
        request.maxSize = c.maxSize;
        request.excludes = c.excludes;
        const auto check = RunCheck(request);
        if (*c.counts == '\0') {
            EXPECT_EQ(check->outcome, SearchOutcome::Warned) << c.what;
            continue;
        }
        EXPECT_EQ(check->outcome, SearchOutcome::Completed) << c.what;
        EXPECT_EQ(LastCounts(check->view), c.counts) << c.what;
    }
}

TEST(FindDuplicates, APatternSpellingANamedFolderIsRefused) {
    TempDir dir;
    dir.Write("b/a.jpg", "same");
    dir.Write("t/cache/a.jpg", "same");
    // Would match nothing below the folders, and so leave in what it names.
    for (const std::string& pattern : {dir / "t/cache", dir / "t", dir / "b/"}) {
        SearchRequest request = Folders(dir / "b", dir / "t");
        request.excludes = {"*.tmp", pattern};
        const auto check = RunCheck(request);
        EXPECT_EQ(check->outcome, SearchOutcome::Warned) << pattern;
        EXPECT_NE(std::find(check->view.calls.begin(), check->view.calls.end(),
                            std::string("Warn ") + texts::kExcludeSpellsFolder),
                  check->view.calls.end())
            << pattern;
    }
    // A folder whose name merely begins like a named one is another folder.
    SearchRequest request = Folders(dir / "b", dir / "t");
    request.excludes = {dir / "tt"};
    EXPECT_EQ(RunCheck(request)->outcome, SearchOutcome::Completed);
}

TEST(FindDuplicates, AnExcludedFolderIsNeverOpened) {
    TempDir dir;
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    dir.Write("b/a.jpg", "same");
    dir.Write("b/shut/inside.jpg", "same");
    dir.Write("t/a.jpg", "same");
    ASSERT_EQ(chmod((dir / "b/shut").c_str(), 0), 0);
    const auto said = test::AsUser([&] {
        SearchRequest request = Folders(dir / "b", dir / "t");
        request.excludes = {"shut"};
        const auto check = RunCheck(request);
        std::string text;
        for (const std::string& call : check->view.calls) {
            text += call + "\n";
        }
        return text;
    });
    chmod((dir / "b/shut").c_str(), 0755);
    ASSERT_TRUE(said.has_value()) << "could not become an ordinary user";
    EXPECT_EQ(said->find("NoteUnreadable"), std::string::npos) << *said;
    EXPECT_NE(said->find("ShowCounts 1 1 1"), std::string::npos) << *said;
}

// The walk tells how many files it has found so far, of any kind, the ones left
// out aside, rising as it goes.
TEST(FindDuplicates, TheWalkCountsTheFilesFoundSoFar) {
    struct CountingView : RecordingView {
        std::vector<std::uint64_t> counts;
        void ShowListedCount(std::uint64_t files) override { counts.push_back(files); }
    };
    TempDir dir;
    dir.Write("b/a.jpg", "same");
    dir.Write("b/notes.txt", "text");
    dir.Write("b/skip.jpg", "same");
    for (const char* folder : {"d1", "d2", "d3"}) {
        dir.Write(std::string("b/") + folder + "/x.jpg", "same");
    }
    SearchRequest request = Folders(dir / "b");
    request.excludes = {"skip.jpg"};
    for (const unsigned readers : {1U, 4U}) {
        CountingView view;
        view.request = request;
        ASSERT_EQ(FindDuplicates(view, Tuning(std::chrono::hours(1), readers)),
                  SearchOutcome::Completed);
        if (readers == 1) {
            // Told before each subfolder is read: the top's two, then one more each.
            EXPECT_EQ(view.counts, (std::vector<std::uint64_t>{2, 3, 4}));
        }
        EXPECT_TRUE(std::is_sorted(view.counts.begin(), view.counts.end())) << readers;
        EXPECT_LE(view.counts.empty() ? 0 : view.counts.back(), 5U) << readers;
    }
}

TEST(FindDuplicates, EachNoticeEndsTheCheckWithZeroedCounters) {
    TempDir dir;
    dir.Write("base/notes.txt", "x");
    dir.Write("full/a.jpg", "x");
    dir.Write("other/readme", "x");
    const std::string file = dir.Write("file.jpg", "x");
    SearchRequest noKinds = Folders(dir / "full");
    noKinds.image = noKinds.video = noKinds.audio = noKinds.archive = false;
    noKinds.userExtensions = " \t ";

    const struct {
        SearchRequest request;
        const char* notice;
    } cases[] = {
        {noKinds, texts::kNoExtensions},
        {Folders("   "), texts::kNoBaseFolder},
        {Folders(dir / "missing"), texts::kBadBaseFolder},
        {Folders(file), texts::kBadBaseFolder},
        {Folders(dir / "full", dir / "missing"), texts::kBadTargetFolder},
        {Folders(dir / "base", dir / "full"), texts::kNoBaseFiles},
        {Folders(dir / "full", dir / "other"), texts::kNoTargetFiles},
    };
    for (const auto& c : cases) {
        const auto check = RunCheck(c.request);
        const auto& calls = check->view.calls;
        EXPECT_EQ(check->outcome, SearchOutcome::Warned) << c.notice;
        ASSERT_GE(calls.size(), 3U);
        EXPECT_EQ(calls[0], "ShowCounts 0 0 0 0");
        EXPECT_EQ(calls[1], "ClearResults");
        EXPECT_EQ(calls.back(), std::string("Warn ") + c.notice);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& s) { return s.starts_with("Warn"); }),
                  1);
        EXPECT_TRUE(check->view.pairs.empty());
    }
}

TEST(FindDuplicates, EmptySelectionLeavesTheListingStatus) {
    TempDir dir;
    dir.Write("base/notes", "x");
    const auto check = RunCheck(Folders(dir / "base"));
    EXPECT_EQ(check->view.LastCall("SetStatus"), std::string("SetStatus ") + texts::kStatusListing);
}

TEST(FindDuplicates, ReportsThroughTheViewInOrder) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const std::string a = dir.Write("base/a.jpg", bytes);
    const std::string b = dir.Write("target/b.jpg", bytes);
    const auto check = RunCheck(Folders(" " + dir / "base", dir / "target/ "));
    EXPECT_EQ(check->outcome, SearchOutcome::Completed);
    const std::vector<std::string> expected{
        "ShowCounts 0 0 0 0",
        "ClearResults",
        "ReadRequest",
        std::string("SetStatus ") + texts::kStatusListing,
        "RepaintWindow",
        "Yield",
        "ShowCounts 1 1 0 0",
        std::string("SetStatus ") + texts::kStatusComparing,
        "RepaintWindow",
        std::string("SetCompareProgress ") + texts::kFirstProgress,
        "AddDuplicatePair " + a + " 3000 " + b,
        "ShowCounts 1 1 1 3000",
        "SetCompareProgress ",
        std::string("SetStatus ") + texts::kStatusDone,
        "RepaintStatus",
    };
    EXPECT_EQ(check->view.calls, expected);
}

TEST(FindDuplicates, EmptyTargetChecksTheBaseTreeAlone) {
    TempDir dir;
    const std::string bytes = PatternBytes(100);
    const std::string a = dir.Write("tree/A.jpg", bytes);
    const std::string b = dir.Write("tree/B.jpg", bytes);
    const std::string c = dir.Write("tree/C.jpg", bytes);
    const std::string d = dir.Write("tree/D.png", PatternBytes(100, 2));
    const std::string e = dir.Write("tree/E.png", PatternBytes(100, 2));
    const std::string base = dir / "tree";
    const auto check = RunCheck(Folders(base + "  "));
    EXPECT_TRUE(check->view.Called("SetTargetFolderText " + base));
    const std::vector<ReportedPair> expected{{a, 100, b}, {a, 100, c}, {d, 100, e}};
    EXPECT_EQ(check->view.pairs, expected);
    EXPECT_EQ(check->view.LastCall("ShowCounts"), "ShowCounts 5 5 3 300");
}

TEST(FindDuplicates, PairingCases) {
    TempDir dir;
    // Same size, differing only where no sample looks: a pair.
    std::string middle = PatternBytes(20000, 3);
    dir.Write("b/mid.jpg", middle);
    middle[10000] = static_cast<char>(middle[10000] ^ 1);
    dir.Write("t/mid.jpg", middle);
    // Differing inside the tail of a 5000-byte file: not a pair.
    std::string tail = PatternBytes(5000, 4);
    dir.Write("b/tail.jpg", tail);
    tail[4500] = static_cast<char>(tail[4500] ^ 1);
    dir.Write("t/tail.jpg", tail);
    // Two equal base files and one target: both pairs.
    dir.Write("b/a1.png", PatternBytes(700, 5));
    dir.Write("b/a2.png", PatternBytes(700, 5));
    dir.Write("t/x.png", PatternBytes(700, 5));
    // Empty files are never reported, but they are counted.
    dir.Write("b/empty.jpg", "");
    dir.Write("t/empty.jpg", "");
    // Equal size, different content.
    dir.Write("b/diff.gif", PatternBytes(900, 6));
    dir.Write("t/diff.gif", PatternBytes(900, 7));

    const auto check = RunCheck(Folders(dir / "b", dir / "t"));
    const std::vector<ReportedPair> expected{
        {dir / "b/a1.png", 700, dir / "t/x.png"},
        {dir / "b/a2.png", 700, dir / "t/x.png"},
        {dir / "b/mid.jpg", 20000, dir / "t/mid.jpg"},
    };
    EXPECT_EQ(check->view.pairs, expected);
    EXPECT_EQ(check->view.LastCall("ShowCounts"), "ShowCounts 6 5 3 21400");
}

TEST(FindDuplicates, SameExtensionSwitchIsReadForEachCandidate) {
    TempDir dir;
    const std::string bytes = PatternBytes(300);
    dir.Write("b/p.jpg", bytes);
    dir.Write("t/p.JPEG", bytes);
    dir.Write("t/q.JPG", bytes);
    SearchRequest request = Folders(dir / "b", dir / "t");

    const auto on = RunCheck(request);
    ASSERT_EQ(on->view.pairs.size(), 1U);
    EXPECT_EQ(on->view.pairs[0].target, dir / "t/q.JPG");

    request.sameExtensionOnly = false;
    EXPECT_EQ(RunCheck(request)->view.pairs.size(), 2U);

    // Switched off by the user during the check's first yield.
    request.sameExtensionOnly = true;
    const auto flipped =
        RunCheck(request, kNoPacing, [](RecordingView& v) { v.request.sameExtensionOnly = false; });
    EXPECT_EQ(flipped->view.pairs.size(), 2U);

    // Switched on between two candidates of one base: the second is no copy any more.
    TempDir late;
    late.Write("b/p.jpg", bytes);
    late.Write("t/p.JPEG", bytes);
    late.Write("t/q.JPEG", bytes);
    request = Folders(late / "b", late / "t");
    request.sameExtensionOnly = false;
    const auto between = RunCheck(request, kReadWhenAsked, [](RecordingView& v) {
        if (!v.pairs.empty()) {
            v.request.sameExtensionOnly = true;
        }
    });
    EXPECT_EQ(between->view.pairs.size(), 1U);
}

TEST(FindDuplicates, ProgressEveryFiveHundredComparedBaseEntries) {
    TempDir dir;
    for (int i = 0; i < 1200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "b/%04d.jpg", i);
        dir.Write(name,
                  PatternBytes(10 + static_cast<std::size_t>(i), static_cast<std::uint32_t>(i)));
    }
    dir.Write("t/x.jpg", PatternBytes(10, 0));
    const auto check = RunCheck(Folders(dir / "b", dir / "t"));
    std::vector<std::string> progress;
    for (std::size_t k = 0; k < check->view.calls.size(); ++k) {
        const auto& call = check->view.calls[k];
        if (call.starts_with("SetCompareProgress")) {
            progress.push_back(call);
            if (call.find("번째") != std::string::npos && call.find(" 1 ") == std::string::npos &&
                progress.size() > 1) {
                ASSERT_LT(k + 2, check->view.calls.size());
                EXPECT_TRUE(check->view.calls[k + 1].starts_with("ShowCounts 1200 1 1 10"));
                EXPECT_EQ(check->view.calls[k + 2], "Yield");
            }
        }
    }
    const std::vector<std::string> expected{
        std::string("SetCompareProgress ") + texts::kFirstProgress,
        "SetCompareProgress 500번째 파일 비교중...",
        "SetCompareProgress 1000번째 파일 비교중...",
        "SetCompareProgress ",
    };
    EXPECT_EQ(progress, expected);
}

TEST(FindDuplicates, PacedYieldsKeepTheWindowAnswering) {
    TempDir dir;
    for (int i = 0; i < 20; ++i) {
        dir.Write("b/f" + std::to_string(i) + ".jpg",
                  PatternBytes(50, static_cast<std::uint32_t>(i)));
    }
    // A zero interval yields at every step of the walk and the pairing.
    const auto check = RunCheck(Folders(dir / "b"), Tuning(std::chrono::nanoseconds(0)));
    const auto yields = std::count(check->view.calls.begin(), check->view.calls.end(), "Yield");
    EXPECT_GT(yields, 40);
}

// --- Behaviour that keeps a copy of everything and reports nothing false ---

TEST(FindDuplicates, SizesAreSixtyFourBit) {
    TempDir dir;
    const std::uint64_t huge = (1ULL << 32) + 100;
    const std::string head = PatternBytes(4096, 9);
    for (const char* name : {"b/huge.zip", "t/huge.zip"}) {
        dir.MakeDir(std::string(name).substr(0, 1));
        const int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), 4096);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(huge)), 0);
        close(fd);
    }
    // A 100-byte file shares the low 32 bits of the huge files' size.
    dir.Write("t/small.zip", head.substr(0, 100));
    const auto check = RunCheck(Folders(dir / "b", dir / "t"));
    const std::vector<ReportedPair> expected{{dir / "b/huge.zip", huge, dir / "t/huge.zip"}};
    EXPECT_EQ(check->view.pairs, expected);
    EXPECT_EQ(check->view.LastCall("ShowCounts"), "ShowCounts 1 2 1 4294967396");
}

TEST(FindDuplicates, OneFileUnderTwoNamesIsNeverItsOwnCopy) {
    TempDir dir;
    const std::string bytes = PatternBytes(400);
    dir.Write("b/a.jpg", bytes);
    dir.MakeDir("t");
    ASSERT_EQ(link((dir / "b/a.jpg").c_str(), (dir / "t/hard.jpg").c_str()), 0);
    EXPECT_TRUE(RunCheck(Folders(dir / "b", dir / "t"))->view.pairs.empty());

    // A linked folder and another spelling of the base are the base itself.
    ASSERT_EQ(symlink((dir / "b").c_str(), (dir / "link").c_str()), 0);
    dir.Write("b/c.jpg", bytes);
    for (const std::string& target : {dir / "link", dir / "b/./", dir / "t/../b"}) {
        const auto check = RunCheck(Folders(dir / "b", target));
        const std::vector<ReportedPair> expected{{dir / "b/a.jpg", 400, dir / "b/c.jpg"}};
        EXPECT_EQ(check->view.pairs, expected) << target;
    }
}

// Deletes every reported target copy, as the batch delete does.
void DeleteTargets(const std::vector<ReportedPair>& pairs) {
    for (const auto& p : pairs) {
        std::filesystem::remove(p.target);
    }
}

TEST(FindDuplicates, NestedTreesNeverLoseTheLastCopy) {
    for (const bool targetInside : {true, false}) {
        TempDir dir;
        const std::string one = PatternBytes(600, 1);
        const std::string two = PatternBytes(600, 2);
        dir.Write("top/x.jpg", one);
        dir.Write("top/sub/y.jpg", one);
        dir.Write("top/sub/z.jpg", one);
        dir.Write("top/sub/p.jpg", two);
        dir.Write("top/sub/q.jpg", two);
        const std::string outer = dir / "top";
        const std::string inner = dir / "top/sub";
        const auto check =
            targetInside ? RunCheck(Folders(outer, inner)) : RunCheck(Folders(inner, outer));
        EXPECT_FALSE(check->view.pairs.empty());
        DeleteTargets(check->view.pairs);
        const bool oneLeft = std::filesystem::exists(dir / "top/x.jpg") ||
                             std::filesystem::exists(dir / "top/sub/y.jpg") ||
                             std::filesystem::exists(dir / "top/sub/z.jpg");
        const bool twoLeft = std::filesystem::exists(dir / "top/sub/p.jpg") ||
                             std::filesystem::exists(dir / "top/sub/q.jpg");
        EXPECT_TRUE(oneLeft && twoLeft) << "target inside base: " << targetInside;
    }
}

TEST(FindDuplicates, UnreadableFilesAreNeverAPair) {
    TempDir dir;
    dir.Write("tree/a.jpg", PatternBytes(300, 1));
    dir.Write("tree/b.jpg", PatternBytes(300, 2));
    dir.Write("tree/c.jpg", PatternBytes(300, 3));
    bool removed = false;
    // Listed by the walk, then gone or swapped for a FIFO before the first read:
    // each would give an all-zero sample, and zeros must not match zeros.
    const auto check = RunCheck(Folders(dir / "tree"), kReadWhenAsked, [&](RecordingView& v) {
        const std::string comparing = std::string("SetStatus ") + texts::kStatusComparing;
        if (!removed && v.LastCall("SetStatus") == comparing) {
            std::filesystem::remove(dir / "tree/a.jpg");
            std::filesystem::remove(dir / "tree/b.jpg");
            mkfifo((dir / "tree/b.jpg").c_str(), 0600);
            std::filesystem::remove(dir / "tree/c.jpg");
            removed = true;
        }
    });
    EXPECT_TRUE(removed);
    EXPECT_TRUE(check->view.pairs.empty());
    EXPECT_EQ(check->view.LastCall("ShowCounts"), "ShowCounts 3 3 0 0");
}

// A listed file that is a device or a FIFO by the time it is read gives no
// sample and is named: a device of zeros would pass for a copy of a file of zeros,
// and one that gives nothing would just drop out of the check unseen.
TEST(FindDuplicates, AFileSwappedForADeviceOrAFifoIsNamed) {
    TempDir dir;
    if (mknod((dir / "probe").c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
    const std::string zeros(300, '\0');
    const std::string a = dir.Write("tree/a.jpg", zeros);
    const std::string e = dir.Write("tree/e.jpg", zeros);
    const struct {
        std::string path;
        mode_t kind;
        dev_t device;
    } swaps[] = {
        {dir.Write("tree/b.jpg", zeros), S_IFCHR, makedev(1, 5)},  // as /dev/zero
        {dir.Write("tree/c.jpg", zeros), S_IFCHR, makedev(1, 3)},  // as /dev/null
        {dir.Write("tree/d.jpg", zeros), S_IFIFO, 0},
    };
    // Where devices cannot be opened (a nodev mount) the system's refusal says why.
    const bool nodev = !platform::UniqueFd(open((dir / "probe").c_str(), O_RDONLY | O_CLOEXEC));
    bool swapped = false;
    const auto check = RunCheck(Folders(dir / "tree"), kReadWhenAsked, [&](RecordingView& v) {
        if (!swapped &&
            v.LastCall("SetStatus") == std::string("SetStatus ") + texts::kStatusComparing) {
            for (const auto& swap : swaps) {
                std::filesystem::remove(swap.path);
                EXPECT_EQ(mknod(swap.path.c_str(), swap.kind | 0600, swap.device), 0);
            }
            swapped = true;
        }
    });
    ASSERT_TRUE(swapped);
    EXPECT_EQ(check->view.pairs, (std::vector<ReportedPair>{{a, 300, e}}));
    for (const auto& swap : swaps) {
        EXPECT_TRUE(std::any_of(check->view.calls.begin(), check->view.calls.end(),
                                [&](const std::string& call) {
                                    return call == "NoteUnreadable " + swap.path + ": " +
                                                       (nodev && swap.kind == S_IFCHR
                                                            ? "Permission denied"
                                                            : "not a regular file any more");
                                }))
            << swap.path;
    }
}

TEST(FindDuplicates, OneTreeIsWalkedOnce) {
    TempDir dir;
    dir.Write("tree/a.jpg", PatternBytes(300, 1));
    dir.Write("tree/b.jpg", PatternBytes(300, 1));
    dir.Write("tree/sub/c.jpg", PatternBytes(300, 1));
    int yields = 0;
    // Once the walk has read the top folder, a file appears there: a second walk
    // of the same tree would list it on the target side alone.
    const auto check = RunCheck(Folders(dir / "tree", dir / "tree/"),
                                Tuning(std::chrono::nanoseconds(0), 1), [&](RecordingView& v) {
                                    if (v.calls.back() == "Yield" && ++yields == 2) {
                                        dir.Write("tree/zz.jpg", PatternBytes(300, 1));
                                    }
                                });
    ASSERT_GE(yields, 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "tree/zz.jpg"));
    const std::string counts = check->view.LastCall("ShowCounts");
    EXPECT_TRUE(counts.starts_with("ShowCounts 3 3 ")) << counts;
}

TEST(FindDuplicates, AFileThatShrankBeforeItsReadIsNeverAPair) {
    TempDir dir;
    // Ends in zeros: a shrunk copy padded with zeros would look the same.
    const std::string bytes = PatternBytes(4500) + std::string(500, '\0');
    dir.Write("tree/a.jpg", bytes);
    const std::string b = dir.Write("tree/b.jpg", bytes);
    bool shrunk = false;
    const auto check = RunCheck(Folders(dir / "tree"), kReadWhenAsked, [&](RecordingView& v) {
        if (!shrunk &&
            v.LastCall("SetStatus") == std::string("SetStatus ") + texts::kStatusComparing) {
            std::filesystem::resize_file(b, 4500);
            shrunk = true;
        }
    });
    EXPECT_TRUE(shrunk);
    EXPECT_TRUE(check->view.pairs.empty());
}

// The samples come from the tree that was walked, held open while they are read,
// even when its name goes to another tree meanwhile; with too few descriptors to
// hold it, they come from whatever tree bears the name then.
TEST(FindDuplicates, TheNamedFolderIsHeldWhileItsSamplesAreRead) {
    for (const bool fewDescriptors : {false, true}) {
        TempDir dir;
        const std::string bytes = PatternBytes(5000);
        dir.Write("tree/a.jpg", bytes);
        dir.Write("tree/b.jpg", bytes);
        std::optional<test::DescriptorLimit> limit;
        if (fewDescriptors) {
            limit.emplace(30);
            ASSERT_TRUE(limit->Set());
        }
        bool swapped = false;
        const auto check = RunCheck(Folders(dir / "tree"), kReadWhenAsked, [&](RecordingView& v) {
            if (!swapped &&
                v.LastCall("SetStatus") == std::string("SetStatus ") + texts::kStatusComparing) {
                std::filesystem::rename(dir / "tree", dir / "walked");
                dir.Write("tree/a.jpg", PatternBytes(5000, 2));
                dir.Write("tree/b.jpg", PatternBytes(5000, 3));
                swapped = true;
            }
        });
        EXPECT_TRUE(swapped);
        EXPECT_EQ(check->view.pairs.size(), fewDescriptors ? 0U : 1U) << fewDescriptors;
    }
}

TEST(FindDuplicates, VerifyCountsOnlyWholeCopies) {
    TempDir dir;
    const std::string bytes = PatternBytes(20000);
    std::string middle = bytes;
    middle[10000] ^= 1;
    const std::string a = dir.Write("tree/a.jpg", bytes);
    const std::string b = dir.Write("tree/b.jpg", middle);
    const std::string c = dir.Write("tree/c.jpg", middle);
    SearchRequest request = Folders(dir / "tree");
    const auto sampled = RunCheck(request);
    EXPECT_EQ(sampled->view.pairs, (std::vector<ReportedPair>{{a, 20000, b}, {a, 20000, c}}));
    // b is no copy of a, so it is not retired and is the base of its own copy.
    request.verifyContents = true;
    const auto verified = RunCheck(request);
    EXPECT_EQ(verified->view.pairs, (std::vector<ReportedPair>{{b, 20000, c}}));
    EXPECT_EQ(verified->view.LastCall("ShowCounts"), "ShowCounts 3 3 1 20000");
}

TEST(FindDuplicates, LinksBelowTheFoldersAreLeftOutUnlessAsked) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const std::string a = dir.Write("base/a.jpg", bytes);
    const std::string b = dir.Write("base/b.jpg", bytes);
    dir.MakeDir("target");
    ASSERT_EQ(symlink("../base", (dir / "target/into-base").c_str()), 0);
    ASSERT_EQ(symlink("../base/a.jpg", (dir / "target/a-link.jpg").c_str()), 0);
    SearchRequest request = Folders(dir / "base", dir / "target");
    EXPECT_EQ(RunCheck(request)->view.LastCall("Warn"),
              std::string("Warn ") + texts::kNoTargetFiles);

    // Followed on request, the base's own files turn up as target copies; the
    // deletion rule still refuses to reach them through the link.
    request.followLinks = true;
    const auto check = RunCheck(request);
    ASSERT_FALSE(check->view.listed.empty());
    for (const auto& [base, target] : check->view.listed) {
        EXPECT_EQ(DeleteProvenCopy(target, base).verdict, DeletionVerdict::ThroughLink)
            << target.path;
    }
    EXPECT_TRUE(std::filesystem::exists(a) && std::filesystem::exists(b));
}

TEST(FindDuplicates, PairsCarryTheirNamedFolders) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    dir.Write("base/in/a.jpg", bytes);
    dir.Write("target/b.jpg", bytes);
    const auto check = RunCheck(Folders(dir / "base", dir / "target/"));
    ASSERT_EQ(check->view.listed.size(), 1U);
    const auto& [base, target] = check->view.listed[0];
    EXPECT_EQ(base.path.substr(0, base.rootLength), dir / "base/");
    EXPECT_EQ(target.path.substr(0, target.rootLength), dir / "target/");
    EXPECT_EQ(base.identity, platform::IdentityOf(base.path));
    EXPECT_EQ(DeleteProvenCopy(target, base).verdict, DeletionVerdict::Deleted);
}

TEST(FindDuplicates, AFolderNamedWithBlanksIsTakenAsItStands) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const std::string a = dir.Write("photos/a.jpg", bytes);
    const std::string b = dir.Write("photos/b.jpg", bytes);
    const std::string c = dir.Write("photos /c.jpg", bytes);  // a name ending in a blank
    const struct {
        std::string base;
        std::string target;
        std::vector<ReportedPair> pairs;
    } cases[] = {
        // The target names an existing folder as it stands: two trees.
        {dir / "photos", dir / "photos ", {{a, 3000, c}, {b, 3000, c}}},
        {dir / "photos ", dir / "photos", {{c, 3000, a}, {c, 3000, b}}},
        // No folder by these names: trimmed, as before, to one tree.
        {dir / "photos", dir / "photos  ", {{a, 3000, b}}},
        {"\t" + dir / "photos", "", {{a, 3000, b}}},
    };
    for (const auto& c2 : cases) {
        const auto check = RunCheck(Folders(c2.base, c2.target));
        EXPECT_EQ(check->view.pairs, c2.pairs) << "[" << c2.base << "] [" << c2.target << "]";
    }
}

TEST(FindDuplicates, AFileWithSeveralNamesIsABaseOnce) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const std::string a = dir.Write("base/a.jpg", bytes);
    ASSERT_EQ(link(a.c_str(), (dir / "base/b.jpg").c_str()), 0);
    ASSERT_EQ(link(a.c_str(), (dir / "base/c.jpg").c_str()), 0);
    const std::string copy = dir.Write("target/copy.jpg", bytes);
    const std::string second = dir.Write("target/second.jpg", bytes);
    const auto check = RunCheck(Folders(dir / "base", dir / "target"));
    EXPECT_EQ(check->view.pairs, (std::vector<ReportedPair>{{a, 3000, copy}, {a, 3000, second}}));
    EXPECT_EQ(check->view.LastCall("ShowCounts"), "ShowCounts 3 2 2 6000");
}

// With links followed, a base file reached by its own name and through a link
// is the base under the name no link leads to, wherever the link's name sorts: a
// copy is never deleted against a base named through a link, so it would be kept.
TEST(FindDuplicates, ABaseIsNamedWithoutLinksWhereItCanBe) {
    const struct {
        const char* what;
        std::string link;    // below base/
        std::string target;  // where the link leads
    } cases[] = {
        {"a file's link sorting first", "0.jpg", "m/a.jpg"},
        {"a file's link sorting last", "z.jpg", "m/a.jpg"},
        {"a folder's link sorting first", "0", "m"},
        {"a folder's link sorting last", "z", "m"},
    };
    for (const auto& c : cases) {
        for (const bool oneTree : {false, true}) {
            TempDir dir;
            const std::string bytes = PatternBytes(3000);
            const std::string real = dir.Write("base/m/a.jpg", bytes);
            ASSERT_EQ(symlink(c.target.c_str(), (dir / ("base/" + c.link)).c_str()), 0);
            const std::string copy = dir.Write(oneTree ? "base/n/copy.jpg" : "target/a.jpg", bytes);
            SearchRequest request = Folders(dir / "base", oneTree ? "" : dir / "target");
            request.followLinks = true;
            const auto check = RunCheck(request);
            const std::string what = std::string(c.what) + (oneTree ? ", one tree" : "");
            EXPECT_EQ(check->view.pairs, (std::vector<ReportedPair>{{real, 3000, copy}})) << what;
            for (const auto& [base, target] : check->view.listed) {
                EXPECT_EQ(DeleteProvenCopy(target, base).verdict, DeletionVerdict::Deleted) << what;
            }
            EXPECT_EQ(test::Slurp(real), bytes) << what;
        }
    }
}

TEST(FindDuplicates, FilesDeeperThanAnyPathArePaired) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const std::string a = dir.Write("tree/a.jpg", bytes);
    const std::string t = dir.Write("t/t.jpg", bytes);
    // Listed through the folders, too long a path to open by name.
    const test::DeepChain deep(dir / "tree/", std::string(200, 'd'), 25, "far.jpg", bytes);
    ASSERT_GT(deep.FilePath().size(), 4096U);
    for (const unsigned readers : {1U, 8U}) {
        // One tree: the deep file is a target; then the base of another tree.
        const auto one = RunCheck(Folders(dir / "tree"), Tuning(std::chrono::hours(1), readers));
        EXPECT_EQ(one->view.pairs, (std::vector<ReportedPair>{{a, 3000, deep.FilePath()}}));
        EXPECT_EQ(one->view.LastCall("NoteUnreadable"), "");
        const auto two = RunCheck(Folders(dir / "tree/" + std::string(200, 'd'), dir / "t"),
                                  Tuning(std::chrono::hours(1), readers));
        EXPECT_EQ(two->view.pairs, (std::vector<ReportedPair>{{deep.FilePath(), 3000, t}}));
        EXPECT_EQ(two->view.LastCall("NoteUnreadable"), "");
    }
}

// Changes the working folder for as long as it lives.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    ~WorkingFolder() { std::filesystem::current_path(saved_); }

  private:
    std::filesystem::path saved_;
};

TEST(FindDuplicates, RelativeFolderNamesAreListedAsAbsolutePaths) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    dir.Write("b/a.jpg", bytes);
    dir.Write("t/c.jpg", bytes);
    const WorkingFolder here(dir.Path());
    const std::string cwd = std::filesystem::current_path().string() + "/";
    const struct {
        std::string base;
        std::string target;
        ReportedPair pair;
        std::uint32_t baseRoot;
        std::uint32_t targetRoot;
    } cases[] = {
        {"b", "./t/", {cwd + "b/a.jpg", 3000, cwd + "./t/c.jpg"}, 2, 4},
        {" b", "t", {cwd + "b/a.jpg", 3000, cwd + "t/c.jpg"}, 2, 2},  // trimmed first
        {".", "", {cwd + "./b/a.jpg", 3000, cwd + "./t/c.jpg"}, 2, 2},
    };
    for (const auto& c : cases) {
        const auto check = RunCheck(Folders(c.base, c.target));
        ASSERT_EQ(check->view.pairs, std::vector<ReportedPair>{c.pair})
            << c.base << " " << c.target;
        const auto& [b, t] = check->view.listed[0];
        EXPECT_EQ(b.rootLength, cwd.size() + c.baseRoot) << c.base;
        EXPECT_EQ(t.rootLength, cwd.size() + c.targetRoot) << c.target;
    }
    // The window shows the base as the user wrote it for an empty target.
    const auto same = RunCheck(Folders("b/../b"));
    EXPECT_TRUE(same->view.Called("SetTargetFolderText b/../b"));
}

// "~" and "~/..." name the home folder, in preference to a folder named "~" in the
// current folder, as in a shell; "~user" and "./~" are names like any other.
TEST(FindDuplicates, ALeadingTildeIsTheHomeFolder) {
    TempDir dir;
    const std::string one = PatternBytes(3000, 1);
    const std::string two = PatternBytes(3000, 2);
    const std::string a = dir.Write("home/p/a.jpg", one);
    const std::string b = dir.Write("home/p/b.jpg", one);
    const std::string g = dir.Write("home/q /g.jpg", two);
    const std::string h = dir.Write("home/q /h.jpg", two);
    dir.Write("work/~/p/c.jpg", one);
    dir.Write("work/~/p/d.jpg", one);
    dir.Write("work/~user/x.jpg", one);
    const WorkingFolder here(dir / "work");
    const std::string cwd = std::filesystem::current_path().string() + "/";
    const struct {
        std::string home;
        std::string base;
        std::string target;
        std::vector<ReportedPair> pairs;
    } cases[] = {
        {dir / "home", "~/p", "", {{a, 3000, b}}},
        {dir / "home/", "~/p", "", {{a, 3000, b}}},
        {dir / "home", "~", "", {{a, 3000, b}, {g, 3000, h}}},
        {dir / "home", " ~/p\t", "", {{a, 3000, b}}},  // trimmed, then the home's
        {dir / "home", "~/q ", "", {{g, 3000, h}}},    // the home's folder as it stands
        {dir / "home", "./~/p", "", {{cwd + "./~/p/c.jpg", 3000, cwd + "./~/p/d.jpg"}}},
        {dir / "home",
         "~user",
         "~/p",
         {{cwd + "~user/x.jpg", 3000, a}, {cwd + "~user/x.jpg", 3000, b}}},
    };
    for (const auto& c : cases) {
        const test::ScopedEnv home("HOME", c.home.c_str());
        const auto check = RunCheck(Folders(c.base, c.target));
        EXPECT_EQ(check->outcome, SearchOutcome::Completed) << c.base << " " << c.target;
        EXPECT_EQ(check->view.pairs, c.pairs) << "[" << c.base << "] [" << c.target << "]";
    }
}

TEST(FindDuplicates, TheHomeTrashIsNeverListed) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const std::string a = dir.Write("tree/a.jpg", bytes);
    const test::ScratchDataHome home(dir / "tree/home/data");
    dir.Write("tree/home/data/Trash/files/a.jpg", bytes);
    dir.Write("tree/home/data/Trash/files/b.jpg", bytes);
    // Not at the top of a file system: an ordinary folder.
    const std::string top = dir.Write("tree/home/data/.Trash-0/c.jpg", bytes);
    const auto check = RunCheck(Folders(dir / "tree"));
    EXPECT_EQ(check->view.pairs, (std::vector<ReportedPair>{{a, 3000, top}}));
    EXPECT_EQ(check->view.LastCall("NoteUnreadable"), "");
}

TEST(FindDuplicates, TrashFoldersAtTheTopOfAFileSystemAreNeverListed) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const std::string a = dir.Write("tree/a.jpg", bytes);
    dir.Write("outside/.Trash-0/files/bound.jpg", bytes);
    dir.MakeDir("tree/mnt");
    dir.MakeDir("tree/bound");
    const auto tmpfs = test::ScratchMount::Tmpfs(dir / "tree/mnt");
    if (!tmpfs.Mounted()) {
        GTEST_SKIP() << tmpfs.Why();
    }
    // A bind mount's top, on the same device as its parent.
    const auto bind = test::ScratchMount::Bind(dir / "outside", dir / "tree/bound");
    if (!bind.Mounted()) {
        GTEST_SKIP() << bind.Why();
    }
    dir.Write("tree/mnt/.Trash-0/files/a.jpg", bytes);
    dir.Write("tree/mnt/.Trash/0/files/a.jpg", bytes);
    const std::string trashy = dir.Write("tree/mnt/.Trashy/e.jpg", bytes);
    const std::string deeper = dir.Write("tree/mnt/deeper/.Trash-0/b.jpg", bytes);

    const auto whole = RunCheck(Folders(dir / "tree"));
    EXPECT_EQ(whole->view.pairs, (std::vector<ReportedPair>{{a, 3000, trashy}, {a, 3000, deeper}}));
    EXPECT_EQ(whole->view.LastCall("NoteUnreadable"), "");
    // A named folder at the top of its file system has its Trash left out too.
    const auto mount = RunCheck(Folders(dir / "tree/mnt"));
    EXPECT_EQ(mount->view.pairs, (std::vector<ReportedPair>{{trashy, 3000, deeper}}));
}

// The check's one notice, and nothing else, for each base named.
void ExpectBaseRefused(const std::vector<std::string>& bases, const std::string& target) {
    for (const std::string& base : bases) {
        const auto check = RunCheck(Folders(base, target));
        EXPECT_EQ(check->outcome, SearchOutcome::Warned) << base;
        EXPECT_EQ(check->view.calls.back(), std::string("Warn ") + texts::kBaseInTrash) << base;
        EXPECT_TRUE(check->view.pairs.empty()) << base;
    }
}

// A Trash holds copies the user threw away: as the standard they would let the
// originals they match go, and emptying the Trash would then lose both. Told by
// identity, however the folder is spelled; a target there stays allowed, so that
// trashed copies whose originals still exist can be cleared.
TEST(FindDuplicates, AFolderInTheHomeTrashIsNeverTheBase) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const test::ScratchDataHome home(dir / "data");
    const std::string trashed = dir.Write("data/Trash/files/a.jpg", bytes);
    dir.Write("data/Trash/files/album/b.jpg", bytes);
    dir.Write("data/Trash/info/a.jpg.trashinfo", "[Trash Info]\n");
    const std::string photo = dir.Write("photos/a.jpg", bytes);
    std::filesystem::create_directory_symlink(dir / "data/Trash/files", dir / "link");
    std::filesystem::create_directory_symlink(dir / "data/Trash", dir / "photos/trash-link");
    dir.MakeDir("x");
    ExpectBaseRefused({dir / "data/Trash/files", dir / "data/Trash/files/album/",
                       dir / "data/Trash", dir / "link", dir / "link/album",
                       dir / "x/../data/Trash/files", dir / "photos/trash-link/info"},
                      dir / "photos");
    EXPECT_TRUE(std::filesystem::exists(photo));

    // The folder holding the Trash (which is not walked), and the Trash as the target.
    EXPECT_EQ(RunCheck(Folders(dir / "data", dir / "photos"))->view.calls.back(),
              std::string("Warn ") + texts::kNoBaseFiles);
    EXPECT_EQ(RunCheck(Folders(dir / "photos", dir / "data/Trash/files"))->view.pairs,
              (std::vector<ReportedPair>{{photo, 3000, trashed},
                                         {photo, 3000, dir / "data/Trash/files/album/b.jpg"}}));

    // A base that may be read but not passed through cannot be climbed from; nothing
    // in it can be listed either, and the check says so as before.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    const std::string locked = dir.MakeDir("locked");
    dir.Write("locked/a.jpg", bytes);
    std::filesystem::permissions(locked, std::filesystem::perms(0444));
    const auto last =
        test::AsUser([&] { return RunCheck(Folders(locked, dir / "photos"))->view.calls.back(); });
    std::filesystem::permissions(locked, std::filesystem::perms(0755));
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, std::string("Warn ") + texts::kNoBaseFiles);
}

// At the top of a mount, ".Trash-UID" and ".Trash/UID" are Trash folders, also
// where another mount shows them elsewhere; a name alike below the top is not.
TEST(FindDuplicates, AFolderInAMountsTrashIsNeverTheBase) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const test::ScratchDataHome home(dir / "data");
    const auto tmpfs = test::ScratchMount::Tmpfs(dir / "stick");
    if (!tmpfs.Mounted()) {
        GTEST_SKIP() << tmpfs.Why();
    }
    const std::string uid = std::to_string(getuid());
    const std::string own = ".Trash-" + uid;
    dir.Write("stick/" + own + "/files/a.jpg", bytes);
    dir.Write("stick/.Trash/" + uid + "/files/a.jpg", bytes);
    dir.Write("stick/.Trash-1234/files/a.jpg", bytes);
    dir.Write("data/Trash/files/album/a.jpg", bytes);
    const std::string alike = dir.Write("stick/deeper/" + own + "/files/a.jpg", bytes);
    const std::string photo = dir.Write("photos/a.jpg", bytes);
    // The home Trash, its files folder and a mount's own Trash, each shown elsewhere.
    const auto wholeTrash = test::ScratchMount::Bind(dir / "data/Trash", dir / "bound-trash");
    const auto filesOnly = test::ScratchMount::Bind(dir / "data/Trash/files", dir / "bound-files");
    const auto stickTop = test::ScratchMount::Bind(dir / "stick", dir / "bound-stick");
    // Folders in a Trash bound elsewhere: ".." from there never leads through it.
    const auto album =
        test::ScratchMount::Bind(dir / "data/Trash/files/album", dir / "bound-album");
    const auto stickTrash = test::ScratchMount::Bind(dir / ("stick/" + own), dir / "bound-own");
    const auto stickFiles =
        test::ScratchMount::Bind(dir / ("stick/.Trash/" + uid + "/files"), dir / "bound-shared");
    // An overlay with a layer in a Trash shows the trashed files as its own.
    dir.MakeDir("layer");
    dir.MakeDir("upper");
    dir.MakeDir("work");
    const auto overlay =
        test::ScratchMount::Overlay(dir / "layer" + ":" + dir / "data/Trash/files/album",
                                    dir / "upper", dir / "work", dir / "overlaid");
    for (const auto* mount :
         {&wholeTrash, &filesOnly, &stickTop, &album, &stickTrash, &stickFiles, &overlay}) {
        if (!mount->Mounted()) {
            GTEST_SKIP() << mount->Why();
        }
    }
    std::filesystem::create_directory_symlink(dir / ("stick/" + own), dir / "link");
    ExpectBaseRefused(
        {dir / ("stick/" + own + "/files"), dir / ("stick/" + own),
         dir / ("stick/.Trash/" + uid + "/files"), dir / "stick/.Trash",
         dir / "stick/.Trash-1234/files", dir / "link/files", dir / "bound-trash/files/album",
         dir / "bound-files/album", dir / ("bound-stick/" + own + "/files"), dir / "bound-album",
         dir / "bound-own", dir / "bound-own/files", dir / "bound-shared", dir / "overlaid"},
        dir / "photos");
    EXPECT_TRUE(std::filesystem::exists(photo));
    // The mount's top, and a Trash's name below it, are ordinary folders.
    EXPECT_EQ(RunCheck(Folders(dir / "stick", dir / "photos"))->view.pairs,
              (std::vector<ReportedPair>{{alike, 3000, photo}}));
    EXPECT_EQ(RunCheck(Folders(dir / ("stick/deeper/" + own), dir / "photos"))->view.pairs,
              (std::vector<ReportedPair>{{alike, 3000, photo}}));
}

// Another user's home Trash, in the default layout, is a Trash too: a check run
// with sudo over /home never takes its copies for originals.
TEST(FindDuplicates, AnotherUsersHomeTrashIsATrashToo) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const test::ScratchDataHome home(dir / "data");
    const std::string trash = "home/alice/.local/share/Trash";
    const std::string trashed = dir.Write(trash + "/files/a.jpg", bytes);
    dir.Write(trash + "/files/album/b.jpg", bytes);
    dir.Write(trash + "/info/a.jpg.trashinfo", "[Trash Info]\n");
    const std::string own = dir.Write("home/alice/pics/a.jpg", bytes);
    const std::string photo = dir.Write("photos/a.jpg", bytes);
    ExpectBaseRefused({dir / (trash + "/files"), dir / (trash + "/files/album"), dir / trash},
                      dir / "photos");
    EXPECT_EQ(RunCheck(Folders(dir / "home", dir / "photos"))->view.pairs,
              (std::vector<ReportedPair>{{own, 3000, photo}}));
    // As the target, its copies are removed for good, each with its .trashinfo.
    const auto check = RunCheck(Folders(dir / "photos", dir / (trash + "/files")));
    ASSERT_EQ(check->view.listed.size(), 2U);
    for (const auto& [base, target] : check->view.listed) {
        TrashedFile trashedFile;
        EXPECT_EQ(DeleteProvenCopy(target, base, {}, DeletionMode::Trash, {}, &trashedFile).verdict,
                  DeletionVerdict::Deleted)
            << target.path;
    }
    EXPECT_FALSE(std::filesystem::exists(trashed));
    EXPECT_TRUE(std::filesystem::is_empty(dir / (trash + "/info")));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/Trash"));
}

// With links followed, a link into a Trash, from anywhere, is not followed; a link
// to a folder beside it is.
TEST(FindDuplicates, ALinkIntoATrashIsNotFollowed) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const test::ScratchDataHome home(dir / "data");
    dir.Write("data/Trash/files/a.jpg", bytes);
    dir.Write("data/Trash/files/album/b.jpg", bytes);
    const std::string kept = dir.Write("elsewhere/c.jpg", bytes);
    const std::string photo = dir.Write("photos/a.jpg", bytes);
    dir.MakeDir("tree");
    const std::pair<const char*, const char*> links[] = {
        {"tree/files", "data/Trash/files"},
        {"tree/album", "data/Trash/files/album"},
        {"tree/trash", "data/Trash"},
        {"tree/beside", "elsewhere"},
    };
    for (const auto& [link, to] : links) {
        std::filesystem::create_directory_symlink(dir / to, dir / link);
    }
    SearchRequest request = Folders(dir / "tree", dir / "photos");
    request.followLinks = true;
    EXPECT_EQ(RunCheck(request)->view.pairs,
              (std::vector<ReportedPair>{{dir / "tree/beside/c.jpg", 3000, photo}}));
    EXPECT_TRUE(std::filesystem::exists(kept));
}

// A folder of a Trash that a bind mount or an overlay shows inside the tree is not
// walked; below its Trash, as the target, it is.
TEST(FindDuplicates, AFolderOfATrashBoundInsideTheTreeIsNeverListed) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    const test::ScratchDataHome home(dir / "data");
    const auto tmpfs = test::ScratchMount::Tmpfs(dir / "stick");
    if (!tmpfs.Mounted()) {
        GTEST_SKIP() << tmpfs.Why();
    }
    const std::string own = ".Trash-" + std::to_string(getuid());
    const std::string a = dir.Write("tree/a.jpg", bytes);
    const std::string trashed = dir.Write("data/Trash/files/album/b.jpg", bytes);
    dir.Write("stick/" + own + "/files/c.jpg", bytes);
    dir.MakeDir("tree/home-files");
    dir.MakeDir("tree/album");
    dir.MakeDir("tree/stick-trash");
    dir.MakeDir("upper");
    dir.MakeDir("work");
    const test::ScratchMount mounts[] = {
        test::ScratchMount::Bind(dir / "data/Trash/files", dir / "tree/home-files"),
        test::ScratchMount::Bind(dir / "data/Trash/files/album", dir / "tree/album"),
        test::ScratchMount::Bind(dir / ("stick/" + own), dir / "tree/stick-trash"),
        test::ScratchMount::Overlay(dir / ("stick/" + own + "/files"), dir / "upper", dir / "work",
                                    dir / "tree/overlaid"),
    };
    for (const auto& mount : mounts) {
        if (!mount.Mounted()) {
            GTEST_SKIP() << mount.Why();
        }
    }
    EXPECT_EQ(RunCheck(Folders(dir / "tree"))->view.pairs, std::vector<ReportedPair>{});
    EXPECT_EQ(RunCheck(Folders(dir / "tree", dir / "data/Trash/files"))->view.pairs,
              (std::vector<ReportedPair>{{a, 3000, trashed}}));
}

TEST(FindDuplicates, WhatAFolderThatCannotBeEnteredHoldsIsNamed) {
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    dir.Write("tree/a.jpg", bytes);
    dir.Write("tree/shut/b.jpg", bytes);
    dir.Write("tree/shut/notes.txt", "not wanted");
    dir.Write("tree/shut/sub/c.jpg", bytes);
    namespace fs = std::filesystem;
    fs::permissions(dir.Path(), fs::perms(0755));
    // Listed, but its entries cannot be looked at nor entered.
    fs::permissions(dir / "tree/shut", fs::perms(0444));
    const auto told = test::AsUser([&] {
        const auto check = RunCheck(Folders(dir / "tree"));
        std::string text;
        for (const auto& call : check->view.calls) {
            if (call.starts_with("NoteUnreadable")) {
                text += call + "\n";
            }
        }
        return text + check->view.LastCall("ShowCounts");
    });
    fs::permissions(dir / "tree/shut", fs::perms(0755));
    if (!told) {
        GTEST_SKIP() << "cannot run as an ordinary user here";
    }
    // The file of an unwanted kind is no loss; the copy and the folder are.
    EXPECT_EQ(*told, "NoteUnreadable " + dir / "tree/shut/b.jpg: Permission denied\n" +
                         "NoteUnreadable " + dir / "tree/shut/sub/: Permission denied\n" +
                         "ShowCounts 1 1 0 0");
}

// Asks for the stop from inside the nth call of one kind, as a window's stop
// button does while the check yields to it.
class StoppingView : public RecordingView {
  public:
    StoppingView(std::string call, int nth) : call_(std::move(call)), nth_(nth) {}

    std::stop_source source;
    std::size_t callsAtStop = 0;

    void Yield() override {
        RecordingView::Yield();
        Count("Yield");
    }
    void AddDuplicatePair(const ListedFile& base, std::uint64_t size,
                          const ListedFile& target) override {
        RecordingView::AddDuplicatePair(base, size, target);
        Count("AddDuplicatePair");
    }
    void NoteUnreadable(const std::string& path, const std::string& reason) override {
        RecordingView::NoteUnreadable(path, reason);
        Count("NoteUnreadable");
    }

  private:
    void Count(const std::string& call) {
        if (call == call_ && ++seen_ == nth_) {
            source.request_stop();
            callsAtStop = calls.size();
        }
    }

    std::string call_;
    int nth_;
    int seen_ = 0;
};

TEST(FindDuplicates, AStopEndsTheCheckAndTheViewHearsNoMore) {
    TempDir dir;
    for (int i = 0; i < 40; ++i) {
        const std::string bytes = PatternBytes(1000 + static_cast<std::size_t>(i), 9);
        dir.Write("b/" + std::to_string(i) + "/f.jpg", bytes);
        dir.Write("t/" + std::to_string(i) + ".jpg", bytes);
    }
    const struct {
        const char* call;
        int nth;
        std::size_t pairs;  // kept by the view
    } cases[] = {
        {"Yield", 1, 0},  // the yield that starts the walk
        {"AddDuplicatePair", 3, 3},
        {"AddDuplicatePair", 40, 40},  // the last: not even the final counters follow
    };
    for (const unsigned readers : {1U, 8U}) {
        for (const auto& c : cases) {
            StoppingView view(c.call, c.nth);
            view.request = Folders(dir / "b", dir / "t");
            SearchTuning tuning = Tuning(std::chrono::hours(1), readers);
            tuning.stop = view.source.get_token();
            EXPECT_EQ(FindDuplicates(view, tuning), SearchOutcome::Stopped) << c.call << c.nth;
            EXPECT_EQ(view.calls.size(), view.callsAtStop) << c.call << c.nth << " " << readers;
            EXPECT_EQ(view.pairs.size(), c.pairs) << c.call << c.nth << " " << readers;
        }
        // Stopped before it began: the view is not called at all.
        StoppingView early("", 0);
        early.request = Folders(dir / "b", dir / "t");
        early.source.request_stop();
        SearchTuning tuning = Tuning(std::chrono::hours(1), readers);
        tuning.stop = early.source.get_token();
        EXPECT_EQ(FindDuplicates(early, tuning), SearchOutcome::Stopped);
        EXPECT_TRUE(early.calls.empty());
    }
}

// Tells how far the check has come.
class PhaseView : public RecordingView {
  public:
    enum Phase { Before, Listing, Comparing };
    std::atomic<Phase> phase{Before};

    void SetStatus(const std::string& text) override {
        RecordingView::SetStatus(text);
        if (text == texts::kStatusListing) {
            phase = Listing;
        } else if (text == texts::kStatusComparing) {
            phase = Comparing;
        }
    }
};

// Few folders of many files: on a 5 ms share each folder takes its reader
// seconds to list, however many readers run.
void MakeWideTree(const TempDir& dir, const std::string& name) {
    for (int folder = 0; folder < 8; ++folder) {
        for (int file = 0; file < 400; ++file) {
            dir.Write(name + "/" + std::to_string(folder) + "/" + std::to_string(file) + ".jpg",
                      "x");
        }
    }
}

// Many small folders, quick to list in parallel, of 3000 files of one size: the
// reading of their samples takes seconds.
void MakeSampledTree(const TempDir& dir, const std::string& name) {
    for (int file = 0; file < 3000; ++file) {
        dir.Write(name + "/" + std::to_string(file % 200) + "/" + std::to_string(file) + ".jpg",
                  PatternBytes(5000, static_cast<std::uint32_t>(file % 2900)));
    }
}

// From the moment a check is stopped, every request of the share takes half a second:
// the rest of its tree would take minutes, so a check that went on reading trips
// the guard, which lets the share answer again so that the test ends.
class StopMoment {
  public:
    explicit StopMoment(const test::SlowShare& share) : share_(share) {}

    void Now() {
        EXPECT_TRUE(share_.SetDelays("500"));
        guard_.emplace(std::chrono::seconds(10), [this] { share_.SetDelays("0"); });
    }
    bool Came() const { return guard_.has_value(); }
    // Whether the guard had to let the share go, once the check has returned.
    bool ReadOn() {
        guard_->Dismiss();
        return guard_->Fired();
    }

  private:
    const test::SlowShare& share_;
    std::optional<test::HangGuard> guard_;
};

TEST(FindDuplicates, AStopEndsACheckOnASlowShareWithoutReadingOn) {
    TempDir dir;
    MakeWideTree(dir, "wide");
    MakeSampledTree(dir, "sampled");
    const struct {
        const char* tree;
        unsigned readers;
        PhaseView::Phase phase;  // stopped some yields into it
    } cases[] = {
        {"wide", kDefaultIoThreads, PhaseView::Listing},
        {"wide", 1, PhaseView::Listing},
        {"sampled", kDefaultIoThreads, PhaseView::Comparing},
    };
    int shares = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " " + std::to_string(c.readers));
        // A fresh share each time: nothing the last check read is cached.
        const std::string point = dir / ("share" + std::to_string(shares++));
        const test::SlowShare share(dir / c.tree, point, 5);
        if (!share.Mounted()) {
            GTEST_SKIP() << share.Why();
        }
        PhaseView view;
        view.request = Folders(point);
        std::stop_source source;
        SearchTuning tuning = Tuning(std::chrono::milliseconds(10), c.readers);
        tuning.stop = source.get_token();
        StopMoment stop(share);
        int yields = 0;
        view.onYield = [&](RecordingView&) {
            if (view.phase == c.phase && ++yields == 2) {
                stop.Now();
                source.request_stop();
            }
        };
        const SearchOutcome outcome = FindDuplicates(view, tuning);
        ASSERT_TRUE(stop.Came()) << "the check ended before it was stopped";
        EXPECT_EQ(outcome, SearchOutcome::Stopped);
        EXPECT_FALSE(stop.ReadOn()) << "it went on reading after the stop";
    }
}

TEST(FindDuplicates, AViewThatThrowsDoesNotWaitForTheWholeTree) {
    TempDir dir;
    MakeWideTree(dir, "wide");
    const test::SlowShare share(dir / "wide", dir / "share", 5);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    RecordingView view;
    view.request = Folders(dir / "share");
    StopMoment thrown(share);
    int yields = 0;
    view.onYield = [&](RecordingView&) {
        // Some way into the walk, each folder of which takes its reader seconds.
        if (++yields == 10) {
            thrown.Now();
            throw std::runtime_error("the window is gone");
        }
    };
    EXPECT_THROW(FindDuplicates(view, Tuning(std::chrono::milliseconds(10))), std::runtime_error);
    ASSERT_TRUE(thrown.Came());
    EXPECT_FALSE(thrown.ReadOn()) << "it went on reading after the throw";
}

}  // namespace
}  // namespace pairsift
