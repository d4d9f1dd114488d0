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
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The program's exit status, or nothing when it had to be killed after the hang
// guard (or ended by a signal).
std::optional<int> RunToItsEnd(const std::vector<std::string>& settings,
                               const std::string& output) {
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
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= guard) {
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
    } cases[] = {
        {"check", dir / "b", dir / "t"},
        {"batch", dir / "big/b", dir / "big/t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.during);
        const std::string output = dir / (std::string(c.during) + ".out");
        const std::optional<int> status = RunToItsEnd(
            {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + PAIRSIFT_CLOSE_HOOK,
             std::string("PAIRSIFT_CLOSE_DURING=") + c.during, "PAIRSIFT_CLOSE_BASE=" + c.base,
             "PAIRSIFT_CLOSE_TARGET=" + c.target, "XDG_DATA_HOME=" + dir / "data"},
            output);
        const std::string said = test::Slurp(output);
        EXPECT_EQ(status, std::optional<int>(0)) << "it ran on after its window closed\n" << said;
        EXPECT_NE(said.find(std::string("closed during the ") + c.during), std::string::npos)
            << said;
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

}  // namespace
}  // namespace pairsift
