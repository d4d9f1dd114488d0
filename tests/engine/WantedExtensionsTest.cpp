/*
 * Checks how a SearchRequest becomes a list of wanted extensions and how that list filters a file
 * listing. BuildWantedExtensions puts the category extensions first, in a fixed order, then the
 * user's words, each lower-cased with a leading dot. IsWantedExt matches a lower-cased extension
 * exactly against that list. SelectWanted keeps the matching entries in order and leaves the
 * source listing empty.
 */
#include "listing/WantedExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pairsift {
namespace {

// Copies the entries out so that whole lists can be compared with EXPECT_EQ.
std::vector<std::string> Texts(const KTStringList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        out.push_back(list.Text(i));
    }
    return out;
}

// All four categories are off, so only the user's words reach the list.
SearchRequest NoCategories(const std::string& user) {
    SearchRequest r;
    r.image = r.video = r.audio = r.archive = false;
    r.userExtensions = user;
    return r;
}

TEST(WantedExtensions, CategoriesInTheirFixedOrderThenUserWords) {
    SearchRequest r;
    r.audio = true;
    const auto list = Texts(BuildWantedExtensions(r));
    // Nine image, nine video, six audio and six archive entries, then the two default user words:
    // 32. With audio off, six fewer gives the 26 below.
    ASSERT_EQ(list.size(), 32U);
    EXPECT_EQ(list[0], ".jpg");
    EXPECT_EQ(list[8], ".ai");
    EXPECT_EQ(list[9], ".avi");
    EXPECT_EQ(list[18], ".mp3");
    EXPECT_EQ(list[24], ".zip");
    EXPECT_EQ(list[29], ".z");
    EXPECT_EQ(list[30], ".exe");
    EXPECT_EQ(list[31], ".msi");

    SearchRequest defaults;
    EXPECT_EQ(BuildWantedExtensions(defaults).Count(), 26U);  // audio is off by default
}

// A leading dot is kept, giving "..exe"; quotes keep a space inside one word; empty quotes give a
// bare "."; lower-casing also reaches beyond ASCII.
TEST(WantedExtensions, UserWords) {
    const struct {
        const char* user;
        std::vector<std::string> wanted;
    } cases[] = {
        {"   ", {}},
        {"EXE  Msi", {".exe", ".msi"}},
        {".exe", {"..exe"}},
        {"\"tar gz\"", {".tar gz"}},
        {"\"\"", {"."}},
        {"\xc3\x84"
         "BC",
         {".\xc3\xa4"
          "bc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Texts(BuildWantedExtensions(NoCategories(c.user))), c.wanted) << c.user;
    }
}

// Duplicates are not removed: the image ".jpg" and the user's "jpg" both stay.
TEST(WantedExtensions, RepeatedExtensionIsKeptTwice) {
    SearchRequest r = NoCategories("jpg");
    r.image = true;
    const auto list = Texts(BuildWantedExtensions(r));
    EXPECT_EQ(std::count(list.begin(), list.end(), ".jpg"), 2);
}

// Matching is whole: ".jpgx" fails, and "gz" matches ".gz" but not ".tar".
TEST(WantedExtensions, IsWantedExtLowerCasesTheExtension) {
    SearchRequest r = NoCategories("gz \"\"");
    r.image = true;
    const KTStringList wanted = BuildWantedExtensions(r);
    EXPECT_TRUE(IsWantedExt(".JPG", wanted));
    EXPECT_TRUE(IsWantedExt(".gz", wanted));
    EXPECT_TRUE(IsWantedExt(".", wanted));
    EXPECT_FALSE(IsWantedExt("", wanted));
    EXPECT_FALSE(IsWantedExt(".jpgx", wanted));
    EXPECT_FALSE(IsWantedExt(".tar", wanted));
}

// Only the file name's last dot counts: "x.tar.gz" is ".gz", which is not wanted by default, and
// "/d.jpg/readme" has no extension.
TEST(WantedExtensions, SelectionKeepsOrderPathSizeAndIdentity) {
    FileListing listing{
        {"/d/IMG_1.JPG", 10, {1, 11}},  {"/d/notes", 20, {1, 12}}, {"/d/x.tar.gz", 30, {1, 13}},
        {"/d.jpg/readme", 40, {1, 14}}, {"/d/b.png", 50, {2, 15}},
    };
    SearchRequest r;  // defaults: no gz
    const FileListing selection = SelectWanted(listing, BuildWantedExtensions(r));
    ASSERT_EQ(selection.size(), 2U);
    EXPECT_EQ(selection[0].path, "/d/IMG_1.JPG");
    EXPECT_EQ(selection[0].size, 10U);
    EXPECT_EQ(selection[0].identity, (FileIdentity{1, 11}));
    EXPECT_EQ(selection[1].path, "/d/b.png");
    EXPECT_EQ(selection[1].size, 50U);
    EXPECT_EQ(selection[1].identity, (FileIdentity{2, 15}));
    // The listing is not held twice.
    EXPECT_TRUE(listing.empty());
}

}  // namespace
}  // namespace pairsift
