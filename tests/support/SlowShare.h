// A folder served as a slow FUSE share for one test: every lookup, listing, open
// and read answers after a delay, like a network share. The delays may change
// while it is mounted: a request waits as long as its kind's delay says at each
// moment, so a test can hold requests in flight and let them go again. Needs the
// slowfs program (tools/slowfs, built by the tests' CMake where FUSE 3 is at
// hand) and the right to mount; where either is missing, Mounted() is false and
// Why() says why.
#pragma once

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunQuietly.h"
#include "TempDir.h"

namespace pairsift::test {

class SlowShare {
  public:
    SlowShare(const std::string& source, const std::string& point, int delayMs)
        : SlowShare(source, point, std::to_string(delayMs)) {}
    // delays as slowfs takes them: milliseconds for every request, then KIND=MS for
    // one kind (lookup, list, open, read), e.g. "5,read=2000". listFails, when not
    // 0, is the errno a listing fails with past its first answer.
    SlowShare(const std::string& source, const std::string& point, const std::string& delays,
              int listFails = 0)
        : point_(point), control_(point.substr(0, point.find_last_not_of('/') + 1) + ".delays") {
#ifdef PAIRSIFT_SLOWFS
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = std::string("no FUSE device here: ") + std::strerror(errno);
            return;
        }
        std::filesystem::create_directories(point_);
        // slowfs returns once the share is mounted, and serves it in the background.
        std::vector<std::string> command{PAIRSIFT_SLOWFS, "--control", control_};
        if (listFails != 0) {
            command.insert(command.end(), {"--list-fails", std::to_string(listFails)});
        }
        command.insert(command.end(), {source, point_, delays});
        mounted_ = SetDelays(delays) && RunQuietly(command);
        if (!mounted_) {
            why_ = "slowfs could not mount a share here";
        }
#else
        (void)source;
        (void)delays;
        (void)listFails;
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
    // Changes the delays from now on, for the requests in flight too; false when
    // they could not be written.
    bool SetDelays(const std::string& delays) const {
        // Written whole, then put in place: slowfs never reads half of it.
        const std::string next = control_ + ".next";
        {
            std::ofstream out(next, std::ios::trunc);
            out << delays << "\n";
            if (!out.flush()) {
                return false;
            }
        }
        return std::rename(next.c_str(), control_.c_str()) == 0;
    }
    const std::string& Why() const {
        return why_;
    }

  private:
    std::string point_;
    std::string control_;  // beside the share, outside it
    std::string why_;
    bool mounted_ = false;
};

// Two trees, source/b and source/t, of 40 folders with 5 pictures each, every
// picture in b with its copy in t: a walk of them through a slow share takes
// long enough to act during it.
inline void WriteTreesToServe(TempDir& dir) {
    for (int folder = 0; folder < 40; ++folder) {
        for (int i = 0; i < 5; ++i) {
            const std::string name =
                "d" + std::to_string(folder) + "/" + std::to_string(i) + ".jpg";
            const std::string bytes = PatternBytes(1000 + static_cast<std::size_t>(folder * 10 + i),
                                                   static_cast<std::uint32_t>(folder * 10 + i));
            dir.Write("source/b/" + name, bytes);
            dir.Write("source/t/" + name, bytes);
        }
    }
}

}  // namespace pairsift::test
