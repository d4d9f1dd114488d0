/*
 * Turns the engine's outcomes into the texts shown for a file that stayed. KeptReason gives a
 * row's reason for each deletion verdict. NotDeletedReason gives the bare system words for a
 * failed delete of the target. NotRestoredReason covers an undo. SystemReason is shared by the
 * first two.
 */
#include "KeptReasons.h"

#include <cerrno>

#include "UiTexts.h"
#include "platform/Platform.h"

namespace {

using pairsift::DeletionOutcome;
using pairsift::DeletionVerdict;

// The system's own words, which come in the user's language where it has them.
QString SystemReason(const DeletionOutcome& outcome) {
    // EXDEV counts here only when the failure concerns neither the copy nor a mode that keeps
    // names, which leaves a move of the target into the Trash.
    if (outcome.error == EXDEV && !outcome.aboutCopy && !outcome.keepsName) {
        // A rename into the Trash across file systems: the file is never copied.
        return QString::fromUtf8(ui_texts::kNoTrashHere);
    }
    // An errno wins; with error 0 the engine's own reason is used. Both come in the locale's
    // encoding, hence fromLocal8Bit.
    const std::string text = outcome.error != 0 ? pairsift::platform::ErrorText(outcome.error)
                                                : pairsift::ReasonText(outcome);
    return QString::fromLocal8Bit(text.c_str());
}

}  // namespace

QString KeptReason(const DeletionOutcome& outcome) {
    const char* text = nullptr;
    // Most verdicts only pick a text and fall through to the shared conversion at the end; Failed
    // and the verdicts that need no reason return on their own.
    switch (outcome.verdict) {
        case DeletionVerdict::ContentsDiffer:
            text = ui_texts::kKeptContentsDiffer;
            break;
        case DeletionVerdict::Changed:
            text = ui_texts::kKeptChanged;
            break;
        case DeletionVerdict::CopyGone:
            text = ui_texts::kKeptCopyGone;
            break;
        case DeletionVerdict::SameFile:
            text = ui_texts::kKeptSameFile;
            break;
        case DeletionVerdict::ThroughLink:
            text = ui_texts::kKeptThroughLink;
            break;
        case DeletionVerdict::TooRecent:
            text = ui_texts::kKeptTooRecent;
            break;
        case DeletionVerdict::OtherRemoved:
            text = ui_texts::kKeptOtherRemoved;
            break;
        case DeletionVerdict::Failed:
            // This is the same test as in SystemReason, so no prefix goes before a text that
            // already says what to do.
            if (outcome.error == EXDEV && !outcome.aboutCopy && !outcome.keepsName) {
                return SystemReason(outcome);  // says what to do instead
            }
            // Example: a failed Share with errno set, not about the copy, gives the not-replaced
            // prefix followed by the system's error text.
            return QString::fromUtf8(outcome.aboutCopy   ? ui_texts::kKeptBaseUnreadablePrefix
                                     : outcome.keepsName ? ui_texts::kKeptNotReplacedPrefix
                                                         : ui_texts::kKeptFailedPrefix) +
                   SystemReason(outcome);
        case DeletionVerdict::CannotShare:
            text = ui_texts::kKeptCannotShare;
            break;
        case DeletionVerdict::OtherFileSystem:
            text = ui_texts::kKeptOtherFileSystem;
            break;
        case DeletionVerdict::NotAlike:
            text = ui_texts::kKeptNotAlike;
            break;
        case DeletionVerdict::NameTaken:
            text = ui_texts::kKeptNameTaken;
            break;
        case DeletionVerdict::InlineData:
            text = ui_texts::kKeptInlineData;
            break;
        // Share and Link keep the name, so even their success is told here, as the row's new
        // state.
        case DeletionVerdict::Shared:
        case DeletionVerdict::AlreadyShared:
            text = ui_texts::kRowShared;
            break;
        case DeletionVerdict::Linked:
            text = ui_texts::kRowLinked;
            break;
        // Nothing remains to be said about these files, so the result is empty.
        case DeletionVerdict::Deleted:
        case DeletionVerdict::AlreadyGone:
        case DeletionVerdict::Stopped:
            return {};
    }
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

QString NotDeletedReason(const DeletionOutcome& outcome) {
    // A failed delete of the target itself shows only the system words, without the kept prefix;
    // every other verdict goes through KeptReason.
    if (outcome.verdict == DeletionVerdict::Failed && !outcome.aboutCopy) {
        return SystemReason(outcome);
    }
    return KeptReason(outcome);
}

QString NotRestoredReason(const pairsift::RestoreOutcome& outcome) {
    using pairsift::RestoreVerdict;
    switch (outcome.verdict) {
        case RestoreVerdict::Restored:
            return {};
        case RestoreVerdict::PlaceTaken:
            return QString::fromUtf8(ui_texts::kUndoPlaceTaken);
        case RestoreVerdict::GoneFromTrash:
            return QString::fromUtf8(ui_texts::kUndoGoneFromTrash);
        case RestoreVerdict::ChangedInTrash:
            return QString::fromUtf8(ui_texts::kUndoChangedInTrash);
        case RestoreVerdict::FolderReplaced:
            return QString::fromUtf8(ui_texts::kUndoFolderReplaced);
        // Failed breaks out of the switch to the shared end, which always uses the errno text and
        // never the engine's reason.
        case RestoreVerdict::Failed:
            break;
    }
    return QString::fromUtf8(ui_texts::kUndoFailedPrefix) +
           QString::fromLocal8Bit(pairsift::platform::ErrorText(outcome.error).c_str());
}
