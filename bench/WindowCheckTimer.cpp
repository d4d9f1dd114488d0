// Times a check in the real window, from the click on the start button to the
// final status, as a user would start it:
//   pairsift-bench-window TREE [RUNS] [STOP_AFTER_MS]      (run it under xvfb-run)
// With STOP_AFTER_MS the check is stopped by the start button (then "검사 중지")
// that long after it began, and the time from that click to the end is shown.
// The categories are all switched on and the tree's own extensions typed in, as
// bench/compare.sh asks of pairsift-cli.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "PairsiftApplication.h"
#include "TFormMain.h"

namespace {

template <typename T>
T* Child(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

int main(int argc, char** argv) {
    PairsiftApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TREE [RUNS]\n", argv[0]);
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
    Child<QLineEdit>(form, "EditStdFolder")->setText(QString::fromLocal8Bit(argv[1]));
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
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
        timer.start();
        Child<QPushButton>(form, "BStart")->click();  // returns once the check is over
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (sinceStop.isValid()) {
            const double stopped = static_cast<double>(sinceStop.nsecsElapsed()) / 1e9;
            std::printf("run %d: stopped %.3f s after the click\n", run + 1, stopped);
            seconds.back() = stopped;
        }
        std::printf("run %d: %.3f s, %s, %s\n", run + 1, seconds.back(),
                    Child<QLabel>(form, "LStatus")->text().toUtf8().constData(),
                    Child<QLabel>(form, "LFileCount")->text().toUtf8().constData());
        QCoreApplication::processEvents();
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("median %.3f s\n", seconds[seconds.size() / 2]);
    return 0;
}
