// The user's Trash in the freedesktop.org layout that desktops share, so that any
// file manager shows and restores what is put there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pairsift {

class TrashCan {
  public:
    // What the Trash depends on outside the file: where the home trash lives, who
    // the user is, and which file system a folder is on (a seam for tests).
    struct Environment {
        std::string dataHome;  // $XDG_DATA_HOME, else $HOME/.local/share
        uid_t uid = 0;
        std::function<std::optional<std::uint64_t>(const std::string& path)> deviceOf;
    };

    static Environment FromProcess();

    explicit TrashCan(Environment environment);

    // Moves the entry name of folder (a descriptor) into the trash of the file
    // system it is on, writing its .trashinfo first and removing that again if the
    // move fails. originalPath is the file's full path; device its file system.
    // Returns 0 or an errno: EXDEV when no trash folder on that file system can be
    // used. Never copies.
    int Move(int folder, const std::string& name, const std::string& originalPath,
             std::uint64_t device);

    // The trash folder for a file at path on device, made if need be; nullopt
    // when none on that file system can be used. The second member is the folder
    // the .trashinfo path is relative to, empty for an absolute path.
    std::optional<std::pair<std::string, std::string>> FolderFor(const std::string& path,
                                                                 std::uint64_t device);

    // Percent-encodes a path for a .trashinfo file, keeping "/" and the unreserved.
    static std::string EncodePath(const std::string& path);

  private:
    Environment env_;
};

}  // namespace pairsift
