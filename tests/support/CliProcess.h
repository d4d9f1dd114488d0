// pairsift-cli (PAIRSIFT_CLI_PATH) running for a test: its output in files, no
// shell in between, so any byte in an argument arrives as it is. Killed and
// waited for at the end if it still runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pairsift::test {

// How to start it.
struct CliLaunch {
    std::string folder;                        // where it runs; empty: here
    bool user = false;                         // as root: as an ordinary user (setpriv)
    std::string stderrPath;                    // where its stderr goes
    std::optional<unsigned> descriptors = {};  // its RLIMIT_NOFILE (prlimit)
    std::vector<int> ignored = {};             // signals it starts with ignored (as `cmd &`)
};

class CliProcess {
  public:
    // Starts it with stdout and stderr going to the files named (made or emptied)
    // and every signal as a shell gives it to a program it starts in the
    // foreground: not blocked, not ignored (but for launch.ignored).
    CliProcess(const std::vector<std::string>& args, const std::string& stdoutPath,
               const std::string& stderrPath, const CliLaunch& launch = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!launch.folder.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
        }
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // An ignored signal stays ignored in the program started: ignored here
        // while it starts.
        std::vector<struct sigaction> saved(launch.ignored.size());
        for (std::size_t i = 0; i < launch.ignored.size(); ++i) {
            sigdelset(&all, launch.ignored[i]);
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(launch.ignored[i], &ignore, &saved[i]);
        }
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<std::string> allArgs;
        if (launch.descriptors) {
            const std::string n = std::to_string(*launch.descriptors);
            allArgs.insert(allArgs.end(), {"/usr/bin/prlimit", "--nofile=" + n + ":" + n});
        }
        if (launch.user && geteuid() == 0) {
            allArgs.insert(allArgs.end(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                           "--clear-groups"});
        }
        allArgs.push_back(PAIRSIFT_CLI_PATH);
        allArgs.insert(allArgs.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : allArgs) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        for (std::size_t i = 0; i < launch.ignored.size(); ++i) {
            sigaction(launch.ignored[i], &saved[i], nullptr);
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    ~CliProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    void Signal(int number) const {
        if (pid_ > 0) {
            kill(pid_, number);
        }
    }

    // Its exit status, or -1 when a signal ended it or it never started.
    int Wait() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) {
            return -1;
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // As Wait, but no longer than limit: nullopt (and still running) after it.
    std::optional<int> WaitFor(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            const pid_t ended = waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (ended < 0 || std::chrono::steady_clock::now() >= until) {
                return ended < 0 ? std::optional<int>(-1) : std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace pairsift::test
