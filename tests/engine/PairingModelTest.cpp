// Checks the indexed pairing against the plain loop it replaces (every base entry
// tried against every target entry in turn) on random trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "FakeTree.h"
#include "RecordingView.h"
#include "TempDir.h"
#include "Tuning.h"
#include "check/FindDuplicates.h"
#include "listing/FolderWalk.h"
#include "listing/WantedExtensions.h"
#include "pairing/DuplicatePairing.h"
#include "pairing/SampleReader.h"
#include "text/TextUtils.h"

namespace pairsift {
namespace {

using test::FakeTree;
using test::PatternBytes;
using test::RecordingView;
using test::ReportedPair;
using test::TempDir;
using test::Tuning;

enum class Layout { Apart, Same, TargetInside, BaseInside };

FileListing Selection(const std::string& folder, const SearchRequest& request) {
    FileListing listing;
    ListFilesRecursive(listing, NormalizedFolder(folder));
    return SelectWanted(listing, BuildWantedExtensions(request));
}

// The plain loop. byIndex retires entry j as a base when j is reported as a copy
// (for one tree without hard links); otherwise the file's identity is retired.
// A file taken as a base retires its other names.
std::vector<ReportedPair> PlainLoop(const FileListing& b, const FileListing& t, bool sameExtension,
                                    bool byIndex) {
    std::vector<ReportedPair> pairs;
    std::vector<std::uint64_t> baseSizes;
    for (const ListedEntry& entry : b) {
        baseSizes.push_back(entry.size);
    }
    std::set<FileIdentity> retired;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const ListedEntry& base = b[i];
        if (baseSizes[i] == 0 || retired.count(base.identity) != 0) {
            continue;
        }
        retired.insert(base.identity);  // a file is a base under its first name only
        for (std::size_t j = 0; j < t.size(); ++j) {
            const ListedEntry& target = t[j];
            if (base.size != target.size || base.identity == target.identity) {
                continue;
            }
            if (sameExtension &&
                LowerCase(ExtensionOf(base.path)) != LowerCase(ExtensionOf(target.path))) {
                continue;
            }
            SampleBuffer x{};
            SampleBuffer y{};
            if (!ReadSample(x, base.path, base.size) || !ReadSample(y, target.path, target.size) ||
                x != y) {
                continue;
            }
            pairs.push_back({base.path, target.size, target.path});
            if (byIndex) {
                baseSizes.at(j) = 0;
            } else {
                retired.insert(target.identity);
            }
        }
    }
    return pairs;
}

void MakeRandomTree(const TempDir& dir, std::mt19937& rng, bool hardLinks) {
    const char* folders[] = {"base/",     "base/d1/",    "base/d1/d2/",
                             "base/sub/", "base/sub/e/", "other/"};
    const char* exts[] = {".jpg", ".JPG", ".png", ".jpeg", ".txt", ".zip"};
    const std::size_t sizes[] = {0, 10, 4096, 5000, 9000, 20000};
    std::vector<std::string> made;
    const int count = 10 + static_cast<int>(rng() % 40);
    for (int k = 0; k < count; ++k) {
        const std::string name =
            std::string(folders[rng() % 6]) + "f" + std::to_string(k) + exts[rng() % 6];
        const std::size_t size = sizes[rng() % 6];
        std::string bytes = PatternBytes(size, static_cast<std::uint32_t>(rng() % 3));
        if (size > 9000 && rng() % 2 == 0) {
            bytes[size / 2] = static_cast<char>(bytes[size / 2] ^ 0x55);  // unsampled middle
        }
        made.push_back(dir.Write(name, bytes));
        if (hardLinks && rng() % 8 == 0) {
            const std::string alias =
                dir / (std::string(folders[rng() % 6]) + "h" + std::to_string(k) + exts[rng() % 6]);
            (void)link(made.back().c_str(), alias.c_str());
        }
    }
}

TEST(PairingModel, MatchesThePlainLoopOnRandomTrees) {
    const Layout layouts[] = {Layout::Apart, Layout::Same, Layout::TargetInside,
                              Layout::BaseInside};
    for (std::uint32_t seed = 0; seed < 48; ++seed) {
        std::mt19937 rng(seed);
        const Layout layout = layouts[seed % 4];
        const bool hardLinks = seed % 3 == 0;
        TempDir dir;
        MakeRandomTree(dir, rng, hardLinks);
        std::string base = dir / "base";
        std::string target;
        switch (layout) {
            case Layout::Apart:
                target = dir / "other";
                break;
            case Layout::Same:
                target = "";
                break;
            case Layout::TargetInside:
                target = dir / "base/sub";
                break;
            case Layout::BaseInside:
                target = dir / "base";
                base = dir / "base/sub";
                break;
        }
        dir.MakeDir("other");
        dir.MakeDir("base/sub");
        SearchRequest request;
        request.baseFolder = base;
        request.targetFolder = target;
        request.sameExtensionOnly = seed % 2 == 0;
        request.userExtensions = "txt";

        RecordingView view;
        view.request = request;
        if (FindDuplicates(view, Tuning(std::chrono::hours(1), 1)) != SearchOutcome::Completed) {
            continue;  // an empty selection: nothing to compare
        }
        // Any number of readers shows exactly what one reader shows, call by call.
        for (const unsigned readers : {2U, 8U}) {
            RecordingView parallel;
            parallel.request = request;
            FindDuplicates(parallel, Tuning(std::chrono::hours(1), readers));
            EXPECT_EQ(parallel.calls, view.calls) << "seed " << seed << ", " << readers;
        }
        const FileListing b = Selection(base, request);
        const FileListing t = Selection(target.empty() ? base : target, request);
        EXPECT_EQ(view.pairs, PlainLoop(b, t, request.sameExtensionOnly, false)) << "seed " << seed;
        if (layout == Layout::Same && !hardLinks) {
            EXPECT_EQ(view.pairs, PlainLoop(b, t, request.sameExtensionOnly, true))
                << "seed " << seed;
        }
    }
}

// One tree of enough files that the readers are judged and the pairing reads
// beside them while the identity order is still being built, a fifth of them
// under a second name: every call matches one reader's.
TEST(PairingModel, ManyReadersShowWhatOneShowsOnALargeTreeWithHardLinks) {
    TempDir dir;
    for (int k = 0; k < 1500; ++k) {
        const std::string folder = "t/" + std::to_string(k % 37) + "/";
        const std::string made =
            dir.Write(folder + "f" + std::to_string(k) + ".jpg",
                      PatternBytes(100 + static_cast<std::size_t>(k % 7) * 3000,
                                   static_cast<std::uint32_t>(k % 13)));
        if (k % 5 == 0) {
            const std::string alias = dir / (folder + "h" + std::to_string(k) + ".jpg");
            ASSERT_EQ(link(made.c_str(), alias.c_str()), 0);
        }
    }
    SearchRequest request;
    request.baseFolder = dir / "t";
    RecordingView one;
    one.request = request;
    ASSERT_EQ(FindDuplicates(one, Tuning(std::chrono::hours(1), 1)), SearchOutcome::Completed);
    for (const unsigned readers : {2U, 8U}) {
        RecordingView many;
        many.request = request;
        ASSERT_EQ(FindDuplicates(many, Tuning(std::chrono::hours(1), readers)),
                  SearchOutcome::Completed);
        EXPECT_EQ(many.calls, one.calls) << readers << " readers";
    }
}

// Files enough to fill many blocks of the listing, fewer where sanitizers slow
// every step tenfold.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PAIRSIFT_SANITIZED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PAIRSIFT_SANITIZED
#endif
#ifdef PAIRSIFT_SANITIZED
constexpr std::uint64_t kFakeFiles = 100000;
#else
constexpr std::uint64_t kFakeFiles = 1000000;
#endif

// A million files of a walk that exists in memory alone, through the real
// listing, selection and pairing: every path and size comes back as walked and
// selected, in order, and the pairs are the model's, for one reader and eight.
TEST(PairingModel, AFakeWalkOfAMillionFilesPairsAsItsModelSays) {
    const FakeTree tree(kFakeFiles);
    const std::string root = "/fake tree/";
    FileListing listing;
    tree.Walk(listing, root);
    const SearchRequest request;  // no audio, nor .txt: a fifth of the files left out
    const KTStringList wanted = BuildWantedExtensions(request);
    const auto isWanted = [&wanted](std::string_view name, std::uint64_t) {
        return IsWantedExt(ExtensionOf(name), wanted);
    };
    std::vector<std::string> kept;  // the model's selection
    std::size_t at = 0;
    std::size_t mismatches = 0;
    std::string path;
    tree.ForEachFile(
        root, [&](const std::string& file, std::uint64_t size, const FileIdentity& identity) {
            listing.PathInto(at, path);
            mismatches += path != file || listing.Size(at) != size ||
                          listing.Identity(at) != identity || listing.ThroughLink(at);
            ++at;
            if (isWanted(file, size)) {
                kept.push_back(file);
            }
        });
    ASSERT_EQ(at, tree.Files());
    ASSERT_EQ(listing.size(), tree.Files());
    EXPECT_EQ(mismatches, 0U);

    const FileListing selection = SelectWanted(listing, wanted);
    ASSERT_EQ(selection.size(), kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        selection.PathInto(k, path);
        ASSERT_EQ(path, kept[k]) << k;
    }

    const std::vector<ReportedPair> expected = tree.Pairs(root, isWanted);
    ASSERT_GT(expected.size(), tree.Files() / 20);
    std::vector<std::string> oneReader;
    for (const unsigned readers : {1U, 8U}) {
        RecordingView view;
        YieldPacer pacer(view, std::chrono::hours(1));
        PairingOptions options;
        options.baseRootLength = static_cast<std::uint32_t>(root.size());
        options.targetRootLength = options.baseRootLength;
        options.ioThreads = readers;
        options.readSample = [&tree](const FileListing& list, std::uint32_t entry) {
            return tree.Print(list, entry);
        };
        PairDuplicates(view, pacer, selection, selection, options);
        EXPECT_TRUE(view.pairs == expected) << readers << " readers: " << view.pairs.size()
                                            << " pairs, " << expected.size() << " expected";
        if (readers == 1) {
            oneReader = std::move(view.calls);
        } else {
            EXPECT_TRUE(view.calls == oneReader) << readers << " readers";
        }
    }
}

}  // namespace
}  // namespace pairsift
