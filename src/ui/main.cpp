#include <exception>

#include "MessageBoxes.h"
#include "PairsiftApplication.h"
#include "TFormMain.h"
#include "UiFonts.h"

int main(int argc, char** argv) {
    PairsiftApplication app(argc, argv);
    try {
        QApplication::setApplicationDisplayName(QStringLiteral("Pairsift"));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/pairsift.png")));
        QApplication::setFont(GulimFont(12));
        TFormMain FormMain;
        FormMain.show();
        PairsiftApplication::exec();
    } catch (const std::exception& e) {
        ShowExceptionBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowExceptionBox(QString());
    }
    return 0;
}
