/*
 * Counts every unreadable path a check reports but keeps only the first kShown (20) with their
 * reasons. Summary gives the count alone. Text lists the kept paths, a line each, plus one line
 * for the rest. ToolTip wraps Text for display. Clear resets both the count and the list.
 */
#include "UnreadableNotes.h"

#include <QStringList>

#include "UiFormat.h"
#include "UiTexts.h"
#include "platform/Platform.h"

void UnreadableNotes::Clear() {
    count_ = 0;
    shown_.clear();
}

void UnreadableNotes::Note(const std::string& path, const std::string& reason) {
    ++count_;
    // Past kShown, notes still raise count_ but are dropped, so memory stays bounded however many
    // paths fail.
    if (shown_.size() < kShown) {
        shown_.emplace_back(path, reason);
    }
}

void UnreadableNotes::NoteLeftover(const std::string& path, pairsift::LeftoverCause cause,
                                   int error) {
    std::string reason;
    // Each leftover cause maps to its fixed text; only Refused adds the system's message for
    // error.
    switch (cause) {
        case pairsift::LeftoverCause::NameTaken:
            reason = ui_texts::kLeftoverNameTaken;
            break;
        case pairsift::LeftoverCause::NameCut:
            reason = ui_texts::kLeftoverNameCut;
            break;
        case pairsift::LeftoverCause::NameUnknown:
            reason = ui_texts::kLeftoverNameUnknown;
            break;
        case pairsift::LeftoverCause::Refused:
            reason = ui_texts::kLeftoverRefusedPrefix + pairsift::platform::ErrorText(error);
            break;
    }
    Note(path, reason);
}

QString UnreadableNotes::Summary() const {
    return QString::fromUtf8(ui_texts::kUnreadablePrefix) + QString::number(count_) +
           QString::fromUtf8(ui_texts::kUnreadableSuffix);
}

QString UnreadableNotes::Text() const {
    QStringList lines;
    for (const auto& [path, reason] : shown_) {
        lines << PathText(path) + QStringLiteral(": ") + QString::fromStdString(reason);
    }
    // For example, 25 notes give 20 path lines and one line saying 5 more.
    if (count_ > shown_.size()) {
        lines << QString::fromUtf8(ui_texts::kUnreadableMorePrefix) +
                     QString::number(count_ - shown_.size()) +
                     QString::fromUtf8(ui_texts::kUnreadableMoreSuffix);
    }
    return lines.join(QLatin1Char('\n'));
}

// The pre element keeps the newlines of Text as line breaks.
QString UnreadableNotes::ToolTip() const {
    // Plain text: a path may hold characters a tooltip would read as markup.
    return QStringLiteral("<pre>") + Text().toHtmlEscaped() + QStringLiteral("</pre>");
}
