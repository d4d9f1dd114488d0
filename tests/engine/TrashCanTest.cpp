/*
 * Tests the trash side of deletion. TrashCan moves a file into the right trash folder with its
 * .trashinfo, TrashInfo percent-encodes the recorded path, TrashPlaces finds the home data folder,
 * and TrashLocation tells whether a folder already lies in a trash. Most tests build a scratch
 * tree, point the home trash into it through ScratchDataHome, then call DeleteProvenCopy or
 * TrashCan::MoveIn and check the moved bytes and the info file's Path line. Mount cases use tmpfs
 * and bind mounts from ScratchMount and are skipped where those cannot be made; some cases need
 * root. Failures are checked to leave the file in place and no stray .trashinfo.
 */
#include "trash/TrashCan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "AsUser.h"
#include "DeepChain.h"
#include "DescriptorLimit.h"
#include "ListedFiles.h"
#include "ScopedEnv.h"
#include "ScratchDataHome.h"
#include "ScratchMount.h"
#include "TempDir.h"
#include "Undeletable.h"
#include "deletion/DeletionRule.h"
#include "platform/Platform.h"
#include "platform/UniqueFd.h"
#include "trash/TrashInfo.h"
#include "trash/TrashLocation.h"
#include "trash/TrashPlaces.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::ListedUnder;
using test::PatternBytes;
using test::ScopedEnv;
using test::ScratchDataHome;
using test::Slurp;
using test::TempDir;

