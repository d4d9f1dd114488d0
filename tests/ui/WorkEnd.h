// Waits for the window's work, which runs on threads of its own, to be over: a
// check, a batch delete or its undo, a single deletion or the list's saving.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

#include "TFormMain.h"

namespace pairsift::test {

// Runs start, then the event loop until the window emits ended, and returns true;
// false when start started no such work (running() is false after it), or the hang
// guard of 20 s ran out first.
template <typename Signal>
bool WorkEnds(TFormMain& form, Signal ended, const std::function<bool()>& running,
              const std::function<void()>& start) {
    QEventLoop loop;
    bool over = false;
    const auto connection = QObject::connect(&form, ended, &loop, [&] {
        over = true;
        loop.quit();
    });
    start();
    if (!over && running()) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(20000);
        loop.exec();
    }
    QObject::disconnect(connection);
    return over;
}

// A check: started by start (a press of the start button, or anything that starts
// one), to its end for the window.
inline bool CheckEnds(TFormMain& form, const std::function<void()>& start) {
    return WorkEnds(
        form, &TFormMain::CheckEnded, [&form] { return form.Searching(); }, start);
}

// The start button's handler, to its end.
inline bool CheckEnds(TFormMain& form) {
    return CheckEnds(form, [&form] { form.BStartClick(); });
}

// A batch delete or an undo, started by start, to its end.
inline bool BatchEnds(TFormMain& form, const std::function<void()>& start) {
    return WorkEnds(
        form, &TFormMain::BatchEnded, [&form] { return form.BatchRunning(); }, start);
}

// A single file's deletion or the list's saving, started by start, to its end.
// False also when start started none (no row chosen, a dialog cancelled).
inline bool ErrandEnds(TFormMain& form, const std::function<void()>& start) {
    return WorkEnds(
        form, &TFormMain::ErrandEnded, [&form] { return form.ErrandRunning(); }, start);
}

}  // namespace pairsift::test
