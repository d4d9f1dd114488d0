// Where Trash folders are, in the freedesktop.org layout that desktops share:
// the names that mark one, the user's home Trash, and whether the folders on a
// way up run through a Trash. Every other unit asks here, never spells a name.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileIdentity.h"
#include "platform/Mounts.h"

namespace pairsift {

class TrashPlaces {
  public:
    // The home Trash's name in the data home folder.
    static constexpr char kHomeName[] = "Trash";
    // At a mount's top: the folder all users share (sticky, a folder per user in
    // it), and the prefix of a user's own, which the user's id completes.
    static constexpr char kSharedTopName[] = ".Trash";
    static constexpr char kOwnTopPrefix[] = ".Trash-";
    // In a trash folder: the files, and a record of each.
    static constexpr char kFilesName[] = "files";
    static constexpr char kInfoName[] = "info";
    static constexpr char kInfoSuffix[] = ".trashinfo";

    // What the Trash depends on outside the file: where the home trash lives and
    // who the user is.
    struct Environment {
        // $XDG_DATA_HOME, else the home folder's .local/share; empty: no home trash.
        std::string dataHome;
        uid_t uid = 0;
    };

    static Environment FromProcess();

    // Whether a folder at the top of a mount is a trash folder by its name (the
    // shared ".Trash", or a user's ".Trash-UID").
    static bool IsTopTrashName(std::string_view name) {
        return name == kSharedTopName || name.starts_with(kOwnTopPrefix);
    }

    // The user's own folder at a mount's top: ".Trash-UID".
    static std::string OwnTopName(uid_t uid);

    // Whether a path (as the kernel names an open folder, or as a mount's root)
    // runs through a home trash in the default layout, any user's
    // ".local/share/Trash": another user's is no less a Trash where the process's
    // own home is elsewhere (a check run with sudo, over /home).
    static bool InHomeTrashLayout(std::string_view path);

    // Whether the folder named "Trash" in a folder (at its path as the kernel
    // names it) is such a home trash.
    static bool HoldsHomeTrash(const std::string& folderPath);

    // Whether a path ends in the files folder of such a home trash.
    static bool IsHomeLayoutFiles(std::string_view path);

    explicit TrashPlaces(Environment environment);

    const Environment& Env() const { return env_; }

    // The home trash's path; empty where there is none.
    std::string HomeTrash() const;
    // The home trash's identity, where it exists.
    std::optional<FileIdentity> HomeTrashIdentity() const;

    // The home trash and its files and info folders, the latter two only where
    // the chain has a folder on the home trash's device.
    struct HomeFolders {
        std::string path;
        std::optional<FileIdentity> trash;
        std::optional<FileIdentity> files;
        std::optional<FileIdentity> info;
    };
    HomeFolders HomeFoldersFor(const std::vector<platform::FolderAbove>& chain) const;

    // Whether a folder on the way up is the home trash or one of its folders, or
    // a trash by its name at a mount's top.
    static bool OnTheWay(const std::vector<platform::FolderAbove>& chain, const HomeFolders& home);

  private:
    Environment env_;
};

}  // namespace pairsift