// The info file ends in "DeletionDate=YYYY-MM-DDThh:mm:ss" and a newline.
bool EndsWithDeletionDate(std::string_view info) {
    // Each # in the pattern stands for one digit and every other byte must match exactly; the
    // leading newline makes the date a line of its own. The pattern is 34 bytes long.
    const std::string_view shape = "\nDeletionDate=####-##-##T##:##:##\n";
    // A text shorter than the 34-byte pattern cannot end in it.
    if (info.size() < shape.size()) {
        return false;
    }
    const std::string_view tail = info.substr(info.size() - shape.size());
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = tail[i] >= '0' && tail[i] <= '9';
        // At a # position any non-digit fails; at any other position any differing byte fails.
        if (shape[i] == '#' ? !digit : tail[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// Letters, digits, / and the bytes -_.~!*'() stay as they are. Everything else becomes %XX with
// upper-case hex: a blank, % itself, a tab, bytes above 127 one by one, and #?&=+.
TEST(TrashCan, PathsArePercentEncoded) {
    const struct {
        std::string path;
        std::string encoded;
    } cases[] = {
        {"/home/u/a b.jpg", "/home/u/a%20b.jpg"},
        {"/home/u/100%.jpg", "/home/u/100%25.jpg"},
        {"/home/u/bad\xff.jpg", "/home/u/bad%FF.jpg"},
        {"/home/u/사진.jpg", "/home/u/%EC%82%AC%EC%A7%84.jpg"},
        {"/a-b_c.d~e!f*g'h(i)", "/a-b_c.d~e!f*g'h(i)"},
        {"/tab\there/#?&=+", "/tab%09here/%23%3F%26%3D%2B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrashInfo::EncodePath(c.path), c.encoded) << c.path;
    }
}

// Three copies under t/ hold the same bytes as base/a.jpg. Each is deleted in Trash mode against
// that original and must land in the home trash under data/Trash.
TEST(TrashCan, AProvenCopyGoesToTheHomeTrashWithItsInfo) {
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    const std::string bytes = PatternBytes(9000);
    const std::string original = dir.Write("base/a.jpg", bytes);
    std::vector<std::string> copies;
    // The first name mixes a blank, % and a byte that is not UTF-8; the last two are both x.jpg in
    // different folders, which forces a name clash in the trash.
    for (const char* name : {"t/odd name 100%\xff.jpg", "t/x.jpg", "t/again/x.jpg"}) {
        copies.push_back(dir.Write(name, bytes));
    }
    for (const std::string& copy : copies) {
        // The copy comes first and the original it is proven against second; each is listed under
        // its own root folder.
        const DeletionOutcome outcome =
            DeleteProvenCopy(ListedUnder(dir / "t/", copy), ListedUnder(dir / "base/", original),
                             {}, DeletionMode::Trash);
        EXPECT_EQ(outcome.verdict, DeletionVerdict::Deleted) << copy;
        EXPECT_FALSE(fs::exists(copy));
    }
    EXPECT_TRUE(fs::exists(original));
    const std::string trash = dir / "data/Trash/";
    const struct {
        std::string entry;
        std::string path;
    } expected[] = {
        {"odd name 100%\xff.jpg", copies[0]},
        {"x.jpg", copies[1]},
        {"x.jpg.2", copies[2]},  // a clash gets a name of its own
    };
    // The entry keeps the file name's raw bytes, the Path line holds the percent-encoded full
    // path, and the second x.jpg has become x.jpg.2.
    for (const auto& e : expected) {
        EXPECT_EQ(Slurp(trash + "files/" + e.entry), bytes) << e.entry;
        const std::string info = Slurp(trash + "info/" + e.entry + ".trashinfo");
        EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + TrashInfo::EncodePath(e.path) + "\n"))
            << info;
        EXPECT_TRUE(EndsWithDeletionDate(info)) << info;
    }
}

TEST(TrashCan, AFailedMoveLeavesNoInfoBehind) {
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    const std::string bytes = PatternBytes(9000);
    const std::string original = dir.Write("base/a.jpg", bytes);
    const std::string copy = dir.Write("t/locked/x.jpg", bytes);
    // Undeletable makes the copy unmovable where the system allows it; where it cannot, the test
    // is skipped rather than failed.
    test::Undeletable lock(copy);
    if (!lock.Active()) {
        GTEST_SKIP() << "no way to make a file unmovable here";
    }
    // The move fails, so any .trashinfo written ahead of it must have been taken back, and nothing
    // may sit in files.
    const DeletionOutcome outcome =
        DeleteProvenCopy(ListedUnder(dir / "t/", copy), ListedUnder(dir / "base/", original), {},
                         DeletionMode::Trash);
    EXPECT_EQ(outcome.verdict, DeletionVerdict::Failed);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::is_empty(dir / "data/Trash/info"));
    EXPECT_TRUE(fs::is_empty(dir / "data/Trash/files"));
}

TEST(TrashCan, LongNamesAreShortenedKeepingTheirExtension) {
    const std::string korean = "사진";  // three bytes a character
    // Entry names are kept to 245 bytes so that adding ".trashinfo", 10 bytes, stays within 255.
    // For example, 250 x's plus .jpg become 241 x's plus .jpg. A short name gets the attempt
    // appended, as in a.jpg.3, while a shortened one carries it before the extension: 239 x's plus
    // ".2.jpg" is again 245 bytes.
    const struct {
        std::string name;
        int attempt;
        std::string expected;
    } cases[] = {
        {"a.jpg", 1, "a.jpg"},
        {"a.jpg", 3, "a.jpg.3"},
        {std::string(245, 'x'), 1, std::string(245, 'x')},
        {std::string(250, 'x') + ".jpg", 1, std::string(241, 'x') + ".jpg"},
        {std::string(250, 'x') + ".jpg", 2, std::string(239, 'x') + ".2.jpg"},
        // Never cut inside a character.
        [&] {
            // The name is y followed by three-byte characters until it reaches at least 260 bytes:
            // 1 + 87 × 3 = 262.
            std::string name = "y";
            while (name.size() < 260) {
                name += korean;
            }
            std::string cut = "y";
            // The expected cut takes whole characters while they fit in 241 bytes: 1 + 80 × 3 =
            // 241 exactly, then .png makes 245.
            while (cut.size() + 3 <= 241) {
                cut += korean;
            }
            return decltype(cases[0]){name + ".png", 1, cut + ".png"};
        }(),
        // Not UTF-8 at all: cut where the limit falls, never to nothing.
        {"." + std::string(254, '\x80'), 1, "." + std::string(244, '\x80')},
        {std::string(250, '\x80') + ".jpg", 1, std::string(241, '\x80') + ".jpg"},
    };
    // In the last two cases the bytes are not UTF-8, so the cut falls at the limit. A name made of
    // a dot and its tail loses bytes from its end and keeps the dot, giving 1 + 244 = 245.
    for (const auto& c : cases) {
        const std::string entry = TrashCan::EntryName(c.name, c.attempt);
        EXPECT_EQ(entry, c.expected) << c.name.size() << " bytes, attempt " << c.attempt;
        // Every entry's .trashinfo name must fit the usual 255-byte limit on a single name.
        EXPECT_LE(entry.size() + std::string(".trashinfo").size(), 255U);
    }

    // Such a file goes to the Trash, and its .trashinfo keeps the whole path.
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    const std::string bytes = PatternBytes(9000);
    const std::string original = dir.Write("base/a.jpg", bytes);
    // 254 bytes, so a real deletion needs the shortened entry name in both files and info.
    const std::string longName = std::string(250, 'z') + ".jpg";
    const std::string copy = dir.Write("t/" + longName, bytes);
    EXPECT_EQ(DeleteProvenCopy(ListedUnder(dir / "t/", copy), ListedUnder(dir / "base/", original),
                               {}, DeletionMode::Trash)
                  .verdict,
              DeletionVerdict::Deleted);
    const std::string entry = TrashCan::EntryName(longName, 1);
    EXPECT_EQ(Slurp(dir / "data/Trash/files/" + entry), bytes);
    // The entry is short, but the Path line keeps the whole original path.
    EXPECT_TRUE(Slurp(dir / ("data/Trash/info/" + entry + ".trashinfo"))
                    .starts_with("[Trash Info]\nPath=" + TrashInfo::EncodePath(copy) + "\n"));
}

TEST(TrashCan, WithoutHomeTheHomeTrashComesFromThePasswordDatabase) {
    // Both variables are unset for this test, so FromProcess must fall back to the password
    // database's home for the current uid.
    const ScopedEnv noData("XDG_DATA_HOME", nullptr);
    const ScopedEnv noHome("HOME", nullptr);
    const TrashPlaces::Environment env = TrashPlaces::FromProcess();
    const passwd* user = getpwuid(getuid());
    // Without a usable absolute home in the database there is no home trash at all, shown by an
    // empty data home.
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/') {
        EXPECT_TRUE(env.dataHome.empty());  // no home trash at all
        return;
    }
    const std::string home = user->pw_dir;
    // The data home is .local/share below the database's home folder.
    EXPECT_EQ(env.dataHome, (home == "/" ? "" : home) + "/.local/share");
    EXPECT_NE(env.dataHome, "/.local/share");
}

