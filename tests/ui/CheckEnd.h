// Waits for the window's check, which runs on a thread of its own, to be over.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

#include "TFormMain.h"

namespace pairsift::test {

// Runs start (a press of the start button, or anything that starts a check), then
// the event loop until the window says the check is over, and returns true; false
// when start started no check, or the hang guard of 20 s ran out first.
inline bool CheckEnds(TFormMain& form, const std::function<void()>& start) {
    QEventLoop loop;
    bool ended = false;
    const auto connection = QObject::connect(&form, &TFormMain::CheckEnded, &loop, [&] {
        ended = true;
        loop.quit();
    });
    start();
    if (!ended && form.Searching()) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(20000);
        loop.exec();
    }
    QObject::disconnect(connection);
    return ended;
}

// The start button's handler, to its end.
inline bool CheckEnds(TFormMain& form) {
    return CheckEnds(form, [&form] { form.BStartClick(); });
}

}  // namespace pairsift::test
