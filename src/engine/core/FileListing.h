#pragma once

#include <vector>

#include "core/ListedEntry.h"

namespace pairsift {

// The files of a walk in listing order. The walk appends, the selection filters
// in place keeping that order, and the pairing reads by index: that order is what
// makes the results the same for any number of readers.
using FileListing = std::vector<ListedEntry>;

}  // namespace pairsift
