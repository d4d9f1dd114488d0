#include "text/GlobPattern.h"

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Shell.h"
#include "TempDir.h"

namespace pairsift {
namespace {

// "사진가" as EUC-KR: two bytes a syllable, not UTF-8.
const std::string kEucKr = "\xbb\xe7\xc1\xf8\xb0\xa1";
// "é" decomposed: "e" and a combining acute accent, two characters.
const std::string kNfdE = "e\xcc\x81";

struct Case {
    std::string pattern;
    std::string name;
    bool matches;
};

// File names, matched as a shell in a UTF-8 locale matches [[ name == pattern ]].
const std::vector<Case> kNameCases = {
    {"*", "사진.jpg", true},
    {"*", ".hidden", true},  // "*" and "?" match a leading dot
    {"?", ".", true},
    {"*.jpg", "사진.JPG", false},
    {"사진?.jpg", "사진가.jpg", true},
    {"사진?.jpg", "사진.jpg", false},
    {"사진??.jpg", "사진가.jpg", false},
    {"?", "가", true},
    {"???", "가", false},
    {"?", "é", true},
    {"?", kNfdE, false},
    {"??", kNfdE, true},
    {"caf?.jpg", "café.jpg", true},
    {"*진*", "사진가.jpg", true},
    {"*가", "가가가", true},
    {"[가나]", "가", true},
    {"[가나]", "다", false},
    {"[가나]*", "나비.png", true},
    {"[!a]", "가", true},
    {"[!가]", "가", false},
    {"[^가]", "나", true},
    {"[!a]*", "a가", false},
    {"[가-힣]", "한", true},
    {"[가-힣]", "a", false},
    {"[a-z]", "é", false},
    {"[à-ÿ]", "é", true},
    {"[]가]", "]", true},
    {"[]가]", "가", true},
    {"[!]가]", "나", true},
    {"[!]가]", "]", false},
    {"[a-]", "-", true},
    {"\\*", "*", true},
    {"\\*", "가", false},
    {"\\?", "가", false},
    {"\\[가]", "[가]", true},
    {"[\\]]", "]", true},
    {"[가", "[가", true},  // no "]": the "[" is a character
    {"[[:alpha:]]", "가", true},
    {"[[:alpha:]]", "é", true},
    {"[[:alpha:]]", "1", false},
    {"[[:upper:]]", "É", true},
    {"[[:lower:]]", "É", false},
    {"[[:alnum:]_]*", "_가", true},
    {"[[:space:]]", "\xe3\x80\x80", true},  // the ideographic space
    {"[[:digit:]]", "5", true},
    {"[![:alpha:]]", "가", false},
    {"[[.가.]]", "가", true},
    {"[[=é=]]", "é", true},
    {"[[=e=]]", "é", false},
    {"[[.-.]]", "-", true},
    // The shell's own classes, the portable characters' names, and names of no
    // class or character, which take nothing but leave the rest standing.
    {"[[:word:]]*", "가_1", true},
    {"[[:word:]]", "-", false},
    {"[[:ascii:]]", "~", true},
    {"[[:ascii:]]", "é", false},
    {"*[[.space.]]*", "사진 1.jpg", true},
    {"[[.hyphen.]][[.period.]]", "-.", true},
    {"[[.left-square-bracket.]-a]", "_", true},
    {"[![:Alpha:]]", "가", true},
    {"[![:al-pha:]]*", "가나", true},
    {"[[:Alpha:]]", "A]", false},
    {"[a[.ab.]]", "a", true},
    {"[![.ab.]]", "가", true},
    {"\xf0\x9d\x92\x9c?", "\xf0\x9d\x92\x9c가", true},  // a character outside the BMP
    // A name that is not UTF-8 is matched byte by byte.
    {"*", kEucKr, true},
    {"??????", kEucKr, true},
    {"???", kEucKr, false},
    {"*\xa1", kEucKr, true},
    {"[가나]*", "\xea", true},  // the first byte of 가
    {"가?", "가\xff", true},
    {"가??", "가\xff", false},
    // So is any name when the pattern is not UTF-8.
    {"\xff?", "\xff가", false},
    {"\xff???", "\xff가", true},
};

// Paths below a named folder: "*", "?" and brackets stop at a "/".
const std::vector<Case> kPathCases = {
    {"사진/*", "사진/가.jpg", true},
    {"사진/*", "사진/가/나.jpg", false},
    {"*/가.jpg", "a/가.jpg", true},
    {"?/x", "가/x", true},
    {"a?b", "a/b", false},
    {"a*b", "a/b", false},
    {"a[/]b", "a/b", false},
    {"a[!x]b", "a/b", false},
    {"a\\/b", "a/b", true},
    {"*/*", "가/나", true},
    {"a/*/c", "a/x/y/c", false},
    {"[가-힣]*/*.jpg", "한국/a.jpg", true},
    {"deep/cache", "deep/cache", true},
    {"*", kEucKr + "/x", false},
};

TEST(GlobPattern, MatchesCharactersOfUtf8NamesAndBytesOfOthers) {
    for (const Case& c : kNameCases) {
        EXPECT_EQ(GlobPattern(c.pattern, false).Matches(c.name), c.matches)
            << "pattern " << c.pattern << " name " << c.name;
    }
    for (const Case& c : kPathCases) {
        EXPECT_EQ(GlobPattern(c.pattern, true).Matches(c.name), c.matches)
            << "pattern " << c.pattern << " path " << c.name;
    }
}

// The table holds what bash says in a UTF-8 locale, not what the matcher does.
TEST(GlobPattern, NameCasesAreWhatBashSays) {
    const std::string probe = "LC_ALL=C.UTF-8 bash -c '[[ 가 == ? ]]' 2>/dev/null";
    if (test::RunShell(probe).status != 0) {
        GTEST_SKIP() << "no bash with the C.UTF-8 locale to compare with";
    }
    std::string script = "m() { if [[ $2 == $1 ]]; then printf 1; else printf 0; fi; }\n";
    std::string wanted;
    for (const Case& c : kNameCases) {
        script += "m " + test::ShellQuoted(c.pattern) + " " + test::ShellQuoted(c.name) + "\n";
        wanted += c.matches ? '1' : '0';
    }
    const test::ShellResult bash =
        test::RunShell("LC_ALL=C.UTF-8 bash -c " + test::ShellQuoted(script));
    ASSERT_EQ(bash.status, 0);
    ASSERT_EQ(bash.out.size(), kNameCases.size());
    for (std::size_t i = 0; i < kNameCases.size(); ++i) {
        EXPECT_EQ(bash.out[i], wanted[i])
            << "pattern " << kNameCases[i].pattern << " name " << kNameCases[i].name;
    }
}

// Where a "/" stops "*", "?" and brackets, the C library's fnmatch(3) with
// FNM_PATHNAME is the reference. In a UTF-8 locale it also takes a match by bytes
// where the one by characters fails, so it agrees on these cases without being
// the reference for characters: bash is.
TEST(GlobPattern, PathCasesAreWhatFnmatchSays) {
    const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t{});
    if (utf8 == locale_t{}) {
        GTEST_SKIP() << "no C.UTF-8 locale to compare with";
    }
    // This thread alone, and only while it compares.
    const locale_t before = uselocale(utf8);
    for (const Case& c : kPathCases) {
        EXPECT_EQ(fnmatch(c.pattern.c_str(), c.name.c_str(), FNM_PATHNAME) == 0, c.matches)
            << "pattern " << c.pattern << " path " << c.name;
    }
    uselocale(before);
    freelocale(utf8);
}

// Each name of a path is matched by characters or by bytes on its own, so a
// folder's UTF-8 name is matched by characters even where a name below it is not
// UTF-8: what bash's globbing takes from real files, which fnmatch(3) on the
// whole path does not.
TEST(GlobPattern, PathsAreMatchedNameByNameAsBashGlobs) {
    const std::string probe = "LC_ALL=C.UTF-8 bash -c '[[ 가 == ? ]]' 2>/dev/null";
    if (test::RunShell(probe).status != 0) {
        GTEST_SKIP() << "no bash with the C.UTF-8 locale to compare with";
    }
    const test::TempDir dir;
    const std::vector<std::string> files = {
        "사진/a", "사진/" + kEucKr, "사진/\xff/가", kEucKr + "/가.jpg", kEucKr + "/ab.jpg",
    };
    std::vector<std::string> paths = {"사진", "사진/\xff", kEucKr};
    for (const std::string& file : files) {
        dir.Write(file, "x");
        paths.push_back(file);
    }
    const std::vector<std::string> patterns = {
        "사?/*", "?진/*", "[가-힣][가-힣]/?", "사?/?/?", "사?/\xbb*", "*/?.jpg", "\xbb*/?.jpg",
    };
    std::string script = "cd " + test::ShellQuoted(dir.Path()) + " || exit 1\n";
    for (const std::string& pattern : patterns) {
        script += "p=" + test::ShellQuoted(pattern) +
                  "; for f in $p; do printf '%s\\n' \"$f\"; done; echo\n";
    }
    const test::ShellResult bash =
        test::RunShell("LC_ALL=C.UTF-8 bash -O nullglob -c " + test::ShellQuoted(script));
    ASSERT_EQ(bash.status, 0);
    std::size_t at = 0;
    for (const std::string& pattern : patterns) {
        std::vector<std::string> globbed;
        for (std::size_t end; (end = bash.out.find('\n', at)) != at; at = end + 1) {
            ASSERT_NE(end, std::string::npos);
            globbed.push_back(bash.out.substr(at, end - at));
        }
        at += 1;
        std::vector<std::string> matched;
        for (const std::string& path : paths) {
            if (GlobPattern(pattern, true).Matches(path)) {
                matched.push_back(path);
            }
        }
        std::sort(globbed.begin(), globbed.end());
        std::sort(matched.begin(), matched.end());
        EXPECT_EQ(matched, globbed) << "pattern " << pattern;
    }
}

// Where a pattern is malformed, bash and fnmatch(3) do not always agree. Each
// case is what both do, or where they differ, what the comment names.
TEST(GlobPattern, MalformedPatterns) {
    const struct {
        std::string pattern;
        std::vector<std::string> matched;
        std::vector<std::string> unmatched;
    } cases[] = {
        // A lone trailing "\" escapes nothing, and so matches nothing (fnmatch;
        // the command line refuses it).
        {"a\\", {}, {"a\\", "a"}},
        {"[a\\", {}, {"[a\\", "a"}},
        {"[a-", {}, {"[a-", "a"}},  // a range cut off by the end
        // An unknown class or collating symbol takes no character (bash; fnmatch
        // gives up there), nor does a range it ends.
        {"[[:alhpa:]]", {}, {"a", ":"}},
        {"[a[:alhpa:]]", {"a"}, {":"}},
        {"[![:alhpa:]]", {"a"}, {""}},
        {"[[.ab.]]", {}, {"a", "ab"}},
        {"[[..]]", {}, {"."}},
        {"[[.가.]]*", {"가"}, {"\xea\xb0\x80\xff"}},  // one character, but three bytes
        {"[a-[.ab.]x]", {"x"}, {"a", "b"}},
        {"[[.ab.]", {}, {"a", "[[.ab.]"}},  // a symbol left open spoils the pattern
        // Without its "]" a "[" is a character.
        {"[", {"["}, {""}},
        {"[]", {"[]"}, {"]"}},
        {"[!]", {"[!]"}, {"!"}},
        {"[a-z", {"[a-z"}, {"b"}},
        {"[[:al", {"[[:al"}, {"a"}},
        // "[:" and "[=" that open nothing leave a "[" in the set (fnmatch; bash
        // drops it).
        {"[[:]]", {":]", "[]"}, {":"}},
        {"[[=]", {"=", "["}, {"[="}},
        {"[[:a]", {"a", ":", "["}, {"a]"}},
    };
    for (const auto& c : cases) {
        const GlobPattern pattern(c.pattern, false);
        for (const std::string& name : c.matched) {
            EXPECT_TRUE(pattern.Matches(name)) << c.pattern << " " << name;
        }
        for (const std::string& name : c.unmatched) {
            EXPECT_FALSE(pattern.Matches(name)) << c.pattern << " " << name;
        }
    }
}

// Stars back off one at a time: a pattern that cannot match a long name fails
// without trying every way to split it (a hang, not a failure, would show it).
TEST(GlobPattern, ManyStarsStayLinear) {
    const std::string name(20000, 'a');
    EXPECT_FALSE(GlobPattern("*a*a*a*a*a*a*a*a*a*a*b", false).Matches(name));
    EXPECT_TRUE(GlobPattern("*a*a*a*a*a*a*a*a*a*a*", false).Matches(name));
    std::string hangul;
    for (int i = 0; i < 5000; ++i) {
        hangul += "가";
    }
    EXPECT_FALSE(GlobPattern("*가*?*가*[가]*가*나", false).Matches(hangul));
    EXPECT_FALSE(GlobPattern("*/*a*b", true).Matches(name + "/" + name));
    EXPECT_FALSE(GlobPattern("*a*b", true).Matches(name + "/" + name + "b"));
}

}  // namespace
}  // namespace pairsift
