#include "RestoreFromTrash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "CopyBatch.h"
#include "ListedFiles.h"
#include "ScratchDataHome.h"
#include "ScratchMount.h"
#include "TempDir.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::ListedUnder;
using test::PatternBytes;
using test::Slurp;
using test::TempDir;

class Quiet final : public BatchProgress {
  public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

const std::string kBytes = PatternBytes(20000, 7);

// Whether path is the very file that was put in the Trash, untouched: not merely
// one with its inode number.
bool IsTrashed(const std::string& path, const TrashedFile& file) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 &&
           FileIdentity{st.st_dev, st.st_ino} == file.original.identity &&
           st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec == file.changedNs;
}

// A batch that moved target copies to the Trash: the home trash, or the one at
// the top of a tmpfs of their own.
struct TrashedBatch {
    TempDir dir;
    const test::ScratchDataHome home{dir / "data"};
    std::optional<test::ScratchMount> mount;
    std::string root;       // the named target folder
    std::string trash;      // where the copies went
    std::string elsewhere;  // a folder on the targets' own file system
    std::vector<std::string> targets;
    std::vector<FileIdentity> identities;
    BatchResult result;

    // names below the target folder; "differs" is kept as not a copy.
    TrashedBatch(bool ownMount, const std::vector<std::string>& names) {
        if (ownMount) {
            mount.emplace(test::ScratchMount::Tmpfs(dir / "mnt"));
            if (!mount->Mounted()) {
                return;
            }
        }
        root = ownMount ? dir / "mnt/t/" : dir / "t/";
        trash = ownMount ? dir / ("mnt/.Trash-" + std::to_string(getuid())) : dir / "data/Trash";
        elsewhere = ownMount ? dir / "mnt/elsewhere" : dir / "elsewhere";
        const std::string base = dir.Write("b/a.jpg", kBytes);
        std::string other = kBytes;
        other[10000] ^= 1;
        std::vector<BatchPair> batch;
        for (const std::string& name : names) {
            targets.push_back(dir.Write(root.substr(dir.Path().size()) + name,
                                        name == "differs.jpg" ? other : kBytes));
            batch.push_back(BatchPair{ListedUnder(root, targets.back()),
                                      ListedUnder(dir / "b/", base), kBytes.size()});
            identities.push_back(batch.back().target.identity);
        }
        Quiet quiet;
        result = DeleteTargetCopies(batch, DeletionMode::Trash, quiet);
    }
    bool Ready() const { return !mount || mount->Mounted(); }
};

TEST(RestoreFromTrash, ABatchInTheTrashGoesBackWhereItWas) {
    for (const bool ownMount : {false, true}) {
        TrashedBatch s(ownMount, {"x.jpg", "differs.jpg", "sub/x.jpg", "odd, \"name\"\n.jpg"});
        if (!s.Ready()) {
            std::cout << "[ SKIPPED  ] the mount's own trash: " << s.mount->Why() << "\n";
            continue;
        }
        const char* where = ownMount ? "mount" : "home";
        ASSERT_EQ(s.result.deleted, 3U) << where;
        // Each moved file, in order, with what finds it again; the one kept is not there.
        ASSERT_EQ(s.result.trashed.size(), 3U) << where;
        const std::vector<std::pair<std::size_t, std::string>> moved = {
            {0, "x.jpg"}, {2, "x.jpg.2"}, {3, "odd, \"name\"\n.jpg"}};
        for (std::size_t i = 0; i < moved.size(); ++i) {
            const TrashedFile& t = s.result.trashed[i];
            EXPECT_EQ(t.trashFolder, s.trash) << where;
            EXPECT_EQ(t.entryName, moved[i].second) << where;
            EXPECT_EQ(t.original.path, s.targets[moved[i].first]) << where;
            EXPECT_EQ(t.original.rootLength, s.root.size()) << where;
            EXPECT_EQ(t.original.identity, s.identities[moved[i].first]) << where;
            EXPECT_NE(t.changedNs, 0) << where;
            EXPECT_FALSE(fs::exists(t.original.path)) << where;
        }
        const std::vector<RestoreOutcome> outcomes = RestoreFromTrash(s.result.trashed);
        ASSERT_EQ(outcomes.size(), 3U);
        for (std::size_t i = 0; i < moved.size(); ++i) {
            EXPECT_EQ(outcomes[i].verdict, RestoreVerdict::Restored) << where << " " << i;
            const std::string& path = s.targets[moved[i].first];
            EXPECT_EQ(Slurp(path), kBytes) << where << " " << path;
            // Renamed back, never copied: the very file.
            EXPECT_EQ(ListedUnder(s.root, path).identity, s.identities[moved[i].first]) << where;
        }
        EXPECT_TRUE(fs::is_empty(s.trash + "/files")) << where;
        EXPECT_TRUE(fs::is_empty(s.trash + "/info")) << where;
        // Taken back already: a second undo finds nothing to do.
        for (const RestoreOutcome& again : RestoreFromTrash(s.result.trashed)) {
            EXPECT_EQ(again.verdict, RestoreVerdict::GoneFromTrash) << where;
        }
    }
}

