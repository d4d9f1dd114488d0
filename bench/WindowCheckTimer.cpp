// Times a check in the real window, from the click on the start button to the
// final status and the window idle (the list laid out and painted), as a user
// would start it:
//   pairsift-bench-window TREE [RUNS] [STOP_AFTER_MS]      (run it under xvfb-run)
// With STOP_AFTER_MS the check is stopped by the start button (then "검사 중지")
// that long after it began, and the time from that click to the end is shown.
//   pairsift-bench-window --delete BASE TARGET
// checks BASE against TARGET, then deletes every target copy (not to the Trash)
// and shows the time from the click on the batch delete, its question answered,
// to the end of the batch.
// The categories are all switched on and the tree's own extensions typed in, as
// bench/compare.sh asks of pairsift-cli.
#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "PairsiftApplication.h"
#include "TFormMain.h"

namespace {

template <typename T>
T* Child(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// The CPU time of the calling thread: the window's, so that what the list costs
// shows apart from the machine's load.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Returns once the window has nothing left to do: a list laid out only after the
// check ended is part of the check's time as the user sees it.
void WaitUntilIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (dispatcher->processEvents(QEventLoop::AllEvents)) {
    }
}

// Clicks the start button and returns once the check, which runs on a thread of
// its own, is over for the window.
void RunCheck(TFormMain& form) {
    QEventLoop loop;
    QObject::connect(&form, &TFormMain::CheckEnded, &loop, &QEventLoop::quit);
    Child<QPushButton>(form, "BStart")->click();
    if (form.Searching()) {
        loop.exec();
    }
}

// Answers the batch's question with Yes, and any later box with its default.
void AnswerBoxes(QObject& owner) {
    auto* timer = new QTimer(&owner);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes != nullptr ? yes : box->defaultButton())->click();
        }
    });
    timer->start(1);
}

int TimeBatchDelete(TFormMain& form, const char* base, const char* target) {
    Child<QLineEdit>(form, "EditStdFolder")->setText(QString::fromLocal8Bit(base));
    Child<QLineEdit>(form, "EditTargetFolder")->setText(QString::fromLocal8Bit(target));
    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    Child<QLineEdit>(form, "EditUserExt")->setText(QStringLiteral("txt exe bin"));
    RunCheck(form);
    std::printf("check: %s, %s\n", Child<QLabel>(form, "LStatus")->text().toUtf8().constData(),
                Child<QLabel>(form, "LFileCount")->text().toUtf8().constData());
    AnswerBoxes(form);
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QObject::connect(&form, &TFormMain::BatchEnded, &loop, &QEventLoop::quit);
    Child<QPushButton>(form, "BDelete")->click();
    if (form.BatchRunning()) {
        loop.exec();
    }
    std::printf("delete phase %.3f s, %s\n", static_cast<double>(timer.nsecsElapsed()) / 1e9,
                Child<QLabel>(form, "LStatus")->text().toUtf8().constData());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    PairsiftApplication app(argc, argv);
    if (argc < 2 || (std::string_view(argv[1]) == "--delete" && argc != 4)) {
        std::fprintf(stderr,
                     "usage: %s TREE [RUNS] [STOP_AFTER_MS]\n       %s --delete BASE TARGET\n",
                     argv[0], argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int stopAfterMs = argc > 3 ? std::atoi(argv[3]) : 0;
    TFormMain form;
    for (const char* box : {"CBImage", "CBVideo", "CBAudio", "CBZip"}) {
        Child<QCheckBox>(form, box)->setChecked(true);
    }
    Child<QCheckBox>(form, "CBCompareMatchExt")->setChecked(false);
    Child<QLineEdit>(form, "EditUserExt")->setText(QStringLiteral("txt exe"));
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    if (std::string_view(argv[1]) == "--delete") {
        return TimeBatchDelete(form, argv[2], argv[3]);
    }
    Child<QLineEdit>(form, "EditStdFolder")->setText(QString::fromLocal8Bit(argv[1]));
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        Child<QLineEdit>(form, "EditTargetFolder")->clear();
        QElapsedTimer timer;
        QElapsedTimer sinceStop;
        if (stopAfterMs > 0) {
            QTimer::singleShot(stopAfterMs, &form, [&] {
                sinceStop.start();
                Child<QPushButton>(form, "BStart")->click();
            });
        }
        const double cpuBefore = ThreadSeconds();
        timer.start();
        RunCheck(form);
        WaitUntilIdle();
        const double cpu = ThreadSeconds() - cpuBefore;
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (sinceStop.isValid()) {
            const double stopped = static_cast<double>(sinceStop.nsecsElapsed()) / 1e9;
            std::printf("run %d: stopped %.3f s after the click\n", run + 1, stopped);
            seconds.back() = stopped;
        }
        std::printf("run %d: %.3f s, %s, %s, window thread %.3f s CPU\n", run + 1, seconds.back(),
                    Child<QLabel>(form, "LStatus")->text().toUtf8().constData(),
                    Child<QLabel>(form, "LFileCount")->text().toUtf8().constData(), cpu);
        QCoreApplication::processEvents();
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("median %.3f s\n", seconds[seconds.size() / 2]);
    return 0;
}
