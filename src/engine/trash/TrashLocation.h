// Where an open folder lies with respect to the Trash folders: in one or not, and
// where it is a trash's files folder, the info folder beside it.
#pragma once

#include "platform/SysResult.h"
#include "platform/UniqueFd.h"
#include "trash/TrashPlaces.h"

namespace pairsift {

struct TrashLocation {
    // It is, or lies inside, a trash folder: the home trash, or one at the top
    // of a mount.
    bool inTrash = false;
    // Where it is a trash's files folder: that trash's info folder, which holds
    // a .trashinfo for each file directly in it.
    platform::UniqueFd infoFolder;

    // Told by identity, climbing ".." from the open folder, so no spelling of its
    // path hides a trash: a link to it, "..", or another mount of the home trash.
    // Fails where the way up cannot be climbed.
    static platform::SysResult<TrashLocation> Of(const TrashPlaces& places, int folder);
};

}  // namespace pairsift
