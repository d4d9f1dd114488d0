#include "SignalClose.h"

#include <QSocketNotifier>
#include <QWidget>

#include <csignal>

SignalClose::SignalClose(QWidget* window)
    : QObject(window),
      window_(window),
      caught_({SIGTERM, SIGINT, SIGHUP}),
      notifier_(new QSocketNotifier(caught_.ReadEnd(), QSocketNotifier::Read, this)) {
    // Also read in the yields of a check, which runs on this thread.
    connect(notifier_, &QSocketNotifier::activated, this, &SignalClose::Take);
}

void SignalClose::Take() {
    bool came = false;
    while (caught_.Take() != 0) {
        came = true;
    }
    if (came) {
        window_->close();
    }
}
