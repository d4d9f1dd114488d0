// What may be deleted, and when. A copy is deleted only once it is proven, at the
// moment of deleting, to be the file the check listed and to hold the same bytes
// as another file that stays; so no batch of deletions can take the last copy of
// anything, whatever changed on disk after the check.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "compare/ContentCompare.h"
#include "core/ListedFile.h"
#include "deletion/DeletionMode.h"
#include "deletion/DeletionOutcome.h"
#include "trash/TrashedFile.h"

namespace pairsift {

// Deletes copy when, at this moment, copy and original are both reached from
// their named folders through real folders only, are the files listed, are two
// different files, and hold the same bytes from start to end, compared when no
// unseen write can have overlapped the compare. The name is first moved aside
// (into the Trash, or to a private name in its folder); only once the moved file
// is the one compared, and original is still there as it was, is it removed.
// Anything else puts the name back and keeps the file.
// A stop requested meanwhile abandons the compare and keeps the file (Stopped).
// A file moved to the Trash is described in trashed, when given, for taking back.
// Where another program put a file under the private name just before its removal
// (OtherRemoved), removedInstead, when given, gets the path that file was removed
// from.
DeletionOutcome DeleteProvenCopy(const ListedFile& copy, const ListedFile& original,
                                 const CompareProgress& progress = {},
                                 DeletionMode mode = DeletionMode::Delete,
                                 std::stop_token stop = {}, TrashedFile* trashed = nullptr,
                                 std::string* removedInstead = nullptr);

// Deletes one listed file on the user's word alone, but only while it is the file
// listed, reached through real folders only.
DeletionOutcome DeleteListedFile(const ListedFile& file, DeletionMode mode = DeletionMode::Delete,
                                 std::string* removedInstead = nullptr);

// For tests alone: called with the folder and the private name in the moment
// before a name moved aside is removed, where another program could act.
void SetBeforeRemovalHook(std::function<void(int folder, const std::string& name)> hook);

// A short English reason for a file that was kept; copyPath names the other file
// of the pair where the reason concerns it.
std::string ReasonText(const DeletionOutcome& outcome, std::string_view copyPath = {});

}  // namespace pairsift
