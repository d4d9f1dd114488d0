#include "PairsiftApplication.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <exception>

#include "MessageBoxes.h"
#include "UiFonts.h"

PairsiftApplication::PairsiftApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The name, not a display name: Qt would append a display name to every
    // window's caption, and the captions must read exactly as they are written.
    setApplicationName(QStringLiteral("Pairsift"));
    setWindowIcon(QIcon(QStringLiteral(":/pairsift.png")));
    setFont(GulimFont(12));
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
