// The real program ends when its window is closed during a check or a batch: it
// runs headless with a library (CloseDuringWork) that drives the window as a user
// would and closes it meanwhile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "SlowShare.h"
#include "TempDir.h"

extern char** environ;

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Whether the process's first thread has ended (the process has called exit),
// whatever its other threads still wait for.
bool Leaving(pid_t pid) {
    const std::string stat = test::Slurp("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// The program's exit status, or nothing when it had to be killed after the hang
// guard (or ended by a signal). letGo, when given, is called once, as soon as the
// program has called exit or else at the guard: a thread of it waiting for a slow
// share cannot end before the share answers. leftFirst says whether the program
// called exit before letGo was called.
std::optional<int> RunToItsEnd(const std::vector<std::string>& settings, const std::string& output,
                               const std::function<void()>& letGo = {}, bool* leftFirst = nullptr) {
    std::vector<std::string> environment(settings);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view inherited(*variable);
        const auto name = inherited.substr(0, inherited.find('=') + 1);
        if (std::none_of(settings.begin(), settings.end(),
                         [&](const std::string& set) { return set.starts_with(name); })) {
            environment.emplace_back(inherited);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string program = PAIRSIFT_PATH;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return std::nullopt;
    }
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    bool letGone = !letGo;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (!letGone && Leaving(pid)) {
            letGone = true;
            if (leftFirst != nullptr) {
                *leftFirst = true;
            }
            letGo();
        }
        if (std::chrono::steady_clock::now() >= guard) {
            if (!letGone) {
                letGone = true;
                letGo();
            }
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

TEST(ProgramEnd, ClosingTheWindowDuringACheckOrABatchEndsIt) {
    TempDir dir;
    // Many pairs: a check still runs after its first steps.
    for (int i = 0; i < 3000; ++i) {
        const std::string bytes =
            test::PatternBytes(100 + static_cast<std::size_t>(i), static_cast<std::uint32_t>(i));
        dir.Write("b/" + std::to_string(i) + ".jpg", bytes);
        dir.Write("t/" + std::to_string(i) + ".jpg", bytes);
    }
    // Two equal files of 1 GiB, holes on disk: a batch proves them long enough to
    // be closed meanwhile.
    const std::string big = dir.Write("big/b/big.mp4", "");
    const std::string bigCopy = dir.Write("big/t/big.mp4", "");
    for (const std::string& file : {big, bigCopy}) {
        fs::resize_file(file, std::uintmax_t{1} << 30);
    }
    const struct {
        const char* during;
        std::string base;
        std::string target;
        std::string watched;
    } cases[] = {
        {"check", dir / "b", dir / "t", dir.Path()},
        {"batch", dir / "big/b", dir / "big/t", dir.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.during);
        const std::string output = dir / (std::string(c.during) + ".out");
        // The window's thread is watched for calls on the folders checked.
        const std::optional<int> status = RunToItsEnd(
            {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + PAIRSIFT_CLOSE_HOOK,
             std::string("PAIRSIFT_CLOSE_DURING=") + c.during, "PAIRSIFT_CLOSE_BASE=" + c.base,
             "PAIRSIFT_CLOSE_TARGET=" + c.target, "PAIRSIFT_CLOSE_SHARE=" + c.watched,
             "XDG_DATA_HOME=" + dir / "data"},
            output);
        const std::string said = test::Slurp(output);
        EXPECT_EQ(status, std::optional<int>(0)) << "it ran on after its window closed\n" << said;
        EXPECT_NE(said.find(std::string("closed during the ") + c.during), std::string::npos)
            << said;
        EXPECT_EQ(said.find("the window's thread touched the share"), std::string::npos) << said;
    }
    // The file being proven stays, at its name; nothing is left behind.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "big/t")) {
        left.push_back(entry.path().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{bigCopy});
    EXPECT_TRUE(fs::exists(big));
    EXPECT_FALSE(fs::exists(dir / "data/Trash/files/big.mp4"));
}

// On a share that holds every request once the walk has begun: a stop by Esc shows
// at once, while the request is still in flight, and a close ends the program
// without waiting for it. The window's own thread never calls on the share.
TEST(ProgramEnd, AStopOrACloseWhileTheShareHoldsARequestIsAnsweredAtOnce) {
    TempDir dir;
    // Enough folders that the walk is still going when the share starts holding.
    test::WriteTreesToServe(dir);
    const test::SlowShare share(dir / "source", dir / "share", 50);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    const std::string point = dir / "share";
    const struct {
        const char* during;
        const char* says;
    } cases[] = {
        {"stuck-stop",
         "after Esc: status [검사 작업을 중지했습니다.], start [검사 시작], focus on start, "
         "request in flight yes, delete enabled yes"},
        {"stuck-check", "closed during the stuck check"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.during);
        ASSERT_TRUE(share.SetDelays("50"));
        const std::string output = dir / (std::string(c.during) + ".out");
        bool leftFirst = false;
        const std::optional<int> status = RunToItsEnd(
            {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + PAIRSIFT_CLOSE_HOOK,
             std::string("PAIRSIFT_CLOSE_DURING=") + c.during,
             "PAIRSIFT_CLOSE_BASE=" + point + "/b", "PAIRSIFT_CLOSE_TARGET=" + point + "/t",
             "PAIRSIFT_CLOSE_SHARE=" + point, "PAIRSIFT_CLOSE_HOLD=" + point + ".delays",
             "XDG_DATA_HOME=" + dir / "data"},
            output, [&] { share.SetDelays("0"); }, &leftFirst);
        const std::string said = test::Slurp(output);
        EXPECT_EQ(status, std::optional<int>(0)) << said;
        EXPECT_TRUE(leftFirst) << "it waited for the share to answer\n" << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find("the window's thread touched the share"), std::string::npos) << said;
    }
}

// A row's picture read from a share that then holds every request: a close ends
// the program without waiting for the read.
TEST(ProgramEnd, ACloseWhileARowsPictureIsReadFromAHeldShareEndsAtOnce) {
    TempDir dir;
    const std::string bytes = test::PatternBytes(1000, 7);
    dir.Write("source/b/a.jpg", bytes);
    dir.Write("source/t/a.jpg", bytes);
    const test::SlowShare share(dir / "source", dir / "share", 0);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    const std::string point = dir / "share";
    const std::string output = dir / "thumbnail.out";
    bool leftFirst = false;
    const std::optional<int> status = RunToItsEnd(
        {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + PAIRSIFT_CLOSE_HOOK,
         "PAIRSIFT_CLOSE_DURING=stuck-thumbnail", "PAIRSIFT_CLOSE_BASE=" + point + "/b",
         "PAIRSIFT_CLOSE_TARGET=" + point + "/t", "PAIRSIFT_CLOSE_SHARE=" + point,
         "PAIRSIFT_CLOSE_HOLD=" + point + ".delays", "XDG_DATA_HOME=" + dir / "data"},
        output, [&] { share.SetDelays("0"); }, &leftFirst);
    const std::string said = test::Slurp(output);
    EXPECT_EQ(status, std::optional<int>(0)) << said;
    EXPECT_TRUE(leftFirst) << "it waited for the share to answer\n" << said;
    EXPECT_NE(said.find("closed during the stuck thumbnail"), std::string::npos) << said;
    EXPECT_EQ(said.find("the window's thread touched the share"), std::string::npos) << said;
}

// A batch whose compare waits for a share that then holds every request: a close
// ends the program without waiting for the read, and the files stay.
TEST(ProgramEnd, ACloseWhileABatchWaitsForAHeldShareEndsAtOnce) {
    TempDir dir;
    // Compared in many blocks, the first of them held.
    const std::string bytes = test::PatternBytes(std::size_t{8} << 20, 3);
    const std::string base = dir.Write("source/b/a.mp4", bytes);
    const std::string copy = dir.Write("source/t/a.mp4", bytes);
    const test::SlowShare share(dir / "source", dir / "share", 0);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    const std::string point = dir / "share";
    const std::string output = dir / "batch.out";
    bool leftFirst = false;
    const std::optional<int> status = RunToItsEnd(
        {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + PAIRSIFT_CLOSE_HOOK,
         "PAIRSIFT_CLOSE_DURING=stuck-batch", "PAIRSIFT_CLOSE_BASE=" + point + "/b",
         "PAIRSIFT_CLOSE_TARGET=" + point + "/t", "PAIRSIFT_CLOSE_SHARE=" + point,
         "PAIRSIFT_CLOSE_HOLD=" + point + ".delays", "XDG_DATA_HOME=" + dir / "data"},
        output, [&] { share.SetDelays("0"); }, &leftFirst);
    const std::string said = test::Slurp(output);
    EXPECT_EQ(status, std::optional<int>(0)) << said;
    EXPECT_TRUE(leftFirst) << "it waited for the share to answer\n" << said;
    EXPECT_NE(said.find("closed during the stuck batch"), std::string::npos) << said;
    EXPECT_EQ(said.find("the window's thread touched the share"), std::string::npos) << said;
    EXPECT_EQ(test::Slurp(base), bytes);
    EXPECT_EQ(test::Slurp(copy), bytes);
}

// An undo closed while it takes files back over a slow disk: the program ends
// once the file in hand is back, and every copy is either at its name or in the
// Trash with its .trashinfo, none hidden under a private name.
TEST(ProgramEnd, ACloseDuringAnUndoLeavesEachFileAtItsNameOrInTheTrash) {
    TempDir dir;
    constexpr int kCopies = 20;
    for (int i = 0; i < kCopies; ++i) {
        const std::string bytes =
            test::PatternBytes(100 + static_cast<std::size_t>(i), static_cast<std::uint32_t>(i));
        dir.Write("b/" + std::to_string(i) + ".jpg", bytes);
        dir.Write("t/" + std::to_string(i) + ".jpg", bytes);
    }
    const std::string output = dir / "undo.out";
    const std::optional<int> status =
        RunToItsEnd({"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + PAIRSIFT_CLOSE_HOOK,
                     "PAIRSIFT_CLOSE_DURING=undo", "PAIRSIFT_CLOSE_BASE=" + dir / "b",
                     "PAIRSIFT_CLOSE_TARGET=" + dir / "t", "PAIRSIFT_CLOSE_SHARE=" + dir.Path(),
                     "XDG_DATA_HOME=" + dir / "data"},
                    output);
    const std::string said = test::Slurp(output);
    EXPECT_EQ(status, std::optional<int>(0)) << said;
    ASSERT_NE(said.find("closed during the undo"), std::string::npos) << said;
    EXPECT_EQ(said.find("the window's thread touched the share"), std::string::npos) << said;
    int back = 0;
    int trashed = 0;
    for (int i = 0; i < kCopies; ++i) {
        const std::string name = std::to_string(i) + ".jpg";
        SCOPED_TRACE(name);
        const bool atName = fs::exists(dir / ("t/" + name));
        const bool inTrash = fs::exists(dir / ("data/Trash/files/" + name));
        const bool info = fs::exists(dir / ("data/Trash/info/" + name + ".trashinfo"));
        EXPECT_TRUE(atName ? !inTrash && !info : inTrash && info)
            << "at its name " << atName << ", in the Trash " << inTrash << ", .trashinfo " << info;
        back += atName ? 1 : 0;
        trashed += inTrash ? 1 : 0;
    }
    for (const auto& entry : fs::directory_iterator(dir / "t")) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".pairsift-"))
            << entry.path() << " is hidden under a private name";
    }
    EXPECT_GT(back, 0) << "the undo had begun";
    EXPECT_GT(trashed, 0) << "the undo went on after the close";
}

}  // namespace
}  // namespace pairsift
