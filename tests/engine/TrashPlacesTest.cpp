#include "trash/TrashPlaces.h"

#include <gtest/gtest.h>

#include <string>

namespace pairsift {
namespace {

// A Trash is told by whole names only: a folder whose name merely begins like
// one is the user's own, and is listed and deleted from as any other.
TEST(TrashPlaces, TheLayoutsNamesAreToldWhole) {
    const struct {
        std::string name;
        bool top;  // a trash folder's name at a mount's top
    } names[] = {
        {".Trash", true}, {".Trash-1000", true}, {".Trash-", true},  {".Trashy", false},
        {"Trash", false}, {".trash", false},     {"x.Trash", false}, {"", false},
    };
    for (const auto& n : names) {
        EXPECT_EQ(TrashPlaces::IsTopTrashName(n.name), n.top) << n.name;
    }
    EXPECT_EQ(TrashPlaces::OwnTopName(1000), ".Trash-1000");

    const struct {
        std::string path;
        bool inLayout;  // runs through any user's home trash
        bool files;     // is such a trash's files folder
    } paths[] = {
        {"/home/a/.local/share/Trash", true, false},
        {"/home/a/.local/share/Trash/files", true, true},
        {"/home/a/.local/share/Trash/files/x", true, false},
        {"/home/a/.local/share/Trash/myfiles", true, false},
        {"/home/a/.local/share/Trashcan", false, false},
        {"/home/a/.local/share/Trashcan/files", false, false},
        {"/home/a/.local/share/Trashcan/b/.local/share/Trash", true, false},
        {"/home/a/local/share/Trash/files", false, false},
        {"/.local/share/Trash/files", true, true},
    };
    for (const auto& p : paths) {
        EXPECT_EQ(TrashPlaces::InHomeTrashLayout(p.path), p.inLayout) << p.path;
        EXPECT_EQ(TrashPlaces::IsHomeLayoutFiles(p.path), p.files) << p.path;
    }
    EXPECT_TRUE(TrashPlaces::HoldsHomeTrash("/home/a/.local/share"));
    EXPECT_FALSE(TrashPlaces::HoldsHomeTrash("/home/a/share"));
}

// The home trash lies in the data home; without one there is none.
TEST(TrashPlaces, TheHomeTrashIsInTheDataHome) {
    EXPECT_EQ(TrashPlaces(TrashPlaces::Environment{"/d/data", 0}).HomeTrash(), "/d/data/Trash");
    EXPECT_EQ(TrashPlaces(TrashPlaces::Environment{"", 0}).HomeTrash(), "");
    EXPECT_EQ(TrashPlaces(TrashPlaces::Environment{"", 0}).HomeTrashIdentity(), std::nullopt);
}

}  // namespace
}  // namespace pairsift
