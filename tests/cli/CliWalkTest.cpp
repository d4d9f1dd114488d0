// The walk as pairsift-cli users meet it: where a check runs, what it may open,
// and what it must never take for an original.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScratchDataHome.h"
#include "TempDir.h"

namespace pairsift {
namespace {

using test::PatternBytes;
using test::Slurp;
using test::TempDir;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

struct Launch {
    std::string workingFolder;          // empty: this process's own
    std::optional<rlim_t> descriptors;  // the child's RLIMIT_NOFILE
};

// Runs the command-line tool in a child of its own, so that its working folder
// and its descriptor limit can be set; output goes to files.
Result RunCli(const TempDir& scratch, const std::vector<std::string>& args,
              const Launch& launch = {}) {
    const std::string out = scratch / "stdout";
    const std::string err = scratch / "stderr";
    std::vector<std::string> all{PAIRSIFT_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const rlimit limit{launch.descriptors.value_or(0), launch.descriptors.value_or(0)};
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) {
            _exit(126);
        }
        close(in);
        close(o);
        close(e);
        if (!launch.workingFolder.empty() && chdir(launch.workingFolder.c_str()) != 0) {
            _exit(126);
        }
        if (launch.descriptors && setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            _exit(126);
        }
        execv(PAIRSIFT_CLI_PATH, argv.data());
        _exit(127);
    }
    Result result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}

TEST(CliWalk, ATrashedCopyIsNoOriginalOnTheNextCheck) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000);
    const test::ScratchDataHome data(dir / "home/.local/share");
    const std::string original = dir.Write("home/a.jpg", bytes);
    const std::string copy = dir.Write("home/b.jpg", bytes);
    const Result first = RunCli(dir, {"--delete", "--trash", dir / "home"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_FALSE(std::filesystem::exists(copy));
    const std::string trashed = dir / "home/.local/share/Trash/files/b.jpg";
    ASSERT_TRUE(std::filesystem::exists(trashed));

    // The copy in the Trash is neither listed nor taken for an original.
    const Result second = RunCli(dir, {"--delete", dir / "home"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_TRUE(std::filesystem::exists(original));
    EXPECT_TRUE(std::filesystem::exists(trashed));
}

TEST(CliWalk, RelativeFoldersAreListedAsAbsolutePaths) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000);
    dir.Write("b/a.jpg", bytes);
    dir.Write("t/c.jpg", bytes);
    const std::string cwd = std::filesystem::canonical(dir.Path()).string() + "/";
    const Result r = RunCli(dir, {"b", "./t"}, Launch{dir.Path(), std::nullopt});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\t5000\t" + cwd + "b/a.jpg\t" + cwd + "./t/c.jpg\n");
}

// Each level of base/ and target/ holds the next level and a folder with one file
// that has its copy at the same place in the other tree: a depth-first walk holds
// every level open until its file's folder is read.
TEST(CliWalk, ALowDescriptorLimitFindsEveryPair) {
    TempDir dir;
    constexpr int kLevels = 120;
    std::string path;
    for (int i = 0; i < kLevels; ++i) {
        const std::string bytes = PatternBytes(100, static_cast<std::uint32_t>(i));
        dir.Write("base/" + path + "s/" + std::to_string(i) + ".jpg", bytes);
        dir.Write("target/" + path + "s/" + std::to_string(i) + ".jpg", bytes);
        path += "n/";
    }
    const std::string found = "찾은 갯수: " + std::to_string(kLevels) + "\n";
    for (const char* readers : {"1", "32"}) {
        for (int run = 0; run < 3; ++run) {
            const Result r = RunCli(dir, {"--io-threads", readers, dir / "base", dir / "target"},
                                    Launch{"", 64});
            EXPECT_EQ(r.status, 0) << readers << " readers\n" << r.err;
            EXPECT_NE(r.err.find(found), std::string::npos) << readers << " readers\n" << r.err;
            EXPECT_EQ(r.err.find("cannot read"), std::string::npos) << readers << " readers";
        }
    }
}

}  // namespace
}  // namespace pairsift
