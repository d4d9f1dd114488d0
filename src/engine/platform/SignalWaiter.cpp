#include "SignalWaiter.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace pairsift::platform {

SignalWaiter::SignalWaiter(std::initializer_list<int> signals) {
    sigemptyset(&signals_);
    for (const int number : signals) {
        // A shell starts a program in the background with SIGINT and SIGQUIT
        // ignored, and nohup ignores SIGHUP: what was ignored stays so.
        struct sigaction action {};
        if (sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            continue;
        }
        sigaddset(&signals_, number);
    }
    // Blocked before the descriptor exists, so none can slip past it.
    const int blocked = pthread_sigmask(SIG_BLOCK, &signals_, &saved_);
    if (blocked != 0) {
        throw std::system_error(blocked, std::generic_category(), "blocking signals");
    }
    reader_.Reset(signalfd(-1, &signals_, SFD_CLOEXEC | SFD_NONBLOCK));
    if (reader_) {
        wake_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    }
    if (!wake_) {
        const int error = errno;
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
        throw std::system_error(error, std::generic_category(), "waiting for signals");
    }
}

SignalWaiter::~SignalWaiter() {
    signalfd_siginfo info{};
    while (read(reader_.Get(), &info, sizeof info) == sizeof info) {
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

int SignalWaiter::Wait() const {
    for (;;) {
        pollfd fds[2] = {{wake_.Get(), POLLIN, 0}, {reader_.Get(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 0;  // cannot wait any more: as if woken
        }
        // The wake is never read, so it stays seen by every later call.
        if (fds[0].revents != 0) {
            return 0;
        }
        signalfd_siginfo info{};
        if (read(reader_.Get(), &info, sizeof info) == sizeof info) {
            return static_cast<int>(info.ssi_signo);
        }
        // Taken by another reader (EAGAIN): wait again.
    }
}

void SignalWaiter::Wake() const {
    const std::uint64_t one = 1;
    while (write(wake_.Get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

}  // namespace pairsift::platform
