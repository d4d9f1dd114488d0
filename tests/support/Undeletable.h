// Makes one file impossible to delete for as long as the object lives: as root the
// file is marked immutable, otherwise its folder is made read-only.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace pairsift::test {

class Undeletable {
  public:
    explicit Undeletable(const std::string& path) : path_(path) {
        if (geteuid() != 0) {
            folder_ = std::filesystem::path(path).parent_path().string();
            active_ = chmod(folder_.c_str(), 0555) == 0;
            return;
        }
        active_ = SetImmutable(true);
    }
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;
    ~Undeletable() {
        if (!active_) {
            return;
        }
        if (folder_.empty()) {
            SetImmutable(false);
        } else {
            chmod(folder_.c_str(), 0755);
        }
    }

    // False where the file system offers neither way.
    bool Active() const { return active_; }

  private:
    bool SetImmutable(bool on) const {
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    std::string path_;
    std::string folder_;
    bool active_ = false;
};

}  // namespace pairsift::test
