// Runs pairsift-cli (PAIRSIFT_CLI_PATH) for the end-to-end tests: its output in
// files, no shell in between, so any byte in an argument arrives as it is.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace pairsift::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// How to start it. Empty paths: files in the scratch folder that are read back.
struct CliLaunch {
    std::string folder;                        // where it runs; empty: here
    bool user = false;                         // as root: as an ordinary user (setpriv)
    std::string stderrPath;                    // where its stderr goes
    std::optional<unsigned> descriptors = {};  // its RLIMIT_NOFILE (prlimit)
};

inline CliResult RunCli(const TempDir& scratch, const std::vector<std::string>& args,
                        const std::string& stdoutPath = "", const CliLaunch& launch = {}) {
    const std::string out = stdoutPath.empty() ? scratch / "stdout" : stdoutPath;
    const std::string err = launch.stderrPath.empty() ? scratch / "stderr" : launch.stderrPath;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!launch.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
    }
    std::vector<std::string> all;
    if (launch.descriptors) {
        const std::string n = std::to_string(*launch.descriptors);
        all.insert(all.end(), {"/usr/bin/prlimit", "--nofile=" + n + ":" + n});
    }
    if (launch.user && geteuid() == 0) {
        all.insert(all.end(),
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    all.push_back(PAIRSIFT_CLI_PATH);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    CliResult result;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (stdoutPath.empty()) {
        result.out = Slurp(out);
    }
    if (launch.stderrPath.empty()) {
        result.err = Slurp(err);
    }
    return result;
}

}  // namespace pairsift::test