// A file in photos/ on a tmpfs of its own; the home trash lies on another mount.
struct OtherMount {
    TempDir dir;
    // Declared after dir, so it is unmounted before dir is removed; members are destroyed in
    // reverse order.
    test::ScratchMount mount = test::ScratchMount::Tmpfs(dir / "mnt");
    std::string top = dir / "mnt";
    std::string file;
    // The data home lies outside the tmpfs, so the home trash is always on another file system
    // than the photo.
    const ScratchDataHome home{dir / "data"};

    OtherMount() {
        // The photo is written only when the mount exists; callers check Mounted before using
        // file.
        if (mount.Mounted()) {
            file = dir.Write("mnt/photos/a.jpg", "a");
        }
    }
    // Moves the file to the Trash; the trash folder it went to, or the errno.
    std::pair<std::string, int> Trash(const std::string& name = "a.jpg") const {
        // MoveIn takes the folder's descriptor, the entry name in it, and the full path to record.
        const platform::UniqueFd photos(open((top + "/photos").c_str(), O_RDONLY | O_DIRECTORY));
        const auto entry = TrashCan(TrashPlaces::FromProcess())
                               .MoveIn(photos.Get(), name, top + "/photos/" + name);
        // On failure the folder text is empty and the errno comes back; on success the errno part
        // is 0.
        return {entry ? entry->TrashFolder() : std::string(), entry.error()};
    }
};

// Each case prepares the top of a fresh tmpfs and names the trash MoveIn must choose. A sticky,
// real .Trash gives .Trash/UID, and any other shape falls back to .Trash-UID. When .Trash-UID
// cannot be used either, nothing is chosen and MoveIn fails with EXDEV.
TEST(TrashCan, AFileOnAnotherMountUsesThatMountsTrashOrNone) {
    const std::string uid = std::to_string(getuid());
    const auto sharedTrash = [](const std::string& top) {
        fs::create_directory(top + "/.Trash");
        // 01777 sets the sticky bit and full permissions, the shape a shared .Trash must have to
        // be used.
        chmod((top + "/.Trash").c_str(), 01777);
    };
    const struct {
        const char* what;
        std::function<void(const std::string& top)> prepare;
        std::string folder;  // under top; empty: no trash can be used
        bool needsRoot = false;
    } cases[] = {
        {"a shared sticky .Trash", sharedTrash, "/.Trash/" + uid},
        {"a .Trash without the sticky bit",
         [](const std::string& top) { fs::create_directory(top + "/.Trash"); }, "/.Trash-" + uid},
        {"a .Trash that is a link",
         [](const std::string& top) {
             fs::create_directory(top + "/elsewhere");
             chmod((top + "/elsewhere").c_str(), 01777);
             fs::create_directory_symlink(top + "/elsewhere", top + "/.Trash");
         },
         "/.Trash-" + uid},
        {"no .Trash", [](const std::string&) {}, "/.Trash-" + uid},
        {"a .Trash/UID made by another user",
         [&](const std::string& top) {
             sharedTrash(top);
             fs::create_directory(top + "/.Trash/" + uid);
             // Giving the per-user folder to another owner needs root, so this case is marked
             // needsRoot.
             EXPECT_EQ(chown((top + "/.Trash/" + uid).c_str(), 65534, 65534), 0);
         },
         "/.Trash-" + uid, true},
        {"a .Trash/UID/files that is a link",
         [&](const std::string& top) {
             sharedTrash(top);
             fs::create_directories(top + "/.Trash/" + uid + "/info");
             fs::create_directory(top + "/away");
             // A per-user trash whose files folder is a link is not used; .Trash-UID is used
             // instead.
             fs::create_directory_symlink(top + "/away", top + "/.Trash/" + uid + "/files");
         },
         "/.Trash-" + uid},
        {"its .Trash-UID is a file",
         [&](const std::string& top) { std::ofstream(top + "/.Trash-" + uid) << "x"; }, ""},
    };
    for (const auto& c : cases) {
        OtherMount m;
        if (!m.mount.Mounted()) {
            // GTEST_SKIP ends the whole test, so without a tmpfs no case runs.
            GTEST_SKIP() << m.mount.Why();
        }
        // Root-only cases are passed over, not failed.
        if (c.needsRoot && getuid() != 0) {
            continue;
        }
        c.prepare(m.top);
        const auto [folder, error] = m.Trash();
        // A file on another mount never falls back to the home trash.
        EXPECT_FALSE(fs::exists(m.dir / "data/Trash")) << c.what;  // not the home trash
        // No usable trash: MoveIn must fail with EXDEV, and the file must be neither moved nor
        // copied.
        if (c.folder.empty()) {
            EXPECT_EQ(folder, "") << c.what;
            EXPECT_EQ(error, EXDEV) << c.what;
            EXPECT_TRUE(fs::exists(m.file)) << c.what;  // nothing moved, nothing copied
            continue;
        }
        EXPECT_EQ(folder, m.top + c.folder) << c.what;
        EXPECT_FALSE(fs::exists(m.file)) << c.what;
        // Relative to the top folder, as desktops record it for these trash folders.
        EXPECT_TRUE(Slurp(m.top + c.folder + "/info/a.jpg.trashinfo")
                        .starts_with("[Trash Info]\nPath=photos/a.jpg\n"))
            << c.what;
    }
}

