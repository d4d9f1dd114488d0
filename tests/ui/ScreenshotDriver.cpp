// Opens the main window on two folders and runs a check, so that the README's
// pictures can be taken of the real window:
//   pairsift-screenshot-driver BASE TARGET [--help-window | --confirm-box | --captions]
// --captions runs no check: it opens every kind of window at once (main, help,
// folder picker, notice) so that their captions can be read from the window system.
// It stays open until it is killed.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "MessageBoxes.h"
#include "PairsiftApplication.h"
#include "TFormHelp.h"
#include "TFormMain.h"
#include "Widgets.h"

using pairsift::test::Child;

int main(int argc, char** argv) {
    PairsiftApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        return 2;
    }
    TFormMain form;
    Child<QLineEdit>(form, "EditStdFolder")->setText(args[1]);
    Child<QLineEdit>(form, "EditTargetFolder")->setText(args[2]);
    form.show();
    TFormHelp help(&form);
    if (args.contains(QStringLiteral("--captions"))) {
        help.show();
        // Fires inside the folder picker's own loop, so both are open at once.
        QTimer::singleShot(500, &form, [&] { ShowNotice(&form, QStringLiteral("captions")); });
        QTimer::singleShot(200, &form, [&] { form.SpeedButton1Click(); });
        return PairsiftApplication::exec();
    }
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
