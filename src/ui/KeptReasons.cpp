#include "KeptReasons.h"

#include <cerrno>

#include "UiTexts.h"
#include "platform/Platform.h"

namespace {

using pairsift::RemovalOutcome;
using pairsift::RemovalVerdict;

// The system's own words, which come in the user's language where it has them.
QString SystemReason(const RemovalOutcome& outcome) {
    if (outcome.error == EXDEV && !outcome.aboutCopy) {
        // A rename into the Trash across file systems: the file is never copied.
        return QString::fromUtf8(ui_texts::kNoTrashHere);
    }
    const std::string text = outcome.error != 0 ? pairsift::platform::ErrorText(outcome.error)
                                                : pairsift::ReasonText(outcome);
    return QString::fromLocal8Bit(text.c_str());
}

}  // namespace

QString KeptReason(const RemovalOutcome& outcome) {
    const char* text = nullptr;
    switch (outcome.verdict) {
        case RemovalVerdict::ContentsDiffer:
            text = ui_texts::kKeptContentsDiffer;
            break;
        case RemovalVerdict::Changed:
            text = ui_texts::kKeptChanged;
            break;
        case RemovalVerdict::CopyGone:
            text = ui_texts::kKeptCopyGone;
            break;
        case RemovalVerdict::SameFile:
            text = ui_texts::kKeptSameFile;
            break;
        case RemovalVerdict::ThroughLink:
            text = ui_texts::kKeptThroughLink;
            break;
        case RemovalVerdict::TooRecent:
            text = ui_texts::kKeptTooRecent;
            break;
        case RemovalVerdict::Failed:
            if (outcome.error == EXDEV && !outcome.aboutCopy) {
                return SystemReason(outcome);  // says what to do instead
            }
            return QString::fromUtf8(outcome.aboutCopy ? ui_texts::kKeptBaseUnreadablePrefix
                                                       : ui_texts::kKeptFailedPrefix) +
                   SystemReason(outcome);
        case RemovalVerdict::Deleted:
        case RemovalVerdict::AlreadyGone:
        case RemovalVerdict::Stopped:
            return {};
    }
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

QString NotDeletedReason(const RemovalOutcome& outcome) {
    if (outcome.verdict == RemovalVerdict::Failed && !outcome.aboutCopy) {
        return SystemReason(outcome);
    }
    return KeptReason(outcome);
}
