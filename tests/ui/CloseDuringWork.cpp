// Loaded into the real program (LD_PRELOAD) by the test of its end: it drives the
// main window as a user would and closes it while the work runs. Its settings come
// from the environment: PAIRSIFT_CLOSE_DURING is "check" (closed during a check)
// or "batch" (a check, then the batch delete, closed while it proves a file);
// PAIRSIFT_CLOSE_BASE and PAIRSIFT_CLOSE_TARGET are the folders. It says on stderr
// when it closed the window.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

QWidget* ShownMainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("FormMain") && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Closes the window at the first moment due() holds, checked whenever the window
// answers input.
void CloseWhen(QWidget& window, std::function<bool()> due, const char* during) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, &window, due = std::move(due), during] {
        if (due()) {
            poll->stop();
            std::fprintf(stderr, "closed during the %s\n", during);
            window.close();
        }
    });
    poll->start(0);
}

void Drive(QWidget& window) {
    window.findChild<QLineEdit*>("EditStdFolder")
        ->setText(QString::fromStdString(Setting("PAIRSIFT_CLOSE_BASE")));
    window.findChild<QLineEdit*>("EditTargetFolder")
        ->setText(QString::fromStdString(Setting("PAIRSIFT_CLOSE_TARGET")));
    auto* start = window.findChild<QPushButton*>("BStart");
    if (Setting("PAIRSIFT_CLOSE_DURING") == "check") {
        // The start button reads as the stop while the check runs.
        const QString stop = QString::fromUtf8("검사 중지");
        CloseWhen(
            window, [start, stop] { return start->text() == stop; }, "check");
        start->click();
        return;
    }
    start->click();  // the whole check
    // The batch's question is answered Yes; the bar moves once a file is being proven.
    auto* answer = new QTimer(qApp);
    QObject::connect(answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                yes->click();
            }
        }
    });
    answer->start(1);
    CloseWhen(
        window,
        [&window] {
            const auto* bar = window.findChild<QProgressBar*>();
            return bar != nullptr && bar->value() > bar->minimum();
        },
        "batch");
    window.findChild<QPushButton*>("BDelete")->click();
}

// Waits for the program's window to show, then drives it once.
void Install() {
    auto* wait = new QTimer(qApp);
    QObject::connect(wait, &QTimer::timeout, [wait] {
        if (QWidget* window = ShownMainWindow()) {
            wait->stop();
            Drive(*window);
        }
    });
    wait->start(10);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
