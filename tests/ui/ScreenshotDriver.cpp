// Opens the main window on two folders and runs a check, so that the README's
// pictures can be taken of the real window:
//   pairsift-screenshot-driver BASE TARGET [--help-window | --confirm-box]
// It stays open until it is killed.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "PairsiftApplication.h"
#include "TFormHelp.h"
#include "TFormMain.h"
#include "UiFonts.h"

int main(int argc, char** argv) {
    PairsiftApplication app(argc, argv);
    QApplication::setFont(GulimFont(12));
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        return 2;
    }
    TFormMain form;
    form.EditStdFolder->setText(args[1]);
    form.EditTargetFolder->setText(args[2]);
    form.show();
    TFormHelp help(&form);
    QTimer::singleShot(200, &form, [&] {
        form.BStartClick();
        if (args.contains(QStringLiteral("--help-window"))) {
            help.show();
        }
        if (args.contains(QStringLiteral("--confirm-box"))) {
            form.BDeleteClick();  // killed while the question is open: nothing is deleted
        }
    });
    return PairsiftApplication::exec();
}
