#include "trash/RestoreFromTrash.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "ListedFiles.h"
#include "ScratchDataHome.h"
#include "ScratchMount.h"
#include "TempDir.h"
#include "deletion/CopyBatch.h"

namespace pairsift::test {

// What another process does just before each of the engine's next renames, in
// turn (an empty step does nothing): the moments between a restore's steps.
std::deque<std::function<void()>> beforeRenames;

}  // namespace pairsift::test

// The engine's renames come here first.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
    if (!pairsift::test::beforeRenames.empty()) {
        const std::function<void()> step = std::move(pairsift::test::beforeRenames.front());
        pairsift::test::beforeRenames.pop_front();
        if (step) {
            step();
        }
    }
    return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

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

// What a restore that did not happen leaves in the file's trash entry.
enum class Left : std::uint8_t {
    Untouched,  // the very file, untouched
    Touched,    // the file, with its bytes and .trashinfo, its change time moved on
    NotIt,      // not the file that was put there
};

// Checks that the trash entry of file holds what left says.
void ExpectLeft(const std::string& trash, const TrashedFile& file, Left left,
                const std::string& what) {
    const std::string entry = trash + "/files/" + file.entryName;
    EXPECT_EQ(IsTrashed(entry, file), left == Left::Untouched) << what;
    if (left != Left::NotIt) {
        EXPECT_EQ(ListedUnder(trash + "/files/", entry).identity, file.original.identity) << what;
        EXPECT_EQ(Slurp(entry), kBytes) << what;
        EXPECT_TRUE(fs::exists(trash + "/info/" + file.entryName + ".trashinfo")) << what;
    }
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
    std::string link;       // the link that names the target folder, if one does
    std::vector<std::string> targets;
    std::vector<FileIdentity> identities;
    BatchResult result;

    // names below the target folder; "differs" is kept as not a copy. With
    // namedLink the target folder is named by a link (link) to it; before runs once
    // the files are written.
    TrashedBatch(bool ownMount, const std::vector<std::string>& names, bool namedLink = false,
                 const std::function<void(TrashedBatch&)>& before = {}) {
        if (ownMount) {
            mount.emplace(test::ScratchMount::Tmpfs(dir / "mnt"));
            if (!mount->Mounted()) {
                return;
            }
        }
        const std::string top = ownMount ? dir / "mnt/" : dir.Path();
        root = top + "t/";
        if (namedLink) {
            fs::create_directory(root);
            link = top + "named";
            fs::create_directory_symlink(root, link);
            root = link + "/";
        }
        trash = ownMount ? dir / ("mnt/.Trash-" + std::to_string(getuid())) : dir / "data/Trash";
        elsewhere = top + "elsewhere";
        const std::string base = dir.Write("b/a.jpg", kBytes);
        std::string other = kBytes;
        other[10000] ^= 1;
        for (const std::string& name : names) {
            targets.push_back(dir.Write(root.substr(dir.Path().size()) + name,
                                        name == "differs.jpg" ? other : kBytes));
        }
        if (before) {
            before(*this);
        }
        std::vector<BatchPair> batch;
        for (const std::string& target : targets) {
            batch.push_back(
                BatchPair{ListedUnder(root, target), ListedUnder(dir / "b/", base), kBytes.size()});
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

// A stop asked for while a file goes back (the program ends) lets that file finish
// and begins no other: none is caught halfway, the rest stay in the Trash.
TEST(RestoreFromTrash, AStopLetsTheFileInHandGoBackAndBeginsNoOther) {
    TrashedBatch s(false, {"x.jpg", "y.jpg"});
    ASSERT_EQ(s.result.trashed.size(), 2U);
    std::stop_source stop;
    test::beforeRenames.push_back([&] { stop.request_stop(); });
    const std::vector<RestoreOutcome> outcomes =
        RestoreFromTrash(s.result.trashed, stop.get_token());
    test::beforeRenames.clear();
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_EQ(outcomes[0].verdict, RestoreVerdict::Restored);
    EXPECT_EQ(Slurp(s.targets[0]), kBytes);
    EXPECT_FALSE(fs::exists(s.trash + "/info/x.jpg.trashinfo"));
    EXPECT_FALSE(fs::exists(s.targets[1]));
    ExpectLeft(s.trash, s.result.trashed[1], Left::Untouched, "y.jpg");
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
        std::vector<RestoreVerdict> verdicts;  // any of these
        std::vector<int> errors;               // for Failed: any of these
        Left left;                             // what its trash entry holds afterwards
        bool needsMount = false;
        bool namedLink = false;  // the target folder is named by a link
    } cases[] = {
        {"its place was taken",
         [](TrashedBatch& s) { s.dir.Write(s.targets[0].substr(s.dir.Path().size()), "new"); },
         {RestoreVerdict::PlaceTaken},
         {},
         Left::Untouched},
        {"it was removed from the Trash",
         [](TrashedBatch& s) {
             fs::remove(s.trash + "/files/x.jpg");
             fs::remove(s.trash + "/info/x.jpg.trashinfo");
         },
         {RestoreVerdict::GoneFromTrash},
         {},
         Left::NotIt},
        // Most file systems give the new file the inode number the removed one had:
        // the file it seems to be, changed, for all that can be told.
        {"another file has its name in the Trash",
         [](TrashedBatch& s) {
             fs::remove(s.trash + "/files/x.jpg");
             s.dir.Write(s.trash.substr(s.dir.Path().size()) + "/files/x.jpg", kBytes);
         },
         {RestoreVerdict::GoneFromTrash, RestoreVerdict::ChangedInTrash},
         {},
         Left::NotIt},
        {"it was changed in the Trash",
         [](TrashedBatch& s) { fs::permissions(s.trash + "/files/x.jpg", fs::perms::owner_read); },
         {RestoreVerdict::ChangedInTrash},
         {},
         Left::Touched},
        {"the Trash was emptied",
         [](TrashedBatch& s) { fs::remove_all(s.trash); },
         {RestoreVerdict::GoneFromTrash},
         {},
         Left::NotIt},
        {"its folder is a link now",
         replaceFolder,
         {RestoreVerdict::Failed},
         {ELOOP, ENOTDIR},
         Left::Untouched},
        {"its folder is gone",
         [](TrashedBatch& s) { fs::remove_all(s.root + "sub"); },
         {RestoreVerdict::Failed},
         {ENOENT},
         Left::Untouched},
        {"another folder was renamed into its folder's place",
         [](TrashedBatch& s) {
             fs::rename(s.root + "sub", s.elsewhere);
             fs::create_directory(s.elsewhere + "-other");
             fs::rename(s.elsewhere + "-other", s.root + "sub");
         },
         {RestoreVerdict::FolderReplaced},
         {},
         Left::Untouched},
        {"the named folder's link leads elsewhere now",
         [](TrashedBatch& s) {
             fs::create_directories(s.elsewhere + "/sub");
             fs::remove(s.link);
             fs::create_directory_symlink(s.elsewhere, s.link);
         },
         {RestoreVerdict::FolderReplaced},
         {},
         Left::Untouched,
         false,
         true},
        {"its folder is another file system now",
         [](TrashedBatch& s) { s.mount.emplace(test::ScratchMount::Tmpfs(s.root + "sub")); },
         {RestoreVerdict::FolderReplaced},
         {},
         Left::Untouched,
         true},
        // Its .trashinfo must go with it, or not at all.
        {"the Trash's info folder cannot be opened",
         [](TrashedBatch& s) {
             fs::rename(s.trash + "/info", s.elsewhere + "-info");
             fs::create_directory_symlink(s.elsewhere + "-info", s.trash + "/info");
         },
         {RestoreVerdict::Failed},
         {ELOOP, ENOTDIR},
         Left::Untouched},
        {"its .trashinfo cannot be removed",
         [](TrashedBatch& s) {
             const std::string info = s.trash + "/info";
             s.mount.emplace(test::ScratchMount::Bind(info, info));
             if (s.mount->Mounted()) {
                 mount(nullptr, info.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
             }
         },
         {RestoreVerdict::Failed},
         {EROFS},
         Left::Touched,
         true},
    };
    for (const bool ownMount : {false, true}) {
        for (const auto& c : cases) {
            if (c.needsMount && ownMount) {
                continue;  // one mount over another is the same case
            }
            TrashedBatch s(ownMount, {"sub/x.jpg"}, c.namedLink);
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
            EXPECT_NE(std::find(c.verdicts.begin(), c.verdicts.end(), outcome.verdict),
                      c.verdicts.end())
                << what << ": " << static_cast<int>(outcome.verdict);
            if (outcome.verdict == RestoreVerdict::Failed) {
                EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), outcome.error),
                          c.errors.end())
                    << what << ": " << outcome.error;
            }
            ExpectLeft(s.trash, s.result.trashed[0], c.left, what);
            // Whatever stood at its place, or through the link, is as it was.
            EXPECT_EQ(Slurp(place), before) << what;
            EXPECT_FALSE(fs::exists(s.elsewhere + "/x.jpg")) << what;
            EXPECT_FALSE(fs::exists(s.elsewhere + "/sub/x.jpg")) << what;
            s.mount.reset();
        }
    }
}

