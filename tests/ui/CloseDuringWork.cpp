// Loaded into the real program (LD_PRELOAD) by the test of its end: it drives the
// main window as a user would and closes it while the work runs. Its settings come
// from the environment: PAIRSIFT_CLOSE_DURING is "check" (closed during a check),
// "batch" (a check, then the batch delete, closed while it proves a file),
// "stuck-check" (closed while the check waits for a request to a slow share),
// "stuck-stop" (stopped by Esc while it waits so, then closed) or
// "stuck-thumbnail" (after a check, closed while a row's picture is being read
// from a slow share) or "stuck-batch" (after a check, a batch that deletes for
// good, closed while its compare waits for a slow share) or "undo" (a check, a
// batch to the Trash and its undo, closed while the undo takes files back over a
// slow disk: each file rests 150 ms under its private name on the way);
// PAIRSIFT_CLOSE_BASE and PAIRSIFT_CLOSE_TARGET are the folders. For the stuck
// kinds, PAIRSIFT_CLOSE_SHARE is the share's mount point and PAIRSIFT_CLOSE_HOLD
// the share's delays file, into which "600000" is written once the walk has begun,
// so that the requests then in flight hang. It says on stderr when it closed the
// window, what the window showed after a stop, and each time the window's own
// thread made a file-system call on the share.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// --- the calls on the share, by thread ---

const std::string& ShareRoot() {
    static const std::string root = Setting("PAIRSIFT_CLOSE_SHARE");
    return root;
}

// When each call on the share by another thread that runs now began (0: a free
// slot), so that a request the share holds can be told from one the system
// answers from its cache.
constexpr int kSlots = 256;
std::atomic<std::int64_t> started[kSlots];

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Whether another thread has been waiting in a call on the share for 100 ms.
bool HeldInShare() {
    const std::int64_t now = Now();
    for (const auto& slot : started) {
        const std::int64_t since = slot.load();
        if (since != 0 && now - since >= 100000000) {
            return true;
        }
    }
    return false;
}
std::atomic<int> windowCalls{0};

bool OnWindowThread() {
    return syscall(SYS_gettid) == getpid();
}

