// Opens the main window on two folders and runs a check, so that the README's
// pictures can be taken of the real window:
//   pairsift-screenshot-driver BASE TARGET [--help-window | --confirm-box | --captions |
//                                          --during-check | --popup | --tooltip] [--as-nobody]
//                                          [--advanced] [--sorted] [--several]
// --captions runs no check: it opens every kind of window at once (main, help,
// folder picker, notice) so that their captions can be read from the window system.
// --during-check leaves the check running (its stop button showing) after the
// first pairs; --popup opens the list's popup menu after the check, --tooltip the
// first picture row's tooltip. --as-nobody reads the folders as user 65534 (once
// the display is open), so that folders shut to others show as unreadable.
// --advanced opens the advanced settings, filled in, before the check; --sorted
// sorts the list by size after it, --several chooses three rows of it.
// It stays open until it is killed.
#include <sys/fsuid.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "MessageBoxes.h"
#include "PairsiftApplication.h"
#include "TFormHelp.h"
#include "TFormMain.h"
#include "Widgets.h"
#include "check/FindDuplicates.h"

using pairsift::test::Child;

int main(int argc, char** argv) {
    PairsiftApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        return 2;
    }
    if (args.contains(QStringLiteral("--as-nobody")) && geteuid() == 0) {
        setfsgid(65534);
        setfsuid(65534);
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
    if (args.contains(QStringLiteral("--advanced"))) {
        Child<QToolButton>(form, "BAdvanced")->click();
        Child<QLineEdit>(form, "EditMinSize")->setText(QStringLiteral("10K"));
        Child<QLineEdit>(form, "EditExcludes")->setText(QStringLiteral(".git *.part cache/*"));
        if (args.contains(QStringLiteral("--closed"))) {
            Child<QToolButton>(form, "BAdvanced")->click();  // out of sight, still in use
        }
    }
    if (args.contains(QStringLiteral("--during-check"))) {
        form.SetCheckRunner([](pairsift::SearchView& view, std::stop_token stop) {
            const pairsift::SearchOutcome outcome = pairsift::FindDuplicates(view);
            view.SetStatus("파일 비교 작업 중...");
            view.SetCompareProgress("3 번째 파일 비교중...");
            while (!stop.stop_requested()) {  // a check on a slow share, as it goes on
                view.Yield();
                QThread::msleep(10);
            }
            return outcome;
        });
    }
    QTimer::singleShot(200, &form, [&] {
        if (args.contains(QStringLiteral("--popup")) ||
            args.contains(QStringLiteral("--tooltip"))) {
            QTimer::singleShot(300, &form, [&] {
                auto* list = Child<QTreeView>(form, "ListView1");
                const QPoint at = list->visualRect(list->model()->index(1, 2)).center();
                if (args.contains(QStringLiteral("--popup"))) {
                    emit list->customContextMenuRequested(at);
                } else {
                    QCursor::setPos(list->viewport()->mapToGlobal(at));
                    QHelpEvent tip(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
                    QApplication::sendEvent(list->viewport(), &tip);
                }
            });
        }
        // The check runs on its own thread; what follows it waits for its end.
        QObject::connect(
            &form, &TFormMain::CheckEnded, &form,
            [&] {
                if (args.contains(QStringLiteral("--help-window"))) {
                    help.show();
                }
                auto* list = Child<QTreeView>(form, "ListView1");
                if (args.contains(QStringLiteral("--sorted"))) {
                    form.ListHeaderClick(1);
                }
                if (args.contains(QStringLiteral("--several"))) {
                    list->setFocus();
                    for (const int row : {0, 3, 4}) {
                        list->selectionModel()->select(
                            list->model()->index(row, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    }
                }
                if (args.contains(QStringLiteral("--linked"))) {
                    // Yes to the question, then the batch's end shows the marked rows.
                    QTimer::singleShot(300, &form, [] {
                        if (auto* box =
                                qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                            box->button(QMessageBox::Yes)->click();
                        }
                    });
                    form.LinkCopiesClick();
                }
                if (args.contains(QStringLiteral("--confirm-box"))) {
                    form.BDeleteClick();  // killed while the question is open: nothing is deleted
                }
            },
            Qt::SingleShotConnection);
        form.BStartClick();
    });
    return PairsiftApplication::exec();
}
