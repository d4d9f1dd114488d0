#include "TrashCan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "DeletionRule.h"
#include "ListedFiles.h"
#include "ScratchDataHome.h"
#include "TempDir.h"
#include "Undeletable.h"
#include "platform/UniqueFd.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::ListedUnder;
using test::PatternBytes;
using test::ScratchDataHome;
using test::Slurp;
using test::TempDir;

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
        EXPECT_EQ(TrashCan::EncodePath(c.path), c.encoded) << c.path;
    }
}

TEST(TrashCan, AProvenCopyGoesToTheHomeTrashWithItsInfo) {
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    const std::string bytes = PatternBytes(9000);
    const std::string original = dir.Write("base/a.jpg", bytes);
    std::vector<std::string> copies;
    for (const char* name : {"t/odd name 100%\xff.jpg", "t/x.jpg", "t/again/x.jpg"}) {
        copies.push_back(dir.Write(name, bytes));
    }
    for (const std::string& copy : copies) {
        const RemovalOutcome outcome =
            DeleteProvenCopy(ListedUnder(dir / "t/", copy), ListedUnder(dir / "base/", original),
                             {}, Disposal::Trash);
        EXPECT_EQ(outcome.verdict, RemovalVerdict::Deleted) << copy;
        EXPECT_FALSE(fs::exists(copy));
    }
    EXPECT_TRUE(fs::exists(original));
    const std::string trash = dir / "data/Trash/";
    const std::regex date(R"(\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n$)");
    const struct {
        std::string entry;
        std::string path;
    } expected[] = {
        {"odd name 100%\xff.jpg", copies[0]},
        {"x.jpg", copies[1]},
        {"x.jpg.2", copies[2]},  // a clash gets a name of its own
    };
    for (const auto& e : expected) {
        EXPECT_EQ(Slurp(trash + "files/" + e.entry), bytes) << e.entry;
        const std::string info = Slurp(trash + "info/" + e.entry + ".trashinfo");
        EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + TrashCan::EncodePath(e.path) + "\n"))
            << info;
        EXPECT_TRUE(std::regex_search(info, date)) << info;
    }
}

TEST(TrashCan, AFailedMoveLeavesNoInfoBehind) {
    TempDir dir;
    const ScratchDataHome home(dir / "data");
    const std::string bytes = PatternBytes(9000);
    const std::string original = dir.Write("base/a.jpg", bytes);
    const std::string copy = dir.Write("t/locked/x.jpg", bytes);
    test::Undeletable lock(copy);
    if (!lock.Active()) {
        GTEST_SKIP() << "no way to make a file unmovable here";
    }
    const RemovalOutcome outcome = DeleteProvenCopy(
        ListedUnder(dir / "t/", copy), ListedUnder(dir / "base/", original), {}, Disposal::Trash);
    EXPECT_EQ(outcome.verdict, RemovalVerdict::Failed);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::is_empty(dir / "data/Trash/info"));
    EXPECT_TRUE(fs::is_empty(dir / "data/Trash/files"));
}

// A file system of its own for everything under top, through the seam.
TrashCan OnAnotherFileSystem(const std::string& dataHome, const std::string& top) {
    TrashCan::Environment env;
    env.dataHome = dataHome;
    env.uid = getuid();
    env.deviceOf = [top](const std::string& path) -> std::optional<std::uint64_t> {
        return path.starts_with(top) ? 2 : 1;
    };
    return TrashCan(env);
}

TEST(TrashCan, AFileElsewhereUsesItsOwnFileSystemsTrashOrNone) {
    const struct {
        const char* what;
        std::function<void(const std::string& top)> prepare;
        std::string folder;  // under top; empty: no trash can be used
    } cases[] = {
        {"a shared sticky .Trash",
         [](const std::string& top) {
             fs::create_directory(top + "/.Trash");
             chmod((top + "/.Trash").c_str(), 01777);
         },
         "/.Trash/" + std::to_string(getuid())},
        {"a .Trash without the sticky bit",
         [](const std::string& top) { fs::create_directory(top + "/.Trash"); },
         "/.Trash-" + std::to_string(getuid())},
        {"a .Trash that is a link",
         [](const std::string& top) {
             fs::create_directory(top + "/elsewhere");
             chmod((top + "/elsewhere").c_str(), 01777);
             fs::create_directory_symlink(top + "/elsewhere", top + "/.Trash");
         },
         "/.Trash-" + std::to_string(getuid())},
        {"no .Trash", [](const std::string&) {}, "/.Trash-" + std::to_string(getuid())},
        {"its .Trash-UID is a file",
         [](const std::string& top) {
             std::ofstream(top + "/.Trash-" + std::to_string(getuid())) << "x";
         },
         ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string top = dir / "mnt";
        const std::string file = dir.Write("mnt/photos/a.jpg", "a");
        c.prepare(top);
        TrashCan trash = OnAnotherFileSystem(dir / "data", top);
        const auto folder = trash.FolderFor(file, 2);
        if (c.folder.empty()) {
            EXPECT_FALSE(folder.has_value()) << c.what;
            // Nothing moved, nothing copied.
            const platform::UniqueFd photos(
                open((top + "/photos").c_str(), O_RDONLY | O_DIRECTORY));
            EXPECT_EQ(trash.Move(photos.Get(), "a.jpg", file, 2), EXDEV) << c.what;
            EXPECT_TRUE(fs::exists(file)) << c.what;
            EXPECT_FALSE(fs::exists(dir / "data/Trash")) << c.what;
            continue;
        }
        ASSERT_TRUE(folder.has_value()) << c.what;
        EXPECT_EQ(folder->first, top + c.folder) << c.what;
        EXPECT_EQ(folder->second, top) << c.what;
        const platform::UniqueFd photos(open((top + "/photos").c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_EQ(trash.Move(photos.Get(), "a.jpg", file, 2), 0) << c.what;
        // Relative to the top folder, as desktops record it for these trash folders.
        EXPECT_TRUE(Slurp(top + c.folder + "/info/a.jpg.trashinfo")
                        .starts_with("[Trash Info]\nPath=photos/a.jpg\n"))
            << c.what;
        EXPECT_FALSE(fs::exists(dir / "data/Trash")) << c.what;  // not the home trash
    }
}

}  // namespace
}  // namespace pairsift