// Two names of one file in one batch: each move of one changes the file's change
// time, which the other's record holds.
TEST(RestoreFromTrash, EveryNameOfAFileGoesBack) {
    for (const bool changedInTrash : {false, true}) {
        TrashedBatch s(false, {"x.jpg", "sub/y.jpg"}, false, [](TrashedBatch& b) {
            fs::remove(b.targets[1]);
            fs::create_hard_link(b.targets[0], b.targets[1]);
        });
        const std::string what = changedInTrash ? "changed in the Trash" : "as it was put there";
        ASSERT_EQ(s.result.trashed.size(), 2U) << what;
        ASSERT_EQ(s.identities[0], s.identities[1]) << what;
        if (changedInTrash) {
            fs::permissions(s.trash + "/files/x.jpg", fs::perms::owner_read);
        }
        const std::vector<RestoreOutcome> outcomes = RestoreFromTrash(s.result.trashed);
        ASSERT_EQ(outcomes.size(), 2U) << what;
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string name = what + " " + s.targets[i];
            if (changedInTrash) {
                EXPECT_EQ(outcomes[i].verdict, RestoreVerdict::ChangedInTrash) << name;
                ExpectLeft(s.trash, s.result.trashed[i], Left::Touched, name);
                EXPECT_FALSE(fs::exists(s.targets[i])) << name;
            } else {
                EXPECT_EQ(outcomes[i].verdict, RestoreVerdict::Restored) << name;
                EXPECT_EQ(ListedUnder(s.root, s.targets[i]).identity, s.identities[i]) << name;
            }
        }
        EXPECT_EQ(fs::is_empty(s.trash + "/files"), !changedInTrash) << what;
        EXPECT_EQ(fs::is_empty(s.trash + "/info"), !changedInTrash) << what;
    }
}

