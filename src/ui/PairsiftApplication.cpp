#include "PairsiftApplication.h"

#include <exception>

#include "MessageBoxes.h"

PairsiftApplication::PairsiftApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PairsiftApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowExceptionBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowExceptionBox(QString());
    }
    return false;
}
