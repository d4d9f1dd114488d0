// What the window says of a file a deletion kept, or an undo left in the Trash.
#pragma once

#include <QString>

#include "deletion/DeletionRule.h"
#include "trash/RestoreOutcome.h"

// Why a batch kept a file, as its row's tooltip says it (for a file that kept
// its name and gave its space back, what it is now); empty for a file it
// removed or stopped at.
QString KeptReason(const pairsift::DeletionOutcome& outcome);

// Why a single file was not deleted, to follow its name.
QString NotDeletedReason(const pairsift::DeletionOutcome& outcome);

// Why an undo left a file in the Trash, to follow its name; empty for a file it
// took back.
QString NotRestoredReason(const pairsift::RestoreOutcome& outcome);
