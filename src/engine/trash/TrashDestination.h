// The trash folder a file is moved into, on the file's own mount since a rename
// works within one mount only: the home trash where the file is on its mount,
// else one at the top of the file's mount. Made where missing, and always the
// user's own.
#pragma once

#include <optional>
#include <string>

#include "platform/SysResult.h"
#include "platform/UniqueFd.h"
#include "trash/TrashPlaces.h"

namespace pairsift {

struct TrashDestination {
    platform::UniqueFd trash;
    std::string trashPath;  // for the caller's information only
    std::string recorded;   // the path the .trashinfo holds

    // For the entry name of folder (a descriptor), known as originalPath. Never
    // elsewhere: error gets the system's error where there is one (no descriptor
    // left, a full disk, a refusal), else EXDEV where the file's mount offers no
    // trash folder this user can keep.
    static std::optional<TrashDestination> For(const TrashPlaces& places, int folder,
                                               const std::string& name,
                                               const std::string& originalPath, int& error);

  private:
    static std::optional<TrashDestination> Home(const TrashPlaces& places, int folder,
                                                const std::string& originalPath, int& error);
    static std::optional<TrashDestination> Top(const TrashPlaces& places, int folder,
                                               const std::string& name, int& error);
};

}  // namespace pairsift
