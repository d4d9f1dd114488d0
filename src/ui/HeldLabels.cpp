/*
 * Keeps one pending text per label, a later Hold replacing the earlier one, and Show writes them
 * all and then forgets them.
 */
#include "HeldLabels.h"

#include <QLabel>

void HeldLabels::Hold(QLabel* label, const QString& text) {
    for (auto& [held, heldText] : held_) {
        if (held == label) {
            heldText = text;
            return;
        }
    }
    held_.emplace_back(label, text);
}

void HeldLabels::Show() {
    for (const auto& [label, text] : held_) {
        label->setText(text);
        label->adjustSize();
    }
    held_.clear();
}
