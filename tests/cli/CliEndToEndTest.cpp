#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CliDeletion.h"
#include "CliRun.h"
#include "CliView.h"
#include "ListedFiles.h"
#include "RemovalHook.h"
#include "ScratchDataHome.h"
#include "Shell.h"
#include "TempDir.h"
#include "Undeletable.h"
#include "deletion/DeletionRule.h"
#include "report/PairText.h"

namespace pairsift {
namespace {

using test::PatternBytes;
using test::Slurp;
using test::TempDir;

using Result = test::CliResult;
using RunAs = test::CliLaunch;
using test::RunCli;

TEST(CliEndToEnd, WritesOneEscapedLinePerPair) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000);
    dir.Write("b/plain.jpg", bytes);
    dir.Write("t/tab\there.jpg", bytes);
    dir.Write("t/new\nline\\back\rslash.jpg", bytes);
    dir.Write("t/raw\xff.jpg", bytes);
    const Result r = RunCli(dir, {dir / "b", dir / "t"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string b = dir / "b/plain.jpg";
    const std::string expected = "1\t5000\t" + b + "\t" + dir.Path() +
                                 "t/new\\nline\\\\back\\rslash.jpg\n"
                                 "2\t5000\t" +
                                 b + "\t" + dir.Path() +
                                 "t/raw\xff.jpg\n"
                                 "3\t5000\t" +
                                 b + "\t" + dir.Path() + "t/tab\\there.jpg\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "기준 파일수: 1\n목적 파일수: 3\n찾은 갯수: 3\n파일 용량: 15,000\n");
}

TEST(CliEndToEnd, OptionsReachTheCheck) {
    TempDir dir;
    dir.Write("b/song.MP3", PatternBytes(100));
    dir.Write("b/song.ogg", PatternBytes(100));
    dir.Write("b/tool.exe", PatternBytes(200));
    dir.Write("b/tool.bin", PatternBytes(200));
    const std::string b = dir / "b";
    EXPECT_EQ(RunCli(dir, {b}).out, "");  // mp3 needs --audio; exe alone has no copy
    EXPECT_EQ(RunCli(dir, {"--audio", "--no-match-ext", b}).out,
              "1\t100\t" + b + "/song.MP3\t" + b + "/song.ogg\n");
    EXPECT_EQ(RunCli(dir, {"--ext", "bin EXE", "--no-match-ext", b, ""}).out,
              "1\t200\t" + b + "/tool.bin\t" + b + "/tool.exe\n");
}

TEST(CliEndToEnd, ExitStatus) {
    TempDir dir;
    dir.Write("b/a.jpg", "x");
    dir.Write("b/notes", "x");
    const Result noPairs = RunCli(dir, {dir / "b"});
    EXPECT_EQ(noPairs.status, 0);
    EXPECT_EQ(noPairs.out, "");

    const Result missing = RunCli(dir, {dir / "nope"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("없는 기준 폴더 명입니다. 제대로 선택하세요\n"), std::string::npos);

    const Result noKinds =
        RunCli(dir, {"--no-image", "--no-video", "--no-zip", "--ext", " ", dir / "b"});
    EXPECT_EQ(noKinds.status, 2);
    EXPECT_NE(noKinds.err.find("대상이 되는 파일의 종류(확장자)를 선택하세요"), std::string::npos);

    EXPECT_EQ(RunCli(dir, {}).status, 2);
    EXPECT_EQ(RunCli(dir, {"--bogus", dir / "b"}).status, 2);
    EXPECT_EQ(RunCli(dir, {"a", "b", "c"}).status, 2);
    EXPECT_EQ(RunCli(dir, {"--ext"}).status, 2);
    const Result help = RunCli(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: pairsift-cli"), std::string::npos);
    EXPECT_NE(help.out.find("\n  --  "), std::string::npos);
    // Help and version that cannot be written are failures too.
    for (const char* option : {"--help", "--version"}) {
        const Result full = RunCli(dir, {option}, "/dev/full");
        EXPECT_EQ(full.status, 1) << option;
        EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << option;
    }

    // Pairs that cannot be written are a failure, not a result.
    dir.Write("b/copy.jpg", "x");
    EXPECT_EQ(RunCli(dir, {dir / "b"}, "/dev/full").status, 1);
    // So are counters that cannot be written; a usage error stays one.
    EXPECT_EQ(RunCli(dir, {dir / "b"}, "", {"", false, "/dev/full", {}}).status, 1);
    EXPECT_EQ(RunCli(dir, {"--bogus"}, "", {"", false, "/dev/full", {}}).status, 2);
}

// The exit status tells a complete run from one that left something out, a
// notice and a usage error; a run that left something out still does all of
// its work first.
TEST(CliEndToEnd, ExitStatusTable) {
    const std::string bytes = PatternBytes(20000);
    const struct {
        std::string name;
        std::vector<std::string> options;
        bool lockedFolder;  // t/locked/, which an ordinary user cannot read
        std::string base;   // "b", or a folder that does not exist
        int status;
    } cases[] = {
        {"complete", {}, false, "b", 0},
        {"complete, deleting", {"--delete"}, false, "b", 0},
        {"a notice", {}, false, "nope", 2},
        {"a notice beside an unreadable folder", {}, true, "nope", 2},
        {"a usage error", {"--min-size=2K", "--max-size=1K"}, false, "b", 2},
        {"an unreadable folder", {}, true, "b", 1},
        {"an unreadable folder, deleting", {"--delete"}, true, "b", 1},
        {"an unreadable folder, csv", {"--format=csv"}, true, "b", 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("b/a.jpg", bytes);
        const std::string copy = dir.Write("t/copy.jpg", bytes);
        std::optional<std::string> locked;
        if (c.lockedFolder) {
            locked = dir.Write("t/locked/inside.jpg", bytes);
            std::filesystem::permissions(dir / "t/locked", std::filesystem::perms::none);
        }
        std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
        std::filesystem::permissions(dir / "t", std::filesystem::perms::all);  // to delete from
        std::vector<std::string> args = c.options;
        args.push_back(dir / c.base);
        args.push_back(dir / "t");
        const Result r = RunCli(dir, args, "", {"", true, "", {}});
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        if (locked) {
            std::filesystem::permissions(dir / "t/locked", std::filesystem::perms::owner_all);
        }
        if (c.base != "b" || c.status == 2) {
            continue;
        }
        // The pair, the counters and the deletion, whatever was left out.
        EXPECT_NE(r.out.find(copy), std::string::npos) << c.name;
        EXPECT_NE(r.err.find("찾은 갯수: 1\n"), std::string::npos) << c.name << "\n" << r.err;
        const bool deleting = c.options == std::vector<std::string>{"--delete"};
        EXPECT_EQ(std::filesystem::exists(copy), !deleting) << c.name;
        EXPECT_EQ(r.err.ends_with("삭제한 파일수: 1\n남긴 파일수: 0\n"), deleting) << c.name;
        EXPECT_EQ(r.err.find("pairsift-cli: cannot read " +
                             dir / "t/locked/: Permission denied\n") != std::string::npos,
                  c.lockedFolder)
            << c.name << "\n"
            << r.err;
    }
}

// The escaping itself is tested with the text report.
TEST(CliEndToEnd, PathEscaping) {
    // On stdout and in the kept lines on stderr alike.
    TempDir dir;
    const std::string bytes = PatternBytes(20000);
    std::string middle = bytes;
    middle[10000] ^= 1;
    dir.Write("b/a.jpg", bytes);
    dir.Write("t/\xe2\x80\xaegpj.jpg", middle);
    dir.Write("t/\x9bK.jpg", middle);
    const Result r = RunCli(dir, {"--delete", dir / "b", dir / "t"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string name : {"\\xe2\\x80\\xaegpj.jpg", "\\x9bK.jpg"}) {
        EXPECT_NE(r.out.find("\t" + dir / "t/" + name + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("pairsift-cli: kept " + dir / "t/" + name + ": contents differ\n"),
                  std::string::npos)
            << r.err;
    }
    for (const std::string& text : {r.out, r.err}) {
        EXPECT_EQ(text.find("\xe2\x80\xae"), std::string::npos);
        EXPECT_EQ(text.find('\x9b'), std::string::npos);
    }
}

TEST(CliEndToEnd, VerifyAndDelete) {
    const std::string bytes = PatternBytes(20000);
    std::string middle = bytes;
    middle[10000] ^= 1;
    const struct {
        std::vector<std::string> options;
        bool locked;         // t/locked.jpg cannot be deleted
        std::string listed;  // the target names on stdout, in order
        std::string kept;    // the kept lines' names and reasons
        std::string deleted;
        int status;
    } cases[] = {
        {{"--delete"}, false, "copy middle", "middle: contents differ", "copy", 0},
        {{"--verify"}, false, "copy", "", "", 0},
        {{"--verify", "--delete"}, false, "copy", "", "copy", 0},
        {{"--delete"}, true, "copy locked middle", "locked: * middle: contents differ", "copy", 1},
        {{"--trash", "--delete"}, false, "copy middle", "middle: contents differ", "copy", 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const test::ScratchDataHome home(dir / "data");
        dir.Write("b/a.jpg", bytes);
        const std::string copy = dir.Write("t/copy.jpg", bytes);
        const std::string mid = dir.Write("t/middle.jpg", middle);
        std::optional<test::Undeletable> lock;
        if (c.locked) {
            // In a folder of its own: for a user the lock is a read-only folder.
            lock.emplace(dir.Write("t/l/locked.jpg", bytes));
            if (!lock->Active()) {
                // Only this case needs the lock: the others still run.
                std::cout
                    << "[ SKIPPED  ] the locked case: no way to make a file undeletable here\n";
                continue;
            }
        }
        std::vector<std::string> args = c.options;
        args.push_back(dir / "b");
        args.push_back(dir / "t");
        const Result r = RunCli(dir, args);
        const std::string what = c.options.back() + (c.locked ? " locked" : "");
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;

        // Each listed name once, in order, as the last field of its line.
        std::string listed;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            const std::string name = line.substr(line.rfind('/') + 1);
            listed += (listed.empty() ? "" : " ") + name.substr(0, name.find('.'));
        }
        EXPECT_EQ(listed, c.listed) << what;

        // stderr: the counters, then one line per kept file, then the totals.
        std::string kept;
        std::istringstream errors(r.err);
        for (std::string line; std::getline(errors, line);) {
            const std::string prefix = "pairsift-cli: kept " + dir.Path() + "t/";
            if (line.starts_with(prefix)) {
                const std::string rest = line.substr(prefix.size());
                const std::string path = rest.substr(0, rest.find(": "));
                const std::string file = path.substr(path.rfind('/') + 1);
                const std::string name = file.substr(0, file.find('.'));
                const std::string reason = rest.substr(rest.find(": ") + 2);
                kept += (kept.empty() ? "" : " ") + name + ": " + (name == "locked" ? "*" : reason);
            }
        }
        EXPECT_EQ(kept, c.kept) << what << "\n" << r.err;
        const bool deleting = c.options.back() == "--delete";
        const std::size_t deletedCount = c.deleted.empty() ? 0 : 1;
        const std::size_t keptCount = kept.empty() ? 0 : (c.locked ? 2 : 1);
        const std::string totals = "삭제한 파일수: " + std::to_string(deletedCount) +
                                   "\n남긴 파일수: " + std::to_string(keptCount) + "\n";
        EXPECT_EQ(r.err.ends_with(totals), deleting) << what << "\n" << r.err;
        // Kept lines come after the counters, and only when a file was kept.
        const std::size_t keptAt = r.err.find("pairsift-cli: kept");
        EXPECT_EQ(keptAt != std::string::npos, !c.kept.empty()) << what;
        if (keptAt != std::string::npos) {
            EXPECT_LT(r.err.find("찾은 갯수: "), keptAt) << what;
        }
        EXPECT_EQ(std::filesystem::exists(copy), c.deleted.empty()) << what;
        // With --trash the copy is in the Trash, not gone.
        const bool trashed = c.options.front() == "--trash";
        EXPECT_EQ(std::filesystem::exists(dir / "data/Trash/files/copy.jpg"), trashed) << what;
        EXPECT_TRUE(std::filesystem::exists(mid)) << what;
    }
}

// Checks that follow links verify and delete as they listed: a pair behind a link
// is verified through it, and never deleted through it.
TEST(CliEndToEnd, FollowedLinksAreVerifiedButNeverDeletedThrough) {
    TempDir dir;
    const std::string bytes = PatternBytes(20000);
    dir.Write("b/a.jpg", bytes);
    const std::string outside = dir.Write("outside/real.jpg", bytes);
    dir.MakeDir("t");
    std::filesystem::create_symlink(outside, dir / "t/link.jpg");
    const Result verified = RunCli(dir, {"--follow-links", "--verify", dir / "b", dir / "t"});
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_EQ(verified.out, "1\t20000\t" + dir / "b/a.jpg" + "\t" + dir / "t/link.jpg\n");
    const Result deleting = RunCli(dir, {"--follow-links", "--delete", dir / "b", dir / "t"});
    EXPECT_EQ(deleting.status, 0) << deleting.err;
    EXPECT_NE(deleting.err.find("pairsift-cli: kept " + dir / "t/link.jpg" +
                                ": reached through a link\n"),
              std::string::npos)
        << deleting.err;
    EXPECT_EQ(Slurp(outside), bytes);
}

TEST(CliEndToEnd, RelativeFoldersAreMadeAbsolute) {
    TempDir dir;
    const test::ScratchDataHome home(dir / "data");
    const std::string bytes = PatternBytes(20000);
    dir.Write("b/a.jpg", bytes);
    dir.Write("t/c.jpg", bytes);
    const Result r =
        RunCli(dir, {"--delete", "--trash", "b", "t"}, "", {dir.Path(), false, "", {}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\t20000\t" + dir / "b/a.jpg" + "\t" + dir / "t/c.jpg\n");
    // Desktops restore from the home trash by an absolute path.
    EXPECT_TRUE(Slurp(dir / "data/Trash/info/c.jpg.trashinfo")
                    .starts_with("[Trash Info]\nPath=" + dir / "t/c.jpg" + "\n"))
        << Slurp(dir / "data/Trash/info/c.jpg.trashinfo");
}

TEST(CliEndToEnd, UnreadableFilesAreNamedAndAFullDiskStopsTheCheck) {
    TempDir dir;
    // Enough pairs to fill the output buffer many times over...
    for (int i = 0; i < 1500; ++i) {
        const std::string bytes = PatternBytes(10, static_cast<std::uint32_t>(i));
        dir.Write("b/a/" + std::to_string(10000 + i) + "-1.jpg", bytes);
        dir.Write("b/a/" + std::to_string(10000 + i) + "-2.jpg", bytes);
    }
    // ...then, last in the listing, a file the user may not read (as root, the
    // tool runs as an ordinary user).
    const std::string late = PatternBytes(777);
    dir.Write("b/zy.jpg", late);
    const std::string locked = dir.Write("b/z\tlocked.jpg", late);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    const RunAs user{"", true, "", {}};

    const Result whole = RunCli(dir, {dir / "b"}, dir / "pairs", user);
    EXPECT_EQ(whole.status, 1);  // all is written, but something was left out
    std::string escaped;
    AppendEscapedPath(escaped, locked);
    EXPECT_NE(whole.err.find("pairsift-cli: cannot read " + escaped + ": Permission denied\n"),
              std::string::npos)
        << whole.err.substr(0, 300);
    EXPECT_NE(whole.err.find("찾은 갯수: 1500\n"), std::string::npos);

    // On a full disk the check stops at the first failed write, long before the
    // last file is reached.
    const Result full = RunCli(dir, {dir / "b"}, "/dev/full", user);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("writing the pairs: No space left on device"), std::string::npos)
        << full.err;
    EXPECT_EQ(full.err.find("cannot read"), std::string::npos);
    EXPECT_EQ(full.err.find("찾은 갯수"), std::string::npos);
}

// A reader that has gone (| head) ends the program at its next write by SIGPIPE,
// as other tools end: the shell sees 141. With SIGPIPE ignored the write fails
// instead, and that ends the check as a full disk does.
TEST(CliEndToEnd, AClosedPipeEndsItWithSigpipe) {
    if (!test::HasProgram("bash") || test::RunShell("env --default-signal=PIPE true").status != 0) {
        GTEST_SKIP() << "no bash, or no env that sets a signal's handling";
    }
    TempDir dir;
    // Far more than a pipe holds, so some write comes after the reader has gone.
    const std::string folder(150, 'f');
    for (int i = 0; i < 600; ++i) {
        const std::string bytes = PatternBytes(10, static_cast<std::uint32_t>(i));
        dir.Write("b/" + folder + "/" + std::to_string(i) + "-1.jpg", bytes);
        dir.Write("b/" + folder + "/" + std::to_string(i) + "-2.jpg", bytes);
    }
    const struct {
        const char* handling;
        const char* status;
        const char* err;
    } cases[] = {
        {"--default-signal=PIPE", "141", ""},
        {"--ignore-signal=PIPE", "1", "pairsift-cli: writing the pairs: Broken pipe\n"},
    };
    for (const auto& c : cases) {
        const test::ShellResult r = test::RunShell(
            "bash -c " +
            test::ShellQuoted(std::string("env ") + c.handling + " " + PAIRSIFT_CLI_PATH + " " +
                              test::ShellQuoted(dir / "b") + " 2>" +
                              test::ShellQuoted(dir / "err") + " | true; echo ${PIPESTATUS[0]}"));
        EXPECT_EQ(r.out, std::string(c.status) + "\n") << c.handling;
        EXPECT_EQ(Slurp(dir / "err"), c.err) << c.handling;
    }
}

// A program that puts a file of its own under a private name just before its
// removal gets that file removed: the deletion names it, does no more and fails.
TEST(CliEndToEnd, ARemovalThatTookAnotherProgramsFileIsNamedAndEndsTheDeletion) {
    TempDir dir;
    const std::string bytes = PatternBytes(20000);
    std::vector<cli::CliView::ListedPair> pairs;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
        const std::string base = dir.Write(std::string("b/") + name, bytes);
        const std::string target = dir.Write(std::string("t/") + name, bytes);
        pairs.push_back({test::ListedUnder(dir / "b/", base), test::ListedUnder(dir / "t/", target),
                         bytes.size()});
    }
    const std::string outside = dir.Write("outside.jpg", PatternBytes(20000, 3));
    const test::SwapAtRemoval other(2, outside);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    cli::ProgressLine progress(err, false);
    const cli::DeletionCounts counts = cli::DeleteTargetCopies(pairs, err, progress);
    const std::string& swapped = other.Swapped();
    std::rewind(err);
    std::string text;
    for (int c = std::fgetc(err); c != EOF; c = std::fgetc(err)) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(err);
    EXPECT_EQ(counts.deleted, 1U);
    EXPECT_EQ(counts.failed, 1U);  // so the run ends with status 1
    EXPECT_FALSE(counts.stopped);
    const std::string target = dir / "t/2.jpg";
    EXPECT_EQ(text, "pairsift-cli: kept " + target +
                        ": another program put a file in its place, which was removed instead\n"
                        "pairsift-cli: removed " +
                        dir / ("t/" + swapped) + " instead of " + target +
                        ": another program put it there; no more files were deleted\n"
                        "삭제한 파일수: 1\n남긴 파일수: 1\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "t/3.jpg"));
    EXPECT_EQ(Slurp(outside), bytes);
}

}  // namespace
}  // namespace pairsift
