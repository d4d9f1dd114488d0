// The user's Trash in the freedesktop.org layout that desktops share, so that any
// file manager shows and restores what is put there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileIdentity.h"
#include "platform/Mounts.h"
#include "platform/SysResult.h"
#include "platform/UniqueFd.h"

namespace pairsift {

class TrashCan {
  public:
    // What the Trash depends on outside the file: where the home trash lives and
    // who the user is.
    struct Environment {
        // $XDG_DATA_HOME, else the home folder's .local/share; empty: no home trash.
        std::string dataHome;
        uid_t uid = 0;
    };

    static Environment FromProcess();

    // A file moved into a trash folder: kept there, or taken back to its place.
    class Entry {
      public:
        // The trash's files folder, and the file's name in it.
        int Folder() const { return files_.Get(); }
        const std::string& Name() const { return name_; }
        // The trash folder itself (holding files/ and info/).
        const std::string& TrashFolder() const { return trash_; }

      private:
        friend class TrashCan;
        platform::UniqueFd files_;
        platform::UniqueFd info_;
        std::string name_;
        std::string trash_;
    };

    explicit TrashCan(Environment environment);

    // Moves the entry name of folder (a descriptor) into a trash folder on the same
    // mount: the home trash when the file is on its mount, else the top folder of
    // the file's own mount. Its .trashinfo is written first and removed again if
    // the move fails. originalPath is the path the file was known by. Never
    // copies: fails with EXDEV when no trash folder on that mount can be used.
    platform::SysResult<Entry> MoveIn(int folder, const std::string& name,
                                      const std::string& originalPath);

    // Moves an entry back to name in folder (never over another file) and removes
    // its .trashinfo.
    static platform::SysResult<void> TakeBack(const Entry& entry, int folder,
                                              const std::string& name);

    // Where an open folder lies with respect to the trash folders.
    struct Location {
        // It is, or lies inside, a trash folder: the home trash, or one at the top
        // of a mount.
        bool inTrash = false;
        // Where it is a trash's files folder: that trash's info folder, which holds
        // a .trashinfo for each file directly in it.
        platform::UniqueFd infoFolder;
    };

    // Told by identity, climbing ".." from the open folder, so no spelling of its
    // path hides a trash: a link to it, "..", or another mount of the home trash.
    // Fails where the way up cannot be climbed.
    platform::SysResult<Location> LocationOf(int folder) const;

    // Removes the .trashinfo of the file name from a trash's info folder, once the
    // file itself is gone.
    static platform::SysResult<void> DropInfo(int infoFolder, const std::string& name);

    // Whether a folder at the top of a mount is a trash folder by its name (the
    // shared ".Trash", or a user's ".Trash-UID").
    static bool IsTopTrashName(std::string_view name);

    // Whether a path (as the kernel names an open folder, or as a mount's root)
    // runs through a home trash in the default layout, any user's
    // ".local/share/Trash": another user's is no less a Trash where the process's
    // own home is elsewhere (a check run with sudo, over /home).
    static bool InHomeTrashLayout(std::string_view path);

    // The folders that a mount of their own shows elsewhere although they lie in a
    // trash (a bind mount of a trashed folder): ".." from such a mount's top leads
    // out of the mount, never through the trash above it. Only the mount's top
    // is to be taken for one by its identity: the same folder in the trash is
    // below the trash there.
    std::vector<FileIdentity> ShownByMounts() const;

    // Percent-encodes a path for a .trashinfo file, keeping "/" and the unreserved.
    static std::string EncodePath(const std::string& path);

    // The name a file gets in the trash at the given attempt (1, 2, ...): short
    // enough for its .trashinfo to be a valid name, keeping the extension.
    static std::string EntryName(const std::string& name, int attempt);

  private:
    struct Place {
        platform::UniqueFd trash;
        std::string trashPath;  // for the caller's information only
        std::string recorded;   // the path the .trashinfo holds
    };

    std::optional<Place> HomeTrash(int folder, const std::string& originalPath, int& error);
    std::optional<Place> TopTrash(int folder, const std::string& name, int& error);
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
    // Of the mounts listed, those whose top is a folder in a trash, and the
    // overlays with a layer in one.
    std::vector<platform::MountEntry> MountsInTrash(
        const std::vector<platform::MountEntry>& mounts) const;
    // The same of this process's mounts now.
    std::vector<platform::MountEntry> MountsInTrash() const;

    Environment env_;
};

}  // namespace pairsift