// The trash a proven copy went to, found from where its file now lies.
TEST(TrashCan, TheTopFolderIsTheMountsNotTheNamedFoldersPath) {
    const std::string uid = std::to_string(getuid());
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    const std::string bytes = PatternBytes(9000);
    const std::string original = dir.Write("base/a.jpg", bytes);
    const struct {
        const char* what;
        // Makes the named target folder; returns the mount's top.
        std::function<std::string(std::vector<test::ScratchMount>&)> make;
        std::string recorded;  // the .trashinfo's path
    } cases[] = {
        {"a named folder that is a link onto another file system",
         [&](std::vector<test::ScratchMount>& mounts) {
             mounts.push_back(test::ScratchMount::Tmpfs(dir / "mnt"));
             fs::create_directories(dir / "mnt/deep/pics");
             fs::create_directory_symlink(dir / "mnt/deep/pics", dir / "photos");
             return dir / "mnt";
         },
         "deep/pics/x.jpg"},
        {"a folder bind-mounted inside the home's own file system",
         [&](std::vector<test::ScratchMount>& mounts) {
             fs::create_directories(dir / "real");
             mounts.push_back(test::ScratchMount::Bind(dir / "real", dir / "photos"));
             return dir / "photos";
         },
         "x.jpg"},
    };
    for (const auto& c : cases) {
        std::vector<test::ScratchMount> mounts;
        // make pushes its mount and returns the mount's top, so mounts.back() is the mount to
        // check.
        const std::string top = c.make(mounts);
        if (!mounts.back().Mounted()) {
            GTEST_SKIP() << mounts.back().Why();
        }
        // Written after mounting, so the file lands on the mounted file system.
        const std::string copy = dir.Write("photos/x.jpg", bytes);
        const DeletionOutcome outcome =
            DeleteProvenCopy(ListedUnder(dir / "photos/", copy),
                             ListedUnder(dir / "base/", original), {}, DeletionMode::Trash);
        EXPECT_EQ(outcome.verdict, DeletionVerdict::Deleted) << c.what;
        EXPECT_EQ(Slurp(top + "/.Trash-" + uid + "/files/x.jpg"), bytes) << c.what;
        EXPECT_TRUE(Slurp(top + "/.Trash-" + uid + "/info/x.jpg.trashinfo")
                        .starts_with("[Trash Info]\nPath=" + c.recorded + "\n"))
            << c.what;
        // Where the top is not photos, no trash may be made at the folder the link points to, only
        // at the mount's top.
        if (top != dir / "photos") {
            EXPECT_FALSE(fs::exists(dir / "mnt/deep/pics/.Trash-" + uid)) << c.what;
        }
        EXPECT_FALSE(fs::exists(dir / "data/Trash/files/x.jpg")) << c.what;
        // Clearing the mounts unmounts them first, then photos, whether a link or a mount point,
        // is removed so the next case starts clean.
        mounts.clear();
        fs::remove(dir / "photos");
    }
}

TEST(TrashCan, ARelativePathIsRecordedAbsoluteAndNeverHangs) {
    OtherMount m;
    if (!m.mount.Mounted()) {
        GTEST_SKIP() << m.mount.Why();
    }
    const std::string uid = std::to_string(getuid());
    const fs::path before = fs::current_path();
    // The working folder becomes the mount's top, so the path given to MoveIn, photos/a.jpg, is
    // relative.
    fs::current_path(m.top);
    const platform::UniqueFd photos(open("photos", O_RDONLY | O_DIRECTORY));
    // No home trash: the file system's own, found from the mount, not by climbing
    // the text "photos/a.jpg".
    const auto entry = TrashCan(TrashPlaces::Environment{"", getuid()})
                           .MoveIn(photos.Get(), "a.jpg", "photos/a.jpg");
    // The working folder is put back before the assertion, which may return from the test.
    fs::current_path(before);
    ASSERT_TRUE(entry.ok()) << platform::ErrorText(entry.error());
    EXPECT_TRUE(Slurp(m.top + "/.Trash-" + uid + "/info/a.jpg.trashinfo")
                    .starts_with("[Trash Info]\nPath=photos/a.jpg\n"));

    // The home trash records an absolute path.
    TempDir dir;
    dir.Write("t/b.jpg", "b");
    // A relative path again, this time from the scratch folder; the home trash must record it
    // joined to the working folder.
    fs::current_path(dir.Path());
    const platform::UniqueFd t(open("t", O_RDONLY | O_DIRECTORY));
    const auto home = TrashCan(TrashPlaces::Environment{dir / "data", getuid()})
                          .MoveIn(t.Get(), "b.jpg", "t/b.jpg");
    fs::current_path(before);
    ASSERT_TRUE(home.ok()) << platform::ErrorText(home.error());
    EXPECT_TRUE(
        Slurp(dir / "data/Trash/info/b.jpg.trashinfo")
            .starts_with("[Trash Info]\nPath=" + TrashInfo::EncodePath(dir / "t/b.jpg") + "\n"));
}

