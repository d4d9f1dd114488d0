// Takes every free descriptor when asked, and gives them all back once the code
// under test has met the shortage: once a thread of it (the one that made the hog,
// or one started since) sleeps before it tries again.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/UniqueFd.h"

namespace pairsift::test {

class DescriptorHog {
  public:
    // The thread that gives them back runs before any is taken: starting a thread
    // (and a sanitizer's checks) may itself want a descriptor.
    DescriptorHog()
        : giveBack_([this] {
              ownThread_ = static_cast<pid_t>(syscall(SYS_gettid));
              while (!taken_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              // Watched without a pause, so that even the first, shortest retry
              // is seen; 10 s is a hang guard.
              const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (!AnotherSleeps() && std::chrono::steady_clock::now() < guard) {
                  std::this_thread::yield();
              }
              hog_.clear();
          }) {
        while (ownThread_ == 0) {
            std::this_thread::yield();
        }
        // Threads that were there before, such as a sanitizer's, sleep for reasons
        // of their own.
        const pid_t maker = static_cast<pid_t>(syscall(SYS_gettid));
        for (const pid_t id : Threads()) {
            if (id != maker) {
                before_.push_back(id);
            }
        }
    }
    DescriptorHog(const DescriptorHog&) = delete;
    DescriptorHog& operator=(const DescriptorHog&) = delete;
    ~DescriptorHog() { taken_ = true; }  // also when none were taken; giveBack_ joins

    // Takes every descriptor left.
    void TakeAll() {
        WatchTheOtherThreads();
        for (platform::UniqueFd fd(open("/dev/null", O_RDONLY)); fd;
             fd = platform::UniqueFd(open("/dev/null", O_RDONLY))) {
            hog_.push_back(std::move(fd));
        }
        taken_ = true;
    }

  private:
    // What each thread is doing is read from files opened now, while descriptors
    // are still to be had.
    void WatchTheOtherThreads() {
        for (const pid_t id : Threads()) {
            if (id == ownThread_ ||
                std::find(before_.begin(), before_.end(), id) != before_.end()) {
                continue;
            }
            const std::string file = "/proc/self/task/" + std::to_string(id) + "/syscall";
            if (platform::UniqueFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC)); fd) {
                watched_.push_back(std::move(fd));
            }
        }
    }

    static std::vector<pid_t> Threads() {
        std::vector<pid_t> ids;
        if (DIR* tasks = opendir("/proc/self/task")) {
            while (const dirent* task = readdir(tasks)) {
                if (const long id = std::atol(task->d_name); id > 0) {
                    ids.push_back(static_cast<pid_t>(id));
                }
            }
            closedir(tasks);
        }
        return ids;
    }

    bool AnotherSleeps() const {
        for (const platform::UniqueFd& fd : watched_) {
            char text[32] = {};
            if (pread(fd.Get(), text, sizeof text - 1, 0) > 0) {
                const long call = std::atol(text);  // "running" reads as 0
                if (call == SYS_clock_nanosleep || call == SYS_nanosleep) {
                    return true;
                }
            }
        }
        return false;
    }

    std::vector<platform::UniqueFd> hog_;
    std::vector<pid_t> before_;
    std::vector<platform::UniqueFd> watched_;
    std::atomic<bool> taken_{false};
    std::atomic<pid_t> ownThread_{0};
    std::jthread giveBack_;  // last: started once the rest is in place
};

}  // namespace pairsift::test
