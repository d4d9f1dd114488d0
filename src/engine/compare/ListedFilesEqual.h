#pragma once

#include "compare/ContentCompare.h"
#include "core/ListedFile.h"

namespace pairsift {

// Whether two listed files, each reached as still the file the walk listed (or
// through links, when the check followed them), hold the same bytes.
bool ListedFilesEqual(const ListedFile& a, const ListedFile& b,
                      const CompareProgress& progress = {}, bool followLinks = false);

}  // namespace pairsift
