#include "TipKeys.h"

#include <QKeyEvent>
#include <QToolTip>
#include <QWidget>

TipKeys::TipKeys(QWidget& widget) : QObject(&widget), widget_(widget) {
    widget_.setFocusPolicy(Qt::NoFocus);
    widget_.installEventFilter(this);
}

void TipKeys::SetTip(const QString& tipHtml, const QString& name, const QString& description) {
    widget_.setToolTip(tipHtml);
    widget_.setAccessibleName(tipHtml.isEmpty() ? QString() : name);
    widget_.setAccessibleDescription(tipHtml.isEmpty() ? QString() : description);
    if (tipHtml.isEmpty()) {
        widget_.setFocusPolicy(Qt::NoFocus);
        if (widget_.hasFocus()) {
            // The focus moves on as Tab would take it, not out of the window.
            QWidget* next = widget_.nextInFocusChain();
            while (next != &widget_ && !((next->focusPolicy() & Qt::TabFocus) != 0 &&
                                         next->isVisible() && next->isEnabled())) {
                next = next->nextInFocusChain();
            }
            next == &widget_ ? widget_.clearFocus() : next->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    widget_.setFocusPolicy(Qt::StrongFocus);
}

bool TipKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &widget_ || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) ||
        widget_.toolTip().isEmpty()) {
        return QObject::eventFilter(watched, event);
    }
    // Below the widget, as the mouse would show it; it stays until the next key
    // or click, or its time is up.
    QToolTip::showText(widget_.mapToGlobal(QPoint(0, widget_.height())), widget_.toolTip(),
                       &widget_);
    return true;
}
