// slowfs: a read-only view of a folder through FUSE, answering each request after
// a delay, as a network share does. Several threads serve it, so a program that
// keeps many requests in flight waits one delay per batch, and one that asks one
// thing at a time waits for each.
//
//   slowfs [--control FILE] SOURCE MOUNTPOINT [DELAYS] [-- FUSE OPTIONS]
//   fusermount3 -u MOUNTPOINT
//
// DELAYS (default 1) is a number of milliseconds for every request, optionally
// followed by KIND=MS for one kind: "5", "5,read=2000". The kinds are lookup (a
// name or its attributes, a link), list (opening and reading a folder), open
// and read. FILE, outside the share, holds DELAYS too and may be rewritten while
// the share is mounted (see Delays.h). The kernel keeps names and attributes
// for 10 s, as a share's client does; file data is read again at each open.
// It returns once the share is mounted, and serves it in the background.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Delays.h"

namespace {

int sourceFd = -1;
std::unique_ptr<slowfs::Delays> delays;

// FUSE paths begin with "/"; below the source folder they begin after it.
const char* Below(const char* path) {
    return path[1] != '\0' ? path + 1 : ".";
}

// With --list-fails ERRNO: a listing fails with it past its first answer, as a
// share that gives out part-way through a long folder.
int listFails = 0;

int Failed() {
    return -errno;
}

void* Init(fuse_conn_info* conn, fuse_config* config) {
    config->entry_timeout = 10;
    config->attr_timeout = 10;
    config->negative_timeout = 0;
    config->use_ino = 1;
    // A listing gives names alone: each name costs a lookup of its own.
    conn->want &= ~static_cast<unsigned>(FUSE_CAP_READDIRPLUS);
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* file) {
    delays->Wait(slowfs::Kind::Lookup);
    if (file != nullptr) {
        return fstat(static_cast<int>(file->fh), st) == 0 ? 0 : Failed();
    }
    return fstatat(sourceFd, Below(path), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : Failed();
}

int ReadLink(const char* path, char* buffer, size_t size) {
    delays->Wait(slowfs::Kind::Lookup);
    const ssize_t got = readlinkat(sourceFd, Below(path), buffer, size - 1);
    if (got < 0) {
        return Failed();
    }
    buffer[got] = '\0';
    return 0;
}

int OpenDir(const char* path, fuse_file_info* file) {
    delays->Wait(slowfs::Kind::List);
    const int fd = openat(sourceFd, Below(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = fd < 0 ? nullptr : fdopendir(fd);
    if (folder == nullptr) {
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        return -error;
    }
    file->fh = reinterpret_cast<std::uintptr_t>(folder);
    return 0;
}

int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* file,
            fuse_readdir_flags) {
    delays->Wait(slowfs::Kind::List);
    if (listFails != 0 && offset != 0) {
        return -listFails;
    }
    DIR* folder = reinterpret_cast<DIR*>(file->fh);
    seekdir(folder, offset);
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, telldir(folder), fuse_fill_dir_flags{}) != 0) {
            return 0;  // the kernel's buffer is full; it asks again from here
        }
    }
    return errno == 0 ? 0 : Failed();
}

int ReleaseDir(const char*, fuse_file_info* file) {
    closedir(reinterpret_cast<DIR*>(file->fh));
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    delays->Wait(slowfs::Kind::Open);
    if ((file->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    const int fd = openat(sourceFd, Below(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Failed();
    }
    file->fh = static_cast<std::uint64_t>(fd);
    file->keep_cache = 0;  // each open reads the file again
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    delays->Wait(slowfs::Kind::Read);
    const ssize_t got = pread(static_cast<int>(file->fh), buffer, size, offset);
    return got < 0 ? Failed() : static_cast<int>(got);
}

int Release(const char*, fuse_file_info* file) {
    close(static_cast<int>(file->fh));
    return 0;
}

int StatFs(const char*, struct statvfs* st) {
    return fstatvfs(sourceFd, st) == 0 ? 0 : Failed();
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--control FILE] [--list-fails ERRNO] SOURCE MOUNTPOINT [DELAYS] [-- "
                 "FUSE OPTIONS]\n"
                 "  DELAYS: milliseconds for every request, then KIND=MS for one kind\n"
                 "  (lookup, list, open, read), e.g. \"5,read=2000\"; default 1\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string control;
    if (args.size() >= 2 && args[0] == "--control") {
        control = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() >= 2 && args[0] == "--list-fails") {
        listFails = std::atoi(args[1].c_str());
        args.erase(args.begin(), args.begin() + 2);
    }
    std::vector<std::string> fuseOptions;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            fuseOptions.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            args.resize(i);
            break;
        }
    }
    if (args.size() < 2 || args.size() > 3) {
        return Usage(argv[0]);
    }
    const std::optional<slowfs::Millis> start =
        slowfs::Delays::Parse(args.size() == 3 ? args[2] : "1", {});
    if (!start) {
        return Usage(argv[0]);
    }
    // Serving in the background, it works from "/": the control file is named whole.
    if (!control.empty() && control[0] != '/') {
        const std::unique_ptr<char, decltype(&std::free)> here(getcwd(nullptr, 0), &std::free);
        control = std::string(here ? here.get() : ".") + "/" + control;
    }
    sourceFd = open(args[0].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sourceFd < 0) {
        std::perror(args[0].c_str());
        return 1;
    }
    delays = std::make_unique<slowfs::Delays>(*start, control);

    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.opendir = OpenDir;
    operations.readdir = ReadDir;
    operations.releasedir = ReleaseDir;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.statfs = StatFs;

    // Mounted by root, every user reaches it, with the source's own permissions.
    std::string options = "ro,fsname=slowfs,default_permissions";
    if (geteuid() == 0) {
        options += ",allow_other";
    }
    std::vector<std::string> fuseArgs{argv[0], args[1], "-o", options};
#if FUSE_VERSION >= FUSE_MAKE_VERSION(3, 12)
    // Many requests in flight at once, as a share takes them.
    fuseArgs.insert(fuseArgs.end(), {"-o", "max_threads=64"});
#endif
    fuseArgs.insert(fuseArgs.end(), fuseOptions.begin(), fuseOptions.end());
    std::vector<char*> fuseArgv;
    for (std::string& arg : fuseArgs) {
        fuseArgv.push_back(arg.data());
    }
    fuseArgv.push_back(nullptr);
    // Mounts, then goes to the background and returns: the share is there once
    // this process has ended.
    return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgv.data(), &operations, nullptr);
}
