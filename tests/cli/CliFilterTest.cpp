#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "TempDir.h"

namespace pairsift {
namespace {

using test::PatternBytes;
using test::RunCli;
using test::TempDir;

// The targets listed, as paths below the target folder.
std::set<std::string> ListedTargets(const std::string& out, const std::string& target) {
    std::set<std::string> listed;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::string path = line.substr(line.rfind('\t') + 1);
        listed.insert(path.starts_with(target) ? path.substr(target.size()) : "? " + path);
    }
    return listed;
}

// Size bounds and excludes end to end: sizes around the bounds, names, paths
// below the named folder, and a folder that may not be read, which an exclude
// must keep from ever being entered.
TEST(CliFilter, BoundsAndExcludes) {
    TempDir dir;
    const char* sizes[] = {"1023", "1024", "2048", "2049"};
    for (const std::string size : sizes) {
        const std::string bytes =
            PatternBytes(std::stoul(size), static_cast<std::uint32_t>(std::stoul(size)));
        dir.Write("b/s" + size + ".jpg", bytes);
        dir.Write("t/s" + size + ".jpg", bytes);
    }
    const std::string kibi = PatternBytes(1024, 1024);
    const std::string two = PatternBytes(2048, 2048);
    dir.Write("t/skip-me.jpg", kibi);
    dir.Write("t/cache/top.jpg", two);
    dir.Write("t/deep/cache/below.jpg", two);
    dir.Write("t/deep/cache.jpg", two);
    const std::string locked = dir.MakeDir("t/.git");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    const test::CliLaunch user{"", true, "", {}};
    const std::string t = dir / "t/";

    const std::set<std::string> all = {"cache/top.jpg", "deep/cache.jpg", "deep/cache/below.jpg",
                                       "s1023.jpg",     "s1024.jpg",      "s2048.jpg",
                                       "s2049.jpg",     "skip-me.jpg"};
    const auto without = [&all](std::initializer_list<const char*> gone) {
        std::set<std::string> rest = all;
        for (const char* name : gone) {
            rest.erase(name);
        }
        return rest;
    };
    const struct {
        std::vector<std::string> options;
        std::set<std::string> listed;
        std::string counts;  // base and target files taken
        int status;
    } cases[] = {
        // The folder that cannot be read is named, and makes the run fail once done.
        {{}, all, "4 8", 1},
        {{"--exclude", ".git"}, all, "4 8", 0},
        {{"--exclude=.gi?"}, all, "4 8", 0},
        {{"--exclude", ".git/"}, all, "4 8", 0},
        {{"--exclude", "/.git"}, all, "4 8", 0},
        {{"--exclude", ".git", "--min-size", "1K", "--max-size=2k"},
         without({"s1023.jpg", "s2049.jpg"}),
         "2 6",
         0},
        {{"--exclude", ".git", "--min-size", "1025"},
         without({"s1023.jpg", "s1024.jpg", "skip-me.jpg"}),
         "2 5",
         0},
        {{"--exclude", ".git", "--max-size", "1KiB"},
         {"s1023.jpg", "s1024.jpg", "skip-me.jpg"},
         "2 3",
         0},
        {{"--exclude", ".git", "--exclude", "skip-*"}, without({"skip-me.jpg"}), "4 7", 0},
        // A pattern with a "/" is matched against the path below the named folder.
        {{"--exclude", ".git", "--exclude", "cache/*"}, without({"cache/top.jpg"}), "4 7", 0},
        {{"--exclude", ".git", "--exclude", "*/cache"},
         without({"deep/cache/below.jpg"}),
         "4 7",
         0},
        // A name matches files and folders alike, at any depth.
        {{"--exclude", ".git", "--exclude", "cache*"},
         without({"cache/top.jpg", "deep/cache.jpg", "deep/cache/below.jpg"}),
         "4 5",
         0},
        {{"--exclude", ".git", "--exclude", "deep"},
         without({"deep/cache.jpg", "deep/cache/below.jpg"}),
         "4 6",
         0},
        {{"--exclude", ".git", "--exclude", "*.jpg"}, {}, "", 2},  // nothing left: a notice
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(dir / "b");
        args.push_back(dir / "t");
        std::string what;
        for (const auto& option : c.options) {
            what += option + " ";
        }
        const test::CliResult r = RunCli(dir, args, "", user);
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        EXPECT_EQ(ListedTargets(r.out, t), c.listed) << what;
        const bool named = r.err.find("pairsift-cli: cannot read " + t +
                                      ".git/: Permission denied\n") != std::string::npos;
        EXPECT_EQ(named, c.options.empty()) << what << "\n" << r.err;
        if (!c.counts.empty()) {
            const std::string base = c.counts.substr(0, c.counts.find(' '));
            const std::string target = c.counts.substr(c.counts.find(' ') + 1);
            EXPECT_NE(r.err.find("기준 파일수: " + base + "\n목적 파일수: " + target + "\n"),
                      std::string::npos)
                << what << "\n"
                << r.err;
        }
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

// A pattern matches characters of UTF-8 names, so "?" is one Hangul syllable or
// one accented letter: what it names is protected from --delete, and nothing else.
TEST(CliFilter, PatternsOnKoreanNamesProtectWhatTheyName) {
    const std::string euckr = "\xbb\xe7\xc1\xf8\xb0\xa1.jpg";  // 사진가.jpg in EUC-KR
    const std::vector<std::string> names = {"사진가.jpg", "사진.jpg", "사진가나.jpg", "café.jpg",
                                            "cafe.jpg",   "나비.jpg", "a.jpg",        euckr};
    const struct {
        std::string pattern;
        std::set<std::string> kept;
    } cases[] = {
        {"사진?.jpg", {"사진가.jpg"}},
        {"caf?.jpg", {"café.jpg", "cafe.jpg"}},
        {"[가나]*", {"나비.jpg"}},
        {"[!a]*.jpg",
         {"사진가.jpg", "사진.jpg", "사진가나.jpg", "café.jpg", "cafe.jpg", "나비.jpg", euckr}},
        {"[가-힣][가-힣].jpg", {"사진.jpg", "나비.jpg"}},
        {"*[[:alpha:]]?.jpg",
         {"사진가.jpg", "사진.jpg", "사진가나.jpg", "café.jpg", "cafe.jpg", "나비.jpg"}},
        // Not UTF-8: matched byte by byte, two bytes a syllable.
        {"??????.jpg", {euckr}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string bytes = PatternBytes(500);
        dir.Write("b/a.jpg", bytes);  // matched by no pattern
        for (const std::string& name : names) {
            dir.Write("t/" + name, bytes);
        }
        const test::CliResult r =
            RunCli(dir, {"--delete", "--exclude", c.pattern, dir / "b", dir / "t"});
        EXPECT_EQ(r.status, 0) << c.pattern << "\n" << r.err;
        std::set<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "t")) {
            left.insert(entry.path().filename().string());
        }
        EXPECT_EQ(left, c.kept) << c.pattern;
    }
}

// A path pattern is matched name by name: a folder's UTF-8 name by characters
// even where a name below it is not UTF-8, so all it names is protected.
TEST(CliFilter, PathPatternsProtectNamesOfEitherKindBelowAKoreanFolder) {
    TempDir dir;
    const std::string bytes = PatternBytes(500);
    dir.Write("b/a.jpg", bytes);
    const std::string euckr = "\xbb\xe7\xc1\xf8.jpg";  // 사진.jpg in EUC-KR
    const std::vector<std::string> kept = {"사진/가.jpg", "사진/" + euckr, "사진/\xff/a.jpg"};
    for (const std::string& name : kept) {
        dir.Write("t/" + name, bytes);
    }
    dir.Write("t/그림/" + euckr, bytes);
    const test::CliResult r = RunCli(dir, {"--delete", "--exclude", "?진/*", dir / "b", dir / "t"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(dir / "t/" + name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "t/그림/" + euckr));
}

}  // namespace
}  // namespace pairsift
