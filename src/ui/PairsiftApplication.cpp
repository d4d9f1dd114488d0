#include "PairsiftApplication.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <exception>

#include "MessageBoxes.h"

PairsiftApplication::PairsiftApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The standard buttons read in Korean, as the rest of the window does.
    auto* qtKorean = new QTranslator(this);
    if (qtKorean->load(QStringLiteral("qtbase_ko"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(qtKorean);
    }
}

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
