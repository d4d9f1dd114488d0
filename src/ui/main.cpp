#include <exception>

#include "MessageBoxes.h"
#include "PairsiftApplication.h"
#include "SignalClose.h"
#include "TFormMain.h"

int main(int argc, char** argv) {
    PairsiftApplication app(argc, argv);
    try {
        TFormMain FormMain;
        new SignalClose(&FormMain);  // owned by the window
        FormMain.show();
        return PairsiftApplication::exec();
    } catch (const std::exception& e) {
        ShowExceptionBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowExceptionBox(QString());
    }
    return 1;
}
