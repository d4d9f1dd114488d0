#pragma once

#include <functional>
#include <string>

#include "KTStringList.h"

namespace pairsift {

// Appends every regular file under folder (which ends in "/"), depth first: the
// files of a subfolder stand where the subfolder's entry stands. Each folder's
// entries are taken in byte order of their names, so a listing is the same on
// every machine. A folder that cannot be read adds nothing; a folder met a second
// time (a link loop) is not walked again. tick is called once per entry.
void ListFilesRecursive(KTStringList& list, const std::string& folder,
                        const std::function<void()>& tick = {});

}  // namespace pairsift
