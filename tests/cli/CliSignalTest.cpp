// SIGINT, SIGTERM, SIGHUP and SIGQUIT stop pairsift-cli at its next step, with
// the exit status shells expect, and leave nothing half done.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CliProcess.h"
#include "CliRun.h"
#include "ScratchDataHome.h"
#include "SlowShare.h"
#include "TempDir.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::CliProcess;
using test::PatternBytes;
using test::Slurp;
using test::TempDir;

// count pairs of equal files under b/ and t/; the target paths, in order.
std::vector<std::string> WriteCopies(TempDir& dir, int count) {
    std::vector<std::string> targets;
    for (int i = 0; i < count; ++i) {
        const std::string bytes = PatternBytes(20000, static_cast<std::uint32_t>(i));
        dir.Write("b/" + std::to_string(10 + i) + ".jpg", bytes);
        targets.push_back(dir.Write("t/" + std::to_string(10 + i) + ".jpg", bytes));
    }
    return targets;
}

// Dates a file two seconds ahead of the clock, where no proof can trust it yet.
bool StampAheadOfTheClock(const std::string& path) {
    timespec ahead{};
    clock_gettime(CLOCK_REALTIME, &ahead);
    ahead.tv_sec += 2;
    ahead.tv_nsec = 123456789;
    const timespec times[2] = {ahead, ahead};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

const struct {
    int signal;
    int status;
    const char* name;
} kSignals[] = {{SIGINT, 130, "SIGINT"},
                {SIGTERM, 143, "SIGTERM"},
                {SIGHUP, 129, "SIGHUP"},
                {SIGQUIT, 131, "SIGQUIT"}};

// Waits until the file at path holds text; false after limit.
bool WaitForText(const std::string& path, const std::string& text,
                 std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (Slurp(path).find(text) == std::string::npos) {
        if (Clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits until the process has the file at path open, as a batch has the file it
// is proving; false after 10 s.
bool WaitUntilOpen(const CliProcess& cli, const std::string& path) {
    const fs::path file = fs::canonical(path);
    const std::string fds = "/proc/" + std::to_string(cli.Pid()) + "/fd";
    for (const auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
        std::error_code error;
        for (const auto& fd : fs::directory_iterator(fds, error)) {
            if (fs::read_symlink(fd.path(), error) == file) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Every name below folder, for what a stopped run left behind.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// 1500 pairs, each of a size of its own so that they are reported one by one as
// their samples come in; long names fill the first block of stdout early.
void MakeTreeOfPairs(const TempDir& dir, const std::string& name) {
    for (int file = 0; file < 3000; ++file) {
        const std::string folder =
            "a-folder-with-a-name-long-enough-to-fill-lines-" + std::to_string(100 + file / 20);
        dir.Write(name + "/" + folder + "/" + std::to_string(10000 + file) + ".jpg",
                  PatternBytes(1000 + static_cast<std::size_t>(file / 2),
                               static_cast<std::uint32_t>(file / 2)));
    }
}

// The pairs written before the signal stay written, whole lines only: the block
// in the buffer when the stop came is written too, never cut off.
TEST(CliSignal, AStoppedCheckKeepsWholeLinesAndEndsWithTheSignalsStatus) {
    TempDir dir;
    MakeTreeOfPairs(dir, "tree");
    const test::CliResult whole = test::RunCli(dir, {dir / "tree"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    int shares = 0;
    for (const auto& s : kSignals) {
        // A fresh share each time: nothing the last run read is cached.
        const std::string point = dir / ("share" + std::to_string(shares++));
        const test::SlowShare share(dir / "tree", point, 5);
        if (!share.Mounted()) {
            GTEST_SKIP() << share.Why();
        }
        std::string expected = whole.out;
        for (std::size_t at = 0; (at = expected.find(dir / "tree", at)) != std::string::npos;) {
            expected.replace(at, (dir / "tree").size(), point);
            at += point.size();
        }
        CliProcess cli({point}, dir / "out", dir / "err");
        ASSERT_TRUE(cli.Started());
        // The first block of pairs on stdout: the check is half way through them.
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (fs::file_size(dir / "out") == 0 && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // From the signal on each request takes half a second: a run that read on
        // to its end would take minutes.
        ASSERT_TRUE(share.SetDelays("500"));
        cli.Signal(s.signal);
        const auto status = cli.WaitFor(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << s.signal << ": it read on after the signal";
        EXPECT_EQ(*status, s.status);
        const std::string out = Slurp(dir / "out");
        EXPECT_TRUE(out.ends_with('\n')) << s.signal << ": " << out.size() << " bytes";
        EXPECT_LT(out.size(), expected.size()) << s.signal;
        EXPECT_TRUE(expected.starts_with(out)) << s.signal;
        // A stopped check's counters would count part of the trees.
        const std::string err = Slurp(dir / "err");
        EXPECT_EQ(err, std::string("pairsift-cli: stopped by ") + s.name + "\n");
    }
}

// A stop in the middle of the batch delete keeps the file in hand at its name,
// leaves the later ones alone and loses nothing, in either mode.
TEST(CliSignal, AStoppedDeleteLosesNothing) {
    for (const bool trash : {false, true}) {
        for (const auto& s : kSignals) {
            TempDir dir;
            const test::ScratchDataHome home(dir / "data");
            const std::vector<std::string> targets = WriteCopies(dir, 20);
            // The proof waits for that time to pass: seconds in which the batch is
            // stopped.
            ASSERT_TRUE(StampAheadOfTheClock(targets[5]));

            std::vector<std::string> args{"--delete", dir / "b", dir / "t"};
            if (trash) {
                args.insert(args.begin(), "--trash");
            }
            CliProcess cli(args, dir / "out", dir / "err");
            ASSERT_TRUE(cli.Started());
            // The counters come once the check is done, before the first deletion;
            // then the first five go, and the sixth is being proven.
            ASSERT_TRUE(WaitForText(dir / "err", "파일 용량", std::chrono::seconds(10)));
            ASSERT_TRUE(WaitUntilOpen(cli, targets[5]));
            ASSERT_FALSE(fs::exists(targets[4]));
            cli.Signal(s.signal);
            const auto status = cli.WaitFor(std::chrono::seconds(10));
            ASSERT_TRUE(status.has_value());
            const std::string what = std::string(trash ? "trash " : "delete ") + s.name;
            EXPECT_EQ(*status, s.status) << what;

            // All pairs were listed before the stop, and stay listed.
            const std::string out = Slurp(dir / "out");
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20) << what;
            const std::string err = Slurp(dir / "err");
            EXPECT_NE(err.find("찾은 갯수: 20\n"), std::string::npos) << what << "\n" << err;
            EXPECT_TRUE(err.ends_with("pairsift-cli: kept " + targets[5] +
                                      ": stopped before it was proven\n"
                                      "삭제한 파일수: 5\n남긴 파일수: 1\n"
                                      "pairsift-cli: stopped by " +
                                      s.name + "\n"))
                << what << "\n"
                << err;
            // The first five went, the rest stand at their names; every base stays.
            for (std::size_t i = 0; i < targets.size(); ++i) {
                EXPECT_EQ(fs::exists(targets[i]), i >= 5) << what << " " << targets[i];
                EXPECT_TRUE(fs::exists(dir / ("b/" + std::to_string(10 + i) + ".jpg"))) << what;
            }
            // No name moved aside was left behind.
            const std::vector<std::string> left = Names(dir / "t");
            EXPECT_EQ(left.size(), 15U) << what;
            for (const std::string& name : left) {
                EXPECT_FALSE(name.starts_with(".pairsift-deleting-")) << what;
            }
            if (trash) {
                EXPECT_EQ(Names(dir / "data/Trash/files").size(), 5U) << what;
                EXPECT_EQ(Names(dir / "data/Trash/info").size(), 5U) << what;
            }
        }
    }
}

// A signal in the midst of the removals finishes the file in hand or puts it
// back: no name is ever left moved aside. A kill, which no program can take, may
// leave one; the next check puts it back, so nothing stays hidden either way.
TEST(CliSignal, ASignalAmidTheRemovalsLeavesNothingHidden) {
    for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
        for (const std::size_t after : {1, 60, 140}) {
            TempDir dir;
            const std::vector<std::string> targets = WriteCopies(dir, 200);
            CliProcess cli({"--delete", dir / "b", dir / "t"}, dir / "out", dir / "err");
            ASSERT_TRUE(cli.Started());
            // Sent once that many targets went: in the midst of the removals.
            const auto until = Clock::now() + std::chrono::seconds(10);
            while (static_cast<std::size_t>(std::count_if(
                       targets.begin(), targets.end(),
                       [](const std::string& t) { return !fs::exists(t); })) < after &&
                   Clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            cli.Signal(signal);
            const auto status = cli.WaitFor(std::chrono::seconds(10));
            ASSERT_TRUE(status.has_value());
            const std::string what = std::to_string(signal) + " after " + std::to_string(after) +
                                     " files, status " + std::to_string(*status);
            const std::string err = Slurp(dir / "err");
            if (signal != SIGKILL) {
                // Stopped, or done before the signal came (ended by it once all was
                // done and the signals were let through again).
                EXPECT_TRUE(*status == 0 || *status == 128 + signal ||
                            (*status == -1 && err.ends_with("남긴 파일수: 0\n")))
                    << what << "\n"
                    << err;
                for (const std::string& name : Names(dir / "t")) {
                    EXPECT_FALSE(name.starts_with(".pairsift-")) << what << ": " << name;
                }
                std::size_t gone = 0;
                for (const std::string& target : targets) {
                    gone += fs::exists(target) ? 0 : 1;
                }
                EXPECT_NE(err.find("삭제한 파일수: " + std::to_string(gone) + "\n"),
                          std::string::npos)
                    << what << "\n"
                    << err;
            }
            const test::CliResult next = test::RunCli(dir, {dir / "b", dir / "t"});
            EXPECT_TRUE(next.status == 0 || next.status == 2) << what << "\n" << next.err;
            // Every target is gone or at its own name with its bytes; every base stays.
            const std::vector<std::string> left = Names(dir / "t");
            for (const std::string& name : left) {
                EXPECT_FALSE(name.starts_with(".pairsift-")) << what << ": " << name;
            }
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const std::string bytes = PatternBytes(20000, static_cast<std::uint32_t>(i));
                if (fs::exists(targets[i])) {
                    EXPECT_EQ(Slurp(targets[i]), bytes) << what;
                }
                EXPECT_EQ(Slurp(dir / ("b/" + std::to_string(10 + i) + ".jpg")), bytes) << what;
            }
            EXPECT_EQ(static_cast<std::size_t>(std::count(next.out.begin(), next.out.end(), '\n')),
                      left.size())
                << what;
        }
    }
}

// Started as a shell starts `pairsift-cli --delete ... &`, with SIGINT ignored:
// a Ctrl+C at the terminal is not meant for it, and the deletion runs to its end.
TEST(CliSignal, ASignalIgnoredAtTheStartDoesNotStopIt) {
    TempDir dir;
    const std::vector<std::string> targets = WriteCopies(dir, 3);
    // The proof waits for that time to pass.
    ASSERT_TRUE(StampAheadOfTheClock(targets[0]));

    test::CliLaunch launch;
    launch.ignored = {SIGINT};
    CliProcess cli({"--delete", dir / "b", dir / "t"}, dir / "out", dir / "err", launch);
    ASSERT_TRUE(cli.Started());
    ASSERT_TRUE(WaitForText(dir / "err", "파일 용량", std::chrono::seconds(10)));
    ASSERT_TRUE(WaitUntilOpen(cli, targets[0]));  // being proven
    cli.Signal(SIGINT);
    const auto status = cli.WaitFor(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value());
    const std::string err = Slurp(dir / "err");
    EXPECT_EQ(*status, 0) << err;
    EXPECT_TRUE(err.ends_with("삭제한 파일수: 3\n남긴 파일수: 0\n")) << err;
    for (const std::string& target : targets) {
        EXPECT_FALSE(fs::exists(target)) << target;
    }
}

}  // namespace
}  // namespace pairsift
