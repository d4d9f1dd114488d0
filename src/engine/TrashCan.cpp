/*
 * Moves a file into a trash folder and records where it came from. FromProcess gathers the data
 * home, the user id and a device lookup. FolderFor picks the home trash when the file is on that
 * file system; otherwise it picks a .Trash/$uid or .Trash-$uid below the top folder of the file's
 * file system, creating the files and info subfolders. Move reserves an entry name by creating its
 * .trashinfo exclusively, writes and syncs that record, and then renames the file in without
 * replacing anything. If the rename fails, it removes the record.
 */
#include "TrashCan.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/UniqueFd.h"

namespace pairsift {
namespace {

// Examples: "/a/b" gives "/a", "/a" gives "/", and "x" gives ".".
std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
    // Keeps a top of "/" from doubling the slash: Join("/", ".Trash") gives "/.Trash".
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A folder of ours: made with mode 0700 if missing, and never a link.
bool EnsureFolder(const std::string& path) {
    // An existing entry is accepted and keeps its own mode. lstat does not follow links, so a link
    // to a folder fails the S_ISDIR test.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EnsureTrash(const std::string& trash) {
    return EnsureFolder(trash) && EnsureFolder(trash + "/files") && EnsureFolder(trash + "/info");
}

// Creates missing ancestors from the top down. stat follows links, so a linked folder counts as
// existing, while a non-folder in the way gives false. A relative path ends at ".".
bool MakeFolders(const std::string& path) {
    if (path.empty() || path == "/") {
        return true;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    // EEXIST is tolerated, in case another process created the same folder meanwhile.
    return MakeFolders(Parent(path)) && (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST);
}

std::string LocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

}  // namespace

TrashCan::Environment TrashCan::FromProcess() {
    Environment env;
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used. Otherwise HOME is used, and an unset HOME yields
    // "/.local/share".
    if (data != nullptr && data[0] == '/') {
        env.dataHome = data;
    } else {
        const char* home = std::getenv("HOME");
        env.dataHome = std::string(home != nullptr ? home : "") + "/.local/share";
    }
    env.uid = getuid();
    // stat follows links. A failure gives nullopt, which compares unequal to every device.
    env.deviceOf = [](const std::string& path) -> std::optional<std::uint64_t> {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(st.st_dev);
    };
    return env;
}

TrashCan::TrashCan(Environment environment) : env_(std::move(environment)) {}

// Each byte outside letters, digits and "/-_.~!*'()" becomes % plus two uppercase hex digits, e.g.
// a space becomes %20.
std::string TrashCan::EncodePath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                          (u >= '0' && u <= '9') ||
                          std::string_view("/-_.~!*'()").find(c) != std::string_view::npos;
        if (keep) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

// Returns the trash folder and the top folder. An empty top means the home trash, whose record
// keeps the absolute path.
std::optional<std::pair<std::string, std::string>> TrashCan::FolderFor(const std::string& path,
                                                                       std::uint64_t device) {
    // The home trash, when the file is on its file system.
    if (!env_.dataHome.empty() && MakeFolders(env_.dataHome)) {
        const std::string home = env_.dataHome + "/Trash";
        if (env_.deviceOf(env_.dataHome) == device && EnsureTrash(home)) {
            return std::pair{home, std::string()};
        }
    }
    // Else the top folder of the file's own file system: the highest folder above
    // the file that is still on it.
    std::string top = Parent(path);
    while (top != "/") {
        const std::string up = Parent(top);
        if (env_.deviceOf(up) != device) {
            break;
        }
        top = up;
    }
    // Catches the case where even the file's parent is not on the device, or its lookup failed.
    if (env_.deviceOf(top) != device) {
        return std::nullopt;
    }
    const std::string uid = std::to_string(env_.uid);
    // $topdir/.Trash/$uid, only when .Trash is a real folder with the sticky bit.
    struct stat st {};
    const std::string shared = Join(top, ".Trash");
    // lstat makes a link named .Trash fail, and a folder without the sticky bit is refused.
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) {
        const std::string mine = shared + "/" + uid;
        if (EnsureTrash(mine)) {
            return std::pair{mine, top};
        }
    }
    // Else $topdir/.Trash-$uid, ours alone.
    const std::string own = Join(top, ".Trash-" + uid);
    // A .Trash-$uid owned by another user is refused.
    if (EnsureTrash(own) && lstat(own.c_str(), &st) == 0 && st.st_uid == env_.uid) {
        return std::pair{own, top};
    }
    return std::nullopt;
}

// Returns 0 or an errno value. It returns EXDEV when no trash folder fits. folder is an open
// descriptor of the folder that holds name.
int TrashCan::Move(int folder, const std::string& name, const std::string& originalPath,
                   std::uint64_t device) {
    const auto trash = FolderFor(originalPath, device);
    if (!trash) {
        return EXDEV;
    }
    const auto& [trashFolder, top] = *trash;
    std::string recorded = originalPath;
    if (!top.empty()) {
        // The record is relative to top: with top "/mnt/usb", "/mnt/usb/a/b.txt" is recorded as
        // "a/b.txt"; with top "/", only the leading slash is dropped.
        recorded = originalPath.substr(top == "/" ? 1 : top.size() + 1);
    }
    const std::string info =
        "[Trash Info]\nPath=" + EncodePath(recorded) + "\nDeletionDate=" + LocalDate() + "\n";
    // O_NOFOLLOW refuses a link put in place of files or info after FolderFor checked them.
    platform::UniqueFd files(
        open((trashFolder + "/files").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    platform::UniqueFd infos(
        open((trashFolder + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!files || !infos) {
        return errno;
    }
    for (int attempt = 1; attempt < 10000; ++attempt) {
        // Tries name, then name.2, name.3 and so on up to name.9999, e.g. "a.txt" then "a.txt.2".
        const std::string entry = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const std::string infoName = entry + ".trashinfo";
        // The .trashinfo reserves the name: made only if no other has it.
        platform::UniqueFd infoFile(openat(infos.Get(), infoName.c_str(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                           0600));
        if (!infoFile) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        // A short write or a failed fsync counts as failure and is reported as EIO.
        const bool written =
            write(infoFile.Get(), info.data(), info.size()) == static_cast<ssize_t>(info.size()) &&
            fsync(infoFile.Get()) == 0;
        // Closes the record before the file moves.
        infoFile.Reset();
        int error = 0;
        if (!written) {
            error = EIO;
        } else if (renameat2(folder, name.c_str(), files.Get(), entry.c_str(), RENAME_NOREPLACE) !=
                   0) {
            error = errno;
        }
        if (error == 0) {
            return 0;
        }
        unlinkat(infos.Get(), infoName.c_str(), 0);  // no .trashinfo without its file
        // Only a name already taken in files moves on to the next attempt; any other error ends
        // the move.
        if (error != EEXIST) {
            return error;
        }
    }
    // Reached once all 9999 names were taken.
    return EEXIST;
}

}  // namespace pairsift
