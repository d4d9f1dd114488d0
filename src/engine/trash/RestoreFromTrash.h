// Takes back what a batch moved to the Trash: each file is renamed back to its
// folder and name, never copied, never over another file, and only while the
// Trash still holds the very file that was put there.
#pragma once

#include <stop_token>
#include <vector>

#include "trash/RestoreOutcome.h"
#include "trash/TrashedFile.h"

namespace pairsift {

// Moves file back to its place, its folder reached from the named folder through
// real folders only (never through a link put there since) and still the folder it
// left, then removes its .trashinfo. Anything else leaves it in the Trash and says
// why.
RestoreOutcome RestoreFromTrash(const TrashedFile& file);

// Each file in turn; one outcome per file, in order. Names of one file (hard
// links) go back one after another, each move of one allowed for in the others.
// Once stop is requested no further file is begun: the outcomes then cover the
// files begun, and the rest stay in the Trash.
std::vector<RestoreOutcome> RestoreFromTrash(const std::vector<TrashedFile>& files,
                                             std::stop_token stop = {});

}  // namespace pairsift
