// The steps of the deletion's proof that the other actions on a proven copy
// (sharing its data, or linking it) take as well, so that each is proven alike.
#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "compare/ContentCompare.h"
#include "compare/ReachedFile.h"
#include "core/ListedFile.h"
#include "deletion/DeletionOutcome.h"

namespace pairsift {

// A step passed says Deleted; any other verdict is why the copy is kept.
inline bool Passed(const DeletionOutcome& outcome) {
    return outcome.verdict == DeletionVerdict::Deleted;
}

// Why a listed file was not reached: for the copy (isCopy) a file gone is
// AlreadyGone, for its original CopyGone.
DeletionOutcome WhyNotReached(const ReachedFile& file, const ListedFile& listed, bool isCopy);

// Two different files (not one seen through two mounts or an overlay) of one size.
DeletionOutcome TwoFilesOfOneSize(const ReachedFile& target, const ReachedFile& partner);

// The same bytes from start to end, compared when no write can have gone unseen.
DeletionOutcome SameBytes(const ReachedFile& target, const ReachedFile& partner,
                          const CompareProgress& progress, const std::stop_token& stop);

// Whether original still stands, reached afresh from its named folder, as partner
// was: after a copy's name moved aside, one file seen through two mounts would
// have moved with it.
DeletionOutcome OriginalStays(const ListedFile& original, const ReachedFile& partner);

// After file's name moved aside as name in folder: check passes, then the name
// still holds the file.
DeletionOutcome ConfirmMovedAside(int folder, const std::string& name, const ReachedFile& file,
                                  const std::function<DeletionOutcome()>& check);

// Removes the name moved aside, telling when another program's file was removed
// instead (OtherRemoved), or the name was gone (Changed).
DeletionOutcome RemoveMovedAside(const ReachedFile& file, const std::string& aside);

}  // namespace pairsift
