// A folder served as a slow FUSE share for one test: every lookup, listing, open
// and read answers after a fixed delay, like a network share. Needs the slowfs
// program (built by the tests' CMake where FUSE 3 is at hand) and the right to
// mount; where either is missing, Mounted() is false and Why() says why.
#pragma once

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RunQuietly.h"

namespace pairsift::test {

class SlowShare {
  public:
    SlowShare(const std::string& source, const std::string& point, int delayMs) : point_(point) {
#ifdef PAIRSIFT_SLOWFS
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = std::string("no FUSE device here: ") + std::strerror(errno);
            return;
        }
        std::filesystem::create_directories(point_);
        // slowfs returns once the share is mounted, and serves it in the background.
        const std::string delay = std::to_string(delayMs);
        mounted_ = RunQuietly({PAIRSIFT_SLOWFS, source, point_, delay});
        if (!mounted_) {
            why_ = "slowfs could not mount a share here";
        }
#else
        (void)source;
        (void)delayMs;
        why_ = "slowfs was not built (no FUSE 3 development files)";
#endif
    }
    SlowShare(const SlowShare&) = delete;
    SlowShare& operator=(const SlowShare&) = delete;
    ~SlowShare() {
        if (mounted_ && umount2(point_.c_str(), MNT_DETACH) != 0) {
            RunQuietly({"fusermount3", "-u", "-z", point_});
        }
    }

    bool Mounted() const {
        return mounted_;
    }
    const std::string& Why() const {
        return why_;
    }

  private:
    std::string point_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace pairsift::test