// A listed file as the check finds it, also where its path is too long for the
// system to take whole.
ListedFile ListedDeep(const std::string& root, const std::string& path) {
    // The third member starts empty and is filled below only when the file can be found.
    ListedFile file{path, static_cast<std::uint32_t>(root.size()), {}};
    std::string_view name;
    // OpenParentBelowRoot is given the root's length and reaches the parent below the root, so a
    // path longer than one system call takes still resolves.
    const auto folder = platform::OpenParentBelowRoot(path, root.size(), name);
    const std::string entry(name);
    // If the parent could not be opened, -1 goes to StatusAt, the lookup fails, and the identity
    // stays empty.
    if (const auto status = platform::StatusAt(folder ? folder->Get() : -1, entry.c_str())) {
        file.identity = status->identity;
    }
    return file;
}

TEST(TrashCan, AFileDeeperThanAnyPathIsTrashedOrDeleted) {
    const std::string uid = std::to_string(getuid());
    const std::string bytes = PatternBytes(9000);
    const struct {
        const char* what;
        DeletionMode mode;
        bool ownMount;  // the chain on a tmpfs: that mount's trash, path relative to it
    } cases[] = {
        {"deleted", DeletionMode::Delete, false},
        {"to the home trash", DeletionMode::Trash, false},
        {"to its mount's trash", DeletionMode::Trash, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const ScratchDataHome home(dir / "data");
        std::optional<test::ScratchMount> mount;
        if (c.ownMount) {
            mount.emplace(test::ScratchMount::Tmpfs(dir / "t"));
            if (!mount->Mounted()) {
                GTEST_SKIP() << mount->Why();
            }
        }
        const std::string original = dir.Write("base/a.jpg", bytes);
        const std::string folder(200, 'd');
        // 25 folders of 200 bytes put the file over 5000 bytes deep, past the 4096 checked next.
        const test::DeepChain chain(dir.MakeDir("t"), folder, 25, "x.jpg", bytes);
        ASSERT_GT(chain.FilePath().size(), 4096U);
        const ListedFile copy = ListedDeep(dir / "t/", chain.FilePath());
        const DeletionOutcome outcome =
            DeleteProvenCopy(copy, ListedUnder(dir / "base/", original), {}, c.mode);
        EXPECT_EQ(outcome.verdict, DeletionVerdict::Deleted)
            << c.what << ": " << ReasonText(outcome);
        // Once deleted, the file is no longer found, so its identity comes back empty.
        EXPECT_EQ(ListedDeep(dir / "t/", chain.FilePath()).identity, FileIdentity{}) << c.what;
        if (c.mode == DeletionMode::Delete) {
            continue;
        }
        // The tmpfs case uses that mount's .Trash-UID; the other case uses the scratch home trash.
        const std::string trash = c.ownMount ? dir / ("t/.Trash-" + uid) : dir / "data/Trash";
        EXPECT_EQ(Slurp(trash + "/files/x.jpg"), bytes) << c.what;
        // The mount's trash records the path relative to the tmpfs top, and the home trash records
        // the whole path.
        const std::string recorded =
            c.ownMount ? chain.FilePath().substr((dir / "t/").size()) : chain.FilePath();
        EXPECT_TRUE(
            Slurp(trash + "/info/x.jpg.trashinfo")
                .starts_with("[Trash Info]\nPath=" + TrashInfo::EncodePath(recorded) + "\n"))
            << c.what;
    }
}

TEST(TrashCan, AFullOrReadOnlyFileSystemIsReportedAsSuch) {
    const std::string uid = std::to_string(getuid());
    const struct {
        const char* what;
        bool readOnly;
        std::string reason;
    } cases[] = {
        {"full", false, "No space left on device"},
        {"read-only", true, "Read-only file system"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // A 256k tmpfs is small enough to fill quickly with the filler below.
        const test::ScratchMount mount = test::ScratchMount::Tmpfs(dir / "mnt", "size=256k");
        if (!mount.Mounted()) {
            GTEST_SKIP() << mount.Why();
        }
        const ScratchDataHome home(dir / "data");
        const std::string bytes = PatternBytes(9000);
        const std::string original = dir.Write("base/a.jpg", bytes);
        const std::string copy = dir.Write("mnt/t/a.jpg", bytes);
        // Made read-only only after the copy is written, so the copy exists but cannot be moved.
        if (c.readOnly) {
            ASSERT_TRUE(mount.MakeReadOnly());
        } else {
            // Made before the disk is full: what fails is writing the .trashinfo.
            fs::create_directories(dir / ("mnt/.Trash-" + uid) + "/info");
            // The trash folders are made while there is still space, so the first write to fail is
            // the .trashinfo.
            fs::create_directories(dir / ("mnt/.Trash-" + uid) + "/files");
            std::ofstream filler(dir / "mnt/filler", std::ios::binary);
            const std::string block(4096, 'f');
            // Writes 4096-byte blocks until the stream fails, which leaves the tmpfs full.
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            }
        }
        const DeletionOutcome outcome =
            DeleteProvenCopy(ListedUnder(dir / "mnt/t/", copy),
                             ListedUnder(dir / "base/", original), {}, DeletionMode::Trash);
        EXPECT_EQ(outcome.verdict, DeletionVerdict::Failed) << c.what;
        // ReasonText must give the system's own text for the failure, not a no-trash message.
        EXPECT_EQ(ReasonText(outcome), c.reason) << c.what;
        EXPECT_TRUE(fs::exists(copy)) << c.what;
        if (!c.readOnly) {
            // The failed .trashinfo write must leave no partial info file behind.
            EXPECT_TRUE(fs::is_empty(dir / ("mnt/.Trash-" + uid) + "/info")) << c.what;
        }
    }
}

// Below the home Trash, or outside it, at a depth whose way up no single path
// can hold: the climb is told the same.
TEST(TrashCan, ATrashIsFoundAboveAFolderAtAnyDepth) {
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    // 1500 levels of "../" come to 4500 bytes, more than one path can hold.
    constexpr int kLevels = 1500;  // "../" each: past any path
    // One chain lies below the home trash's files folder and one lies outside any trash.
    for (const std::string parent : {"data/Trash/files/", "photos/"}) {
        const test::DeepChain chain(dir.MakeDir(parent), "d", kLevels, "x.jpg", "x");
        platform::UniqueFd folder(open((dir / parent).c_str(), O_RDONLY | O_DIRECTORY));
        // Each level is opened relative to the one before, so every call stays short whatever the
        // depth; a failed open ends the loop and the assertion below catches it.
        for (int i = 0; i < kLevels && folder; ++i) {
            folder = platform::UniqueFd(openat(folder.Get(), "d", O_RDONLY | O_DIRECTORY));
        }
        ASSERT_TRUE(folder);
        // The lookup must succeed at this depth and report inTrash only for the chain below
        // Trash/files.
        const auto where = TrashLocation::Of(TrashPlaces(TrashPlaces::FromProcess()), folder.Get());
        EXPECT_EQ(where.error(), 0) << parent;
        EXPECT_EQ(where && where->inTrash, parent != "photos/") << parent;
    }
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted, so comparisons with expected lists do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

// A copy that lies in a Trash already is removed for good, never put in a Trash a
// second time, whatever the mode; one directly in the files folder takes its
// .trashinfo along, one in a trashed folder has none of its own.
TEST(TrashCan, ACopyInATrashIsRemovedForGoodWithItsInfo) {
    const std::string uid = std::to_string(getuid());
    const struct {
        const char* what;
        std::string trash;  // below the scratch folder
        bool onStick;       // the trash at the top of a tmpfs of its own
        bool bound;         // its files folder named through a bind mount elsewhere
    } places[] = {
        {"the home trash", "data/Trash", false, false},
        {"a mount's own trash", "stick/.Trash-" + uid, true, false},
        {"the home trash's files shown elsewhere", "data/Trash", false, true},
    };
    // Every place is tried in both modes; each pass starts from a fresh scratch folder and data
    // home.
    for (const auto& place : places) {
        for (const DeletionMode mode : {DeletionMode::Trash, DeletionMode::Delete}) {
            const std::string what =
                std::string(place.what) + (mode == DeletionMode::Trash ? ", trash" : ", delete");
            TempDir dir;
            const ScratchDataHome home(dir / "data");
            std::vector<test::ScratchMount> mounts;
            if (place.onStick) {
                mounts.push_back(test::ScratchMount::Tmpfs(dir / "stick"));
            }
            const std::string bytes = PatternBytes(9000);
            const std::string original = dir.Write("photos/a.jpg", bytes);
            const std::string t = place.trash;
            // Each trash holds two files and a folder, and each top-level entry has its own
            // .trashinfo.
            dir.Write(t + "/files/a.jpg", bytes);
            dir.Write(t + "/files/album/b.jpg", bytes);
            dir.Write(t + "/files/c.jpg", bytes);
            for (const char* name : {"a.jpg", "album", "c.jpg"}) {
                dir.Write(t + "/info/" + name + ".trashinfo", "[Trash Info]\n");
            }
            if (place.bound) {
                // The trash's files folder is also shown at bound, and the copies are then named
                // through that path.
                mounts.push_back(test::ScratchMount::Bind(dir / (t + "/files"), dir / "bound"));
            }
            if (!mounts.empty() && !mounts.back().Mounted()) {
                GTEST_SKIP() << mounts.back().Why();
            }
            const std::string files = place.bound ? dir / "bound/" : dir / (t + "/files/");
            // a.jpg lies directly in files, while album/b.jpg lies inside a trashed folder that
            // has no .trashinfo of its own.
            for (const char* name : {"a.jpg", "album/b.jpg"}) {
                TrashedFile trashed;
                EXPECT_EQ(
                    DeleteProvenCopy(ListedUnder(files, files + name),
                                     ListedUnder(dir / "photos/", original), {}, mode, {}, &trashed)
                        .verdict,
                    DeletionVerdict::Deleted)
                    << what << ": " << name;
                // Nothing was put in a trash, so no trash folder is reported.
                EXPECT_EQ(trashed.trashFolder, "") << what << ": " << name;  // nothing to undo
            }
            // "파일 삭제" on a file in the Trash does the same.
            EXPECT_EQ(DeleteListedFile(ListedUnder(files, files + "c.jpg"), mode).verdict,
                      DeletionVerdict::Deleted)
                << what;
            // After the three deletions only album and its info remain, and album is now empty.
            EXPECT_EQ(NamesIn(dir / (t + "/files")), std::vector<std::string>{"album"}) << what;
            EXPECT_TRUE(fs::is_empty(dir / (t + "/files/album"))) << what;
            EXPECT_EQ(NamesIn(dir / (t + "/info")), std::vector<std::string>{"album.trashinfo"})
                << what;
            // Even in Trash mode, no home trash is made for files that lay in a mount's trash.
            EXPECT_EQ(fs::exists(dir / "data/Trash"), !place.onStick) << what;
            EXPECT_EQ(Slurp(original), bytes) << what;
        }
    }
}

// A bind mount is told by the folder it shows, as the mount table stands when
// asked: one made, or replaced, during the run is seen at once.
TEST(TrashCan, AMountShowingAFolderOfATrashIsSeenAsTheTableChanges) {
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    dir.MakeDir("data/Trash/files/an album");
    dir.MakeDir("data/Trash/info");
    dir.MakeDir("plain");
    // The blank in this name is escaped in the mount table, so the lookup must unescape it to
    // match.
    const std::string point = dir.MakeDir("shown here");  // a blank the table escapes
    const auto inTrash = [&] {
        const platform::UniqueFd folder(open(point.c_str(), O_RDONLY | O_DIRECTORY));
        // The folder is opened fresh on each call, so the check sees whatever is mounted at point
        // at that moment.
        const auto where = TrashLocation::Of(TrashPlaces(TrashPlaces::FromProcess()), folder.Get());
        EXPECT_EQ(where.error(), 0);
        return where && where->inTrash;
    };
    EXPECT_FALSE(inTrash());
    {
        // Made inside a block, so it is unmounted before the next bind mount takes the same point.
        const auto album = test::ScratchMount::Bind(dir / "data/Trash/files/an album", point);
        if (!album.Mounted()) {
            GTEST_SKIP() << album.Why();
        }
        EXPECT_TRUE(inTrash());
    }
    // The same point now shows a plain folder, and it must no longer count as in a trash.
    const auto plain = test::ScratchMount::Bind(dir / "plain", point);
    ASSERT_TRUE(plain.Mounted()) << plain.Why();
    EXPECT_FALSE(inTrash());
}

// An info folder that another mount covers is another Trash's: its .trashinfo of
// the same name belongs to a file that stays there.
TEST(TrashCan, AnInfoFolderShownByAnotherMountKeepsItsTrashInfo) {
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    const std::string bytes = PatternBytes(9000);
    const std::string original = dir.Write("photos/a.jpg", bytes);
    const std::string copy = dir.Write("data/Trash/files/a.jpg", bytes);
    dir.Write("data/Trash/info/a.jpg.trashinfo", "[Trash Info]\n");
    const std::string others = dir.Write("other/info/a.jpg.trashinfo", "[Trash Info]\n");
    // Another folder's info is bound over the home trash's info, so the a.jpg.trashinfo seen there
    // is that other folder's file.
    const auto covered = test::ScratchMount::Bind(dir / "other/info", dir / "data/Trash/info");
    if (!covered.Mounted()) {
        GTEST_SKIP() << covered.Why();
    }
    // Called with only the two listed files, in whatever mode that call uses by default.
    EXPECT_EQ(DeleteProvenCopy(ListedUnder(dir / "data/Trash/files/", copy),
                               ListedUnder(dir / "photos/", original))
                  .verdict,
              DeletionVerdict::Deleted);
    EXPECT_FALSE(fs::exists(copy));
    // The .trashinfo under the covering mount is kept; only the copy is removed.
    EXPECT_TRUE(fs::exists(others));
}

// Out of descriptors at any step, the move says so with the system's error:
// "no Trash can be used on its file system" is for a file system that offers the
// user none. Nothing is moved, and no .trashinfo is left behind.
TEST(TrashCan, RunningOutOfDescriptorsIsReportedAsSuch) {
    for (const bool ownMount : {false, true}) {
        const char* what = ownMount ? "a mount's own trash" : "the home trash";
        TempDir dir;
        const ScratchDataHome home(dir / "data");
        std::vector<test::ScratchMount> mounts;
        if (ownMount) {
            mounts.push_back(test::ScratchMount::Tmpfs(dir / "mnt"));
            if (!mounts.back().Mounted()) {
                GTEST_SKIP() << mounts.back().Why();
            }
        }
        const std::string folder = ownMount ? "mnt/photos" : "photos";
        const std::string path = dir.Write(folder + "/a.jpg", "a");
        // O_CLOEXEC keeps this descriptor from being passed to any program the process might
        // start.
        const platform::UniqueFd photos(
            open((dir / folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(photos);
        TrashCan trash(TrashPlaces::FromProcess());
        bool moved = false;
        // Each pass leaves one more descriptor free than the last, up to 16 passes, until MoveIn
        // has enough to succeed.
        for (int spare = 0; spare < 16 && !moved; ++spare) {
            int error = 0;
            {
                // The lowest free descriptor, and spare more above it.
                const int lowest = dup(photos.Get());
                close(lowest);
                // The limit lives only inside this block, so it is lifted before the checks below
                // open anything.
                const test::DescriptorLimit limit(static_cast<rlim_t>(lowest + spare));
                ASSERT_TRUE(limit.Set());
                const auto entry = trash.MoveIn(photos.Get(), "a.jpg", path);
                moved = entry.ok();
                error = entry.error();
            }
            if (moved) {
                break;
            }
            // Every failure before success must be EMFILE, not EXDEV, and must leave the file
            // where it was.
            EXPECT_EQ(error, EMFILE) << what << ", " << spare << " spare";
            EXPECT_TRUE(fs::exists(path)) << what << ", " << spare << " spare";
            for (const std::string& info :
                 {dir / "data/Trash/info",
                  dir / ("mnt/.Trash-" + std::to_string(getuid()) + "/info")}) {
                // Either info folder may not exist yet; if one does, it must be empty.
                EXPECT_TRUE(!fs::exists(info) || fs::is_empty(info)) << what << ", " << spare;
            }
        }
        EXPECT_TRUE(moved) << what;
    }
}

// "no Trash can be used on its file system" only where the file's mount offers
// the user no trash folder (its top folder is root's); a refusal in the user's own
// home trash is the system's error.
TEST(TrashCan, NoTrashOnlyWhereTheMountOffersNone) {
    TempDir dir;
    const test::ScratchMount mount = test::ScratchMount::Tmpfs(dir / "mnt");  // mode 0755
    // Handing files to another user needs root, so the test is skipped without it or without a
    // tmpfs.
    if (!mount.Mounted() || geteuid() != 0) {
        GTEST_SKIP() << (mount.Mounted() ? "needs root to hand files to another user"
                                         : mount.Why());
    }
    // The scratch folder must let the other user pass through it.
    fs::permissions(dir.Path(), fs::perms(0755));
    // The user's photos lie in a folder of root's that the user may pass through
    // but not read.
    const std::string photos = dir.MakeDir("mnt/locked/photos");
    // 0711 lets the other user pass through locked without listing it.
    fs::permissions(dir / "mnt/locked", fs::perms(0711));
    const std::string file = dir.Write("mnt/locked/photos/a.jpg", "a");
    fs::create_directory(dir / "mnt/data");
    // A read-only mnt/data, so a home trash cannot be made there.
    fs::permissions(dir / "mnt/data", fs::perms(0555));
    for (const std::string& path : {photos, file, dir / "mnt/data"}) {
        // The photos folder, the photo and mnt/data go to uid and gid 65534, the user AsUser runs
        // the move as.
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    const struct {
        const char* what;
        std::string dataHome;
        fs::perms top;
        int error;  // 0: moved
    } cases[] = {
        {"a home trash on another mount, a top folder that is root's", dir / "data",
         fs::perms(0755), EXDEV},
        {"a home trash that cannot be made", dir / "mnt/data", fs::perms(0755), EACCES},
        {"a top folder that takes everyone's trash", dir / "data", fs::perms(01777), 0},
    };
    for (const auto& c : cases) {
        const ScratchDataHome home(c.dataHome);
        // Each case changes only the permissions of the mount's top folder and the data home.
        fs::permissions(dir / "mnt", c.top);
        // The move runs inside AsUser, and its errno comes back as text.
        const auto found = test::AsUser([&] {
            const platform::UniqueFd folder(
                open(photos.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            const auto moved =
                TrashCan(TrashPlaces::FromProcess()).MoveIn(folder.Get(), "a.jpg", file);
            return std::to_string(moved.error());
        });
        ASSERT_TRUE(found) << c.what;
        EXPECT_EQ(*found, std::to_string(c.error)) << c.what;
        // The file stays exactly where an error is expected.
        EXPECT_EQ(fs::exists(file), c.error != 0) << c.what;
    }
    // The third case moved the file into the mount's per-user .Trash-65534, made under the shared
    // top folder.
    EXPECT_TRUE(fs::exists(dir / "mnt/.Trash-65534/files/a.jpg"));
}

// Desktops take the path by its text: a named folder spelled through a link and
// ".." is recorded as the folder really is.
TEST(TrashCan, TheHomeTrashRecordsTheFoldersRealPath) {
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    const std::string bytes = PatternBytes(9000);
    const std::string original = dir.Write("base/a.jpg", bytes);
    fs::create_directories(dir / "real/sub");
    const std::string copy = dir.Write("real/t/c.jpg", bytes);
    fs::create_directory_symlink(dir / "real/sub", dir / "lnk");
    // As text, lnk/.. would mean the scratch folder itself, but through the link it is real, so
    // named really means real/t.
    const std::string named = dir / "lnk/../t/";
    const ListedFile listed = ListedUnder(named, named + "c.jpg");
    // Both spellings must name the same file before the deletion is tried.
    ASSERT_EQ(listed.identity, ListedUnder(dir / "real/t/", copy).identity);
    EXPECT_EQ(
        DeleteProvenCopy(listed, ListedUnder(dir / "base/", original), {}, DeletionMode::Trash)
            .verdict,
        DeletionVerdict::Deleted);
    // The Path must be the real path real/t/c.jpg, not the spelling through lnk.
    EXPECT_TRUE(Slurp(dir / "data/Trash/info/c.jpg.trashinfo")
                    .starts_with("[Trash Info]\nPath=" + TrashInfo::EncodePath(copy) + "\n"))
        << Slurp(dir / "data/Trash/info/c.jpg.trashinfo");
}

}  // namespace
}  // namespace pairsift