// Another process at work in the Trash or at the file's place while the file is
// being moved back: nothing but the file ever shows at its place.
TEST(RestoreFromTrash, ARivalMeanwhileNeverShowsAtItsPlace) {
    // Takes the file out of its trash entry and puts another file there.
    const auto swap = [](TrashedBatch& s) {
        return [&s] {
            fs::rename(s.trash + "/files/x.jpg", s.dir / "rival.jpg");
            s.dir.Write(s.trash.substr(s.dir.Path().size()) + "/files/x.jpg", "foreign");
        };
    };
    const struct {
        const char* what;
        // Before each rename of the restore, in turn.
        std::function<std::vector<std::function<void()>>(TrashedBatch&)> steps;
        RestoreVerdict verdict;
        int error;               // for Failed
        Left left;               // what its trash entry holds afterwards
        const char* placeAfter;  // what stands at its place afterwards
    } cases[] = {
        {"another file took its name in the Trash",
         [&](TrashedBatch& s) { return std::vector<std::function<void()>>{swap(s)}; },
         RestoreVerdict::GoneFromTrash, 0, Left::NotIt, ""},
        {"another file took its name in the Trash, and again once it was moved",
         [&](TrashedBatch& s) {
             return std::vector<std::function<void()>>{
                 swap(s), [&s] {
                     s.dir.Write(s.trash.substr(s.dir.Path().size()) + "/files/x.jpg", "squatter");
                 }};
         },
         RestoreVerdict::Failed, EEXIST, Left::NotIt, ""},
        {"its place was taken as it was moved",
         [](TrashedBatch& s) {
             return std::vector<std::function<void()>>{
                 {}, [&s] { s.dir.Write(s.targets[0].substr(s.dir.Path().size()), "new"); }};
         },
         RestoreVerdict::PlaceTaken, 0, Left::Touched, "new"},
    };
    for (const auto& c : cases) {
        TrashedBatch s(false, {"sub/x.jpg"});
        ASSERT_EQ(s.result.trashed.size(), 1U) << c.what;
        for (std::function<void()>& step : c.steps(s)) {
            test::beforeRenames.push_back(std::move(step));
        }
        const RestoreOutcome outcome = RestoreFromTrash(s.result.trashed[0]);
        test::beforeRenames.clear();
        EXPECT_EQ(outcome.verdict, c.verdict) << c.what;
        EXPECT_EQ(outcome.error, c.error) << c.what;
        ExpectLeft(s.trash, s.result.trashed[0], c.left, c.what);
        EXPECT_EQ(Slurp(s.targets[0]), c.placeAfter) << c.what;
    }
}

}  // namespace
}  // namespace pairsift
