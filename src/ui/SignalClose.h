#pragma once

#include <QObject>

#include "platform/SignalPipe.h"

class QSocketNotifier;
class QWidget;

// SIGTERM (a logout, a shutdown), SIGINT and SIGHUP close the window as its close
// box does: a running check stops, a batch finishes or puts back the file in hand,
// and the program ends. Without it the default action would kill the program in
// the middle of a deletion.
class SignalClose final : public QObject {
  public:
    explicit SignalClose(QWidget* window);

  private:
    void Take();

    QWidget* window_;
    pairsift::platform::SignalPipe caught_;
    QSocketNotifier* notifier_;
};
