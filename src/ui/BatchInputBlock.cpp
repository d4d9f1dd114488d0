#include "BatchInputBlock.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
            return true;
        default:
            return false;
    }
}

// The widget behind a window of the window system, if any.
QWidget* WidgetOf(const QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) {
            return top;
        }
    }
    return nullptr;
}

}  // namespace

BatchInputBlock::BatchInputBlock(QWidget& open) : open_(&open) {
    qApp->installEventFilter(this);
}

BatchInputBlock::~BatchInputBlock() {
    qApp->removeEventFilter(this);
}

bool BatchInputBlock::eventFilter(QObject* watched, QEvent* event) {
    if (IsUserInput(event->type()) && !Reaches(watched)) {
        // Esc anywhere is the open window's 취소, also before it shows: a stop
        // must be answered at once.
        auto* dialog = qobject_cast<QDialog*>(open_.data());
        if (event->type() == QEvent::KeyPress && dialog != nullptr &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            dialog->reject();
        }
        // Swallowed. A drag is refused; anything else counts as handled, so that
        // nothing passes it on (an accepted shortcut override fires no shortcut).
        const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
        event->setAccepted(!drag);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool BatchInputBlock::Reaches(QObject* watched) const {
    const QWidget* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr) {
        // Input arrives at a window of the window system before its widget; an
        // action's shortcut is no widget at all.
        const auto* window = qobject_cast<QWindow*>(watched);
        target = window != nullptr ? WidgetOf(window) : nullptr;
    }
    if (target == nullptr || open_.isNull()) {
        return false;
    }
    const QWidget* window = target->window();
    return window == open_.data() ||
           (window->isModal() && window == QApplication::activeModalWidget());
}
