// Real file systems mounted for one test and unmounted at its end: a tmpfs, an
// ext4, btrfs or XFS image on a loop device (with the options mkfs is given), an
// overlay, or a bind mount. Mounting needs root; where it fails, Mounted() is false and
// Why() says why, for the test's skip message.
#pragma once

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "RunQuietly.h"

namespace pairsift::test {

class ScratchMount {
  public:
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    ScratchMount(ScratchMount&& other) noexcept
        : point_(std::move(other.point_)),
          why_(std::move(other.why_)),
          mounted_(std::exchange(other.mounted_, false)) {}
    ~ScratchMount() {
        if (mounted_) {
            // Lazy: a descriptor a failed test left open must not keep it mounted.
            umount2(point_.c_str(), MNT_DETACH);
        }
    }

    // A fresh tmpfs at point, made if missing; options such as "size=1m".
    static ScratchMount Tmpfs(const std::string& point, const std::string& options = {}) {
        ScratchMount m(point);
        const std::string all = "mode=0755" + (options.empty() ? "" : "," + options);
        m.Try(mount("pairsift-test", point.c_str(), "tmpfs", 0, all.c_str()), "tmpfs");
        return m;
    }

    // folder mounted again at point.
    static ScratchMount Bind(const std::string& folder, const std::string& point) {
        ScratchMount m(point);
        m.Try(mount(folder.c_str(), point.c_str(), nullptr, MS_BIND, nullptr), "bind mount");
        return m;
    }

    // An overlay of lower at point; upper and work must lie on one file system
    // that can hold an overlay's upper layer (a tmpfs does); extra options such as
    // "metacopy=on".
    static ScratchMount Overlay(const std::string& lower, const std::string& upper,
                                const std::string& work, const std::string& point,
                                const std::string& extra = {}) {
        ScratchMount m(point);
        const std::string options = "lowerdir=" + lower + ",upperdir=" + upper +
                                    ",workdir=" + work + (extra.empty() ? "" : "," + extra);
        m.Try(mount("overlay", point.c_str(), "overlay", 0, options.c_str()), "overlay");
        return m;
    }

    // An ext4 file system of sizeMiB in image, made with the extra mkfs.ext4
    // arguments, loop-mounted at point.
    static ScratchMount Ext4Image(const std::string& image, unsigned sizeMiB,
                                  const std::vector<std::string>& mkfsArgs,
                                  const std::string& point) {
        return Image("ext4", image, sizeMiB, mkfsArgs, point);
    }

    // A file system of type (ext4, btrfs, xfs) of sizeMiB in image, made with the
    // extra mkfs arguments, loop-mounted at point. btrfs needs 114 MiB at least,
    // XFS 300 MiB; the image is sparse.
    static ScratchMount Image(const std::string& type, const std::string& image, unsigned sizeMiB,
                              const std::vector<std::string>& mkfsArgs, const std::string& point) {
        ScratchMount m(point);
        if (geteuid() != 0) {
            m.why_ = "mounting needs root";
            return m;
        }
        std::vector<std::string> mkfs{"mkfs." + type, "-q", "-f"};
        if (type == "ext4") {
            mkfs.back() = "-F";
        }
        mkfs.insert(mkfs.end(), mkfsArgs.begin(), mkfsArgs.end());
        mkfs.push_back(image);
        std::filesystem::create_directories(std::filesystem::path(image).parent_path());
        std::ofstream(image, std::ios::binary | std::ios::trunc).close();
        std::filesystem::resize_file(image, std::uintmax_t{sizeMiB} << 20);
        if (!RunQuietly(mkfs)) {
            m.why_ =
                "mkfs." + type + " failed (are e2fsprogs, btrfs-progs and xfsprogs installed?)";
            return m;
        }
        if (!RunQuietly({"mount", "-o", "loop", image, point})) {
            m.why_ = "no loop device could be mounted here";
            return m;
        }
        m.mounted_ = true;
        return m;
    }

    bool Mounted() const { return mounted_; }

    // Remounts it read-only; false when that fails.
    bool MakeReadOnly() const {
        return mounted_ &&
               mount(nullptr, point_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    const std::string& Why() const { return why_; }

  private:
    explicit ScratchMount(std::string point) : point_(std::move(point)) {
        std::filesystem::create_directories(point_);
    }

    void Try(int result, const char* what) {
        if (result == 0) {
            mounted_ = true;
            return;
        }
        why_ = std::string("cannot make a ") + what + " here: " + std::strerror(errno) +
               (geteuid() != 0 ? " (mounting needs root)" : "");
    }

    std::string point_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace pairsift::test
