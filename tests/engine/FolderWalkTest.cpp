#include "FolderWalk.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "platform/Platform.h"

namespace pairsift {
namespace {

using test::TempDir;

std::vector<std::pair<std::string, std::uint64_t>> Walk(const std::string& folder) {
    KTStringList list;
    ListFilesRecursive(list, folder);
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        out.emplace_back(list.Text(i), list.Value(i));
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

TEST(FolderWalk, FollowsLinksListsOnlyRegularFilesAndStopsAtLoops) {
    TempDir dir;
    dir.Write("real/f.jpg", "data");
    ASSERT_EQ(symlink("f.jpg", (dir / "real/link.jpg").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir / "real/dangling.jpg").c_str()), 0);
    ASSERT_EQ(symlink("..", (dir / "real/loop").c_str()), 0);  // back up to the root
    ASSERT_EQ(mkfifo((dir / "real/fifo.jpg").c_str(), 0600), 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock = dir / "real/s.jpg";
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    sock.copy(addr.sun_path, sock.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const std::string root = dir.Path();
    const auto listed = Walk(root);
    close(fd);
    const std::vector<std::pair<std::string, std::uint64_t>> expected{
        {root + "real/f.jpg", 4},
        {root + "real/link.jpg", 4},
    };
    EXPECT_EQ(listed, expected);
}

TEST(FolderWalk, CarriesAnyNameBytesAndLongPaths) {
    TempDir dir;
    const std::string odd = "bad\xff\xfe name\twith\nnewline\\.jpg";
    dir.Write(odd, "x");
    std::string deep;
    for (int i = 0; i < 30; ++i) {
        deep += std::string(60, static_cast<char>('a' + i % 26)) + "/";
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
    KTStringList list;
    ListFilesRecursive(list, dir.Path());
    ASSERT_EQ(list.Count(), 2U);
    EXPECT_EQ(list.Identity(0), list.Identity(1));
    EXPECT_EQ(list.Identity(0), platform::IdentityOf(dir / "a.jpg"));
}

}  // namespace
}  // namespace pairsift
