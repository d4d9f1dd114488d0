// The files of several rows the user chose at once, deleted on the user's word as
// one row's file is, but never both files of one pair: a file whose pair's other
// file this same deletion took must be proven a copy of it, and that one is gone,
// so it stays. So one choice never takes the last listed copy of anything.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/ListedFile.h"
#include "deletion/DeletionMode.h"
#include "deletion/DeletionOutcome.h"

namespace pairsift {

// A chosen row's file, and the other file of its pair.
struct ChosenFile {
    ListedFile file;
    ListedFile partner;
};

struct ChosenResult {
    // One per file, in order; empty for the files a stop or an interference left
    // untouched.
    std::vector<std::optional<DeletionOutcome>> outcomes;
    // Where another program put a file under a private name just before its
    // removal, the path that file was removed from; no later file was touched.
    std::string removedInstead;
};

// Deletes the files in order: each by DeleteListedFile, unless its partner was
// deleted (or found gone) earlier in this call, in which case only as a proven
// copy of that partner (DeleteProvenCopy), which keeps it (CopyGone). A stop ends
// it between files.
ChosenResult DeleteChosenFiles(const std::vector<ChosenFile>& files, DeletionMode mode,
                               std::stop_token stop = {});

}  // namespace pairsift
