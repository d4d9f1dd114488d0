#pragma once

#include <QApplication>

// Shows an exception that escapes an event handler in a message box and goes on,
// also inside the yields of a running check. Qt's own texts are in Korean.
class PairsiftApplication final : public QApplication {
  public:
    PairsiftApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