std::string FdPath(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::string PathOf(int dirfd, const char* path) {
    if (path == nullptr) {
        return {};
    }
    if (path[0] == '/') {
        return path;
    }
    if (dirfd == AT_FDCWD) {
        char cwd[4096];
        return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + path : path;
    }
    return FdPath(dirfd) + "/" + path;
}

bool OnShare(const std::string& path) {
    const std::string& root = ShareRoot();
    return !root.empty() && path.starts_with(root) &&
           (path.size() == root.size() || path[root.size()] == '/');
}

// Runs call, noting whether it touches the share and from which thread.
template <typename Call>
auto Watched(const char* name, const std::function<std::string()>& path, Call call) {
    if (ShareRoot().empty()) {
        return call();
    }
    const std::string where = path();
    if (!OnShare(where)) {
        return call();
    }
    if (OnWindowThread()) {
        if (windowCalls.fetch_add(1) < 5) {
            std::fprintf(stderr, "the window's thread touched the share: %s %s\n", name,
                         where.c_str());
        }
        return call();
    }
    std::atomic<std::int64_t>* slot = nullptr;
    for (auto& free : started) {
        std::int64_t none = 0;
        if (free.compare_exchange_strong(none, Now())) {
            slot = &free;
            break;
        }
    }
    auto result = call();
    if (slot != nullptr) {
        slot->store(0);
    }
    return result;
}

// Set once the undo has moved its first file to a private name.
std::atomic<bool> restoring{false};

template <typename F>
F* Real(const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

#define PAIRSIFT_REAL(name) static auto* real = Real<decltype(name)>(#name)

extern "C" {

int open(const char* path, int flags, ...) {
    PAIRSIFT_REAL(open);
    va_list args;
    va_start(args, flags);
    const auto mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    return Watched(
        "open", [&] { return PathOf(AT_FDCWD, path); }, [&] { return real(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
    PAIRSIFT_REAL(open64);
    va_list args;
    va_start(args, flags);
    const auto mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    return Watched(
        "open64", [&] { return PathOf(AT_FDCWD, path); }, [&] { return real(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...) {
    PAIRSIFT_REAL(openat);
    va_list args;
    va_start(args, flags);
    const auto mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    return Watched(
        "openat", [&] { return PathOf(dirfd, path); },
        [&] { return real(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...) {
    PAIRSIFT_REAL(openat64);
    va_list args;
    va_start(args, flags);
    const auto mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    return Watched(
        "openat64", [&] { return PathOf(dirfd, path); },
        [&] { return real(dirfd, path, flags, mode); });
}

int stat(const char* path, struct stat* buf) {
    PAIRSIFT_REAL(stat);
    return Watched(
        "stat", [&] { return PathOf(AT_FDCWD, path); }, [&] { return real(path, buf); });
}

int stat64(const char* path, struct stat64* buf) {
    PAIRSIFT_REAL(stat64);
    return Watched(
        "stat64", [&] { return PathOf(AT_FDCWD, path); }, [&] { return real(path, buf); });
}

int lstat(const char* path, struct stat* buf) {
    PAIRSIFT_REAL(lstat);
    return Watched(
        "lstat", [&] { return PathOf(AT_FDCWD, path); }, [&] { return real(path, buf); });
}

int lstat64(const char* path, struct stat64* buf) {
    PAIRSIFT_REAL(lstat64);
    return Watched(
        "lstat64", [&] { return PathOf(AT_FDCWD, path); }, [&] { return real(path, buf); });
}

int fstatat(int dirfd, const char* path, struct stat* buf, int flags) {
    PAIRSIFT_REAL(fstatat);
    return Watched(
        "fstatat", [&] { return PathOf(dirfd, path); },
        [&] { return real(dirfd, path, buf, flags); });
}

int fstatat64(int dirfd, const char* path, struct stat64* buf, int flags) {
    PAIRSIFT_REAL(fstatat64);
    return Watched(
        "fstatat64", [&] { return PathOf(dirfd, path); },
        [&] { return real(dirfd, path, buf, flags); });
}

int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* buf) {
    PAIRSIFT_REAL(statx);
    return Watched(
        "statx", [&] { return PathOf(dirfd, path); },
        [&] { return real(dirfd, path, flags, mask, buf); });
}

int fstat(int fd, struct stat* buf) {
    PAIRSIFT_REAL(fstat);
    return Watched(
        "fstat", [&] { return FdPath(fd); }, [&] { return real(fd, buf); });
}

int fstat64(int fd, struct stat64* buf) {
    PAIRSIFT_REAL(fstat64);
    return Watched(
        "fstat64", [&] { return FdPath(fd); }, [&] { return real(fd, buf); });
}

int access(const char* path, int mode) {
    PAIRSIFT_REAL(access);
    return Watched(
        "access", [&] { return PathOf(AT_FDCWD, path); }, [&] { return real(path, mode); });
}

int faccessat(int dirfd, const char* path, int mode, int flags) {
    PAIRSIFT_REAL(faccessat);
    return Watched(
        "faccessat", [&] { return PathOf(dirfd, path); },
        [&] { return real(dirfd, path, mode, flags); });
}

ssize_t getdents64(int fd, void* buf, size_t size) {
    PAIRSIFT_REAL(getdents64);
    return Watched(
        "getdents64", [&] { return FdPath(fd); }, [&] { return real(fd, buf, size); });
}

DIR* opendir(const char* path) {
    PAIRSIFT_REAL(opendir);
    return Watched(
        "opendir", [&] { return PathOf(AT_FDCWD, path); }, [&] { return real(path); });
}

struct dirent* readdir(DIR* dir) {
    PAIRSIFT_REAL(readdir);
    return Watched(
        "readdir", [&] { return FdPath(dirfd(dir)); }, [&] { return real(dir); });
}

ssize_t read(int fd, void* buf, size_t size) {
    PAIRSIFT_REAL(read);
    return Watched(
        "read", [&] { return FdPath(fd); }, [&] { return real(fd, buf, size); });
}

ssize_t pread(int fd, void* buf, size_t size, off_t offset) {
    PAIRSIFT_REAL(pread);
    return Watched(
        "pread", [&] { return FdPath(fd); }, [&] { return real(fd, buf, size, offset); });
}

ssize_t pread64(int fd, void* buf, size_t size, off64_t offset) {
    PAIRSIFT_REAL(pread64);
    return Watched(
        "pread64", [&] { return FdPath(fd); }, [&] { return real(fd, buf, size, offset); });
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    PAIRSIFT_REAL(renameat2);
    const int result = real(fromFolder, from, toFolder, to, flags);
    static const bool slowUndo = Setting("PAIRSIFT_CLOSE_DURING") == "undo";
    if (slowUndo && result == 0 && std::string_view(to).starts_with(".pairsift-restoring-")) {
        // A slow disk: the file rests under its private name for a while.
        restoring = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return result;
}

}  // extern "C"

namespace {

// --- driving the window ---

QWidget* ShownMainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("FormMain") && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Runs act at the first moment due() holds, checked whenever the window answers
// input.
void When(std::function<bool()> due, std::function<void()> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, due = std::move(due), act = std::move(act)] {
        if (due()) {
            poll->stop();
            act();
        }
    });
    poll->start(0);
}

void CloseNow(QWidget& window, const char* during) {
    std::fprintf(stderr, "closed during the %s\n", during);
    window.close();
}

// Writes the share's delays as SlowShare does: whole, then put in place.
void HoldTheShare() {
    const std::string control = Setting("PAIRSIFT_CLOSE_HOLD");
    const std::string next = control + ".next";
    if (FILE* out = std::fopen(next.c_str(), "w")) {
        std::fputs("600000\n", out);
        std::fclose(out);
        std::rename(next.c_str(), control.c_str());
    }
}

QString Text(QWidget& window, const char* name) {
    if (auto* label = window.findChild<QLabel*>(name)) {
        return label->text();
    }
    return window.findChild<QPushButton*>(name)->text();
}

// Once the walk has begun, the share holds every request; once one has been held a
// while, the window is stopped by Esc (and what it shows then is said) or closed.
void WhileStuck(QWidget& window, bool stop) {
    const QString listing = QString::fromUtf8("폴더내 파일 목록 구성 중...");
    When([&window, listing] { return Text(window, "LStatus") == listing; },
         [&window, stop] {
             HoldTheShare();
             When([] { return HeldInShare(); },
                  [&window, stop] {
                      if (!stop) {
                          CloseNow(window, "stuck check");
                          return;
                      }
                      QTest::keyClick(window.findChild<QLineEdit*>("EditUserExt"), Qt::Key_Escape);
                      auto* start = window.findChild<QPushButton*>("BStart");
                      std::fprintf(
                          stderr,
                          "after Esc: status [%s], start [%s], focus %s, request in "
                          "flight %s, delete enabled %s\n",
                          Text(window, "LStatus").toUtf8().constData(),
                          start->text().toUtf8().constData(),
                          start->hasFocus() ? "on start" : "elsewhere",
                          HeldInShare() ? "yes" : "no",
                          window.findChild<QPushButton*>("BDelete")->isEnabled() ? "yes" : "no");
                      CloseNow(window, "stuck stop");
                  });
         });
}

// The batch's question is answered Yes.
void AnswerYes() {
    auto* answer = new QTimer(qApp);
    QObject::connect(answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                yes->click();
            }
        }
    });
    answer->start(1);
}

void Drive(QWidget& window) {
    window.findChild<QLineEdit*>("EditStdFolder")
        ->setText(QString::fromStdString(Setting("PAIRSIFT_CLOSE_BASE")));
    window.findChild<QLineEdit*>("EditTargetFolder")
        ->setText(QString::fromStdString(Setting("PAIRSIFT_CLOSE_TARGET")));
    auto* start = window.findChild<QPushButton*>("BStart");
    // The start button reads as the stop while the check runs.
    const QString stop = QString::fromUtf8("검사 중지");
    const std::string during = Setting("PAIRSIFT_CLOSE_DURING");
    if (during == "check") {
        When([start, stop] { return start->text() == stop; },
             [&window] { CloseNow(window, "check"); });
        start->click();
        return;
    }
    if (during == "stuck-check" || during == "stuck-stop") {
        WhileStuck(window, during == "stuck-stop");
        start->click();
        return;
    }
    if (during == "stuck-thumbnail") {
        auto* list = window.findChild<QTreeView*>("ListView1");
        When([start, stop, list] { return start->text() != stop && list->model()->rowCount() > 0; },
             [&window, list] {
                 HoldTheShare();
                 // The mouse rests on the first row: its tip asks for the picture.
                 const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
                 QHelpEvent tip(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
                 QApplication::sendEvent(list->viewport(), &tip);
                 When([] { return HeldInShare(); },
                      [&window] { CloseNow(window, "stuck thumbnail"); });
             });
        start->click();
        return;
    }
    if (during == "stuck-batch") {
        window.findChild<QCheckBox*>("CBTrash")->setChecked(false);
        When([start, stop] { return start->text() != stop; },
             [&window] {
                 HoldTheShare();
                 AnswerYes();
                 When([] { return HeldInShare(); }, [&window] { CloseNow(window, "stuck batch"); });
                 window.findChild<QPushButton*>("BDelete")->click();
             });
        start->click();
        return;
    }
    if (during == "undo") {
        When([start, stop] { return start->text() != stop; },
             [&window] {
                 AnswerYes();
                 auto* undo = window.findChild<QAction*>("NUndoBatch");
                 When([undo] { return undo->isEnabled(); },
                      [&window, undo] {
                          When([] { return restoring.load(); },
                               [&window] { CloseNow(window, "undo"); });
                          undo->trigger();
                      });
                 window.findChild<QPushButton*>("BDelete")->click();
             });
        start->click();
        return;
    }
    start->click();  // the whole check, then the batch
    When([start, stop] { return start->text() != stop; },
         [&window] {
             // The bar moves once a file is being proven.
             AnswerYes();
             When(
                 [&window] {
                     const auto* bar = window.findChild<QProgressBar*>();
                     return bar != nullptr && bar->value() > bar->minimum();
                 },
                 [&window] { CloseNow(window, "batch"); });
             window.findChild<QPushButton*>("BDelete")->click();
         });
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
