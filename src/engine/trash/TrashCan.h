// Moves files into the user's Trash, in the freedesktop.org layout that desktops
// share, so that any file manager shows and restores what is put there; and out
// again.
#pragma once

#include <optional>
#include <string>

#include "platform/SysResult.h"
#include "platform/UniqueFd.h"
#include "trash/TrashPlaces.h"

namespace pairsift {

class TrashCan {
  public:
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

    explicit TrashCan(TrashPlaces::Environment environment);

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

    // Removes the .trashinfo of the file name from a trash's info folder, once the
    // file itself is gone.
    static platform::SysResult<void> DropInfo(int infoFolder, const std::string& name);

    // The name a file gets in the trash at the given attempt (1, 2, ...): short
    // enough for its .trashinfo to be a valid name, keeping the extension.
    static std::string EntryName(const std::string& name, int attempt);

  private:
    // Puts the file under the first free entry name, its .trashinfo (holding
    // info) reserving the name first.
    static platform::SysResult<void> MoveUnderFreeName(Entry& entry, int folder,
                                                       const std::string& name,
                                                       const std::string& info);

    TrashPlaces places_;
};

}  // namespace pairsift