// A delete mode that leaves nothing in the Trash leaves nothing to take back.
TEST(RestoreFromTrash, OnlyTheTrashIsRecorded) {
    TempDir dir;
    const std::string base = dir.Write("b/a.jpg", kBytes);
    const std::string copy = dir.Write("t/c.jpg", kBytes);
    Quiet quiet;
    const BatchResult result = DeleteTargetCopies(
        {BatchPair{ListedUnder(dir / "t/", copy), ListedUnder(dir / "b/", base), kBytes.size()}},
        DeletionMode::Delete, quiet);
    EXPECT_EQ(result.deleted, 1U);
    EXPECT_TRUE(result.trashed.empty());
}

TEST(RestoreFromTrash, WhatChangedMeanwhileKeepsTheFileInTheTrash) {
    const auto replaceFolder = [](TrashedBatch& s) {
        fs::rename(s.root + "sub", s.elsewhere);
        fs::create_directory_symlink(s.elsewhere, s.root + "sub");
    };
    const struct {
        const char* what;
        std::function<void(TrashedBatch&)> change;
        RestoreVerdict verdict;
        std::vector<int> errors;  // for Failed: any of these
        bool inTrash;             // the file is still in its trash entry afterwards
        bool needsMount = false;
    } cases[] = {
        {"its place was taken",
         [](TrashedBatch& s) { s.dir.Write(s.targets[0].substr(s.dir.Path().size()), "new"); },
         RestoreVerdict::PlaceTaken,
         {},
         true},
        {"it was removed from the Trash",
         [](TrashedBatch& s) {
             fs::remove(s.trash + "/files/x.jpg");
             fs::remove(s.trash + "/info/x.jpg.trashinfo");
         },
         RestoreVerdict::GoneFromTrash,
         {},
         false},
        // Most file systems give the new file the inode number the removed one had.
        {"another file has its name in the Trash",
         [](TrashedBatch& s) {
             fs::remove(s.trash + "/files/x.jpg");
             s.dir.Write(s.trash.substr(s.dir.Path().size()) + "/files/x.jpg", kBytes);
         },
         RestoreVerdict::GoneFromTrash,
         {},
         false},
        {"the Trash was emptied",
         [](TrashedBatch& s) { fs::remove_all(s.trash); },
         RestoreVerdict::GoneFromTrash,
         {},
         false},
        {"its folder is a link now", replaceFolder, RestoreVerdict::Failed, {ELOOP, ENOTDIR}, true},
        {"its folder is gone",
         [](TrashedBatch& s) { fs::remove_all(s.root + "sub"); },
         RestoreVerdict::Failed,
         {ENOENT},
         true},
        {"its folder is another file system now",
         [](TrashedBatch& s) { s.mount.emplace(test::ScratchMount::Tmpfs(s.root + "sub")); },
         RestoreVerdict::Failed,
         {EXDEV},
         true,
         true},
    };
    for (const bool ownMount : {false, true}) {
        for (const auto& c : cases) {
            if (c.needsMount && ownMount) {
                continue;  // one mount over another is the same case
            }
            TrashedBatch s(ownMount, {"sub/x.jpg"});
            if (!s.Ready()) {
                std::cout << "[ SKIPPED  ] the mount's own trash: " << s.mount->Why() << "\n";
                break;
            }
            const std::string what = std::string(c.what) + (ownMount ? " (mount)" : " (home)");
            ASSERT_EQ(s.result.trashed.size(), 1U) << what;
            c.change(s);
            if (c.needsMount && !s.mount->Mounted()) {
                std::cout << "[ SKIPPED  ] " << what << ": " << s.mount->Why() << "\n";
                continue;
            }
            const std::string place = s.targets[0];
            const bool placeTaken = fs::exists(fs::symlink_status(place));
            const std::string before = placeTaken ? Slurp(place) : "";
            const RestoreOutcome outcome = RestoreFromTrash(s.result.trashed[0]);
            EXPECT_EQ(outcome.verdict, c.verdict) << what;
            if (c.verdict == RestoreVerdict::Failed) {
                EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), outcome.error),
                          c.errors.end())
                    << what << ": " << outcome.error;
            }
            const std::string entry = s.trash + "/files/x.jpg";
            EXPECT_EQ(IsTrashed(entry, s.result.trashed[0]), c.inTrash) << what;
            if (c.inTrash) {
                EXPECT_EQ(Slurp(entry), kBytes) << what;
                EXPECT_TRUE(fs::exists(s.trash + "/info/x.jpg.trashinfo")) << what;
            }
            // Whatever stood at its place, or through the link, is as it was.
            EXPECT_EQ(Slurp(place), before) << what;
            EXPECT_FALSE(fs::exists(s.elsewhere + "/x.jpg")) << what;
            s.mount.reset();
        }
    }
}

}  // namespace
}  // namespace pairsift
