/*
 * Installs a handler for each chosen signal that writes the signal's number as one byte to a
 * non-blocking pipe, and lets an event loop read those bytes back one at a time. The constructor
 * publishes the pipe's write end in a process-wide atomic that the handler reads, and the
 * destructor restores the saved actions before clearing it.
 */
#include "SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace pairsift::platform {
namespace {

// The handler can reach nothing but this.
std::atomic<int> writeEnd{-1};

extern "C" void WriteSignal(int number) {
    // Saved and put back so that the code the signal interrupted finds its errno unchanged by the
    // write.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a signal the loop has not read: nothing is lost.
    [[maybe_unused]] const ssize_t written = write(writeEnd.load(), &byte, 1);
    errno = savedErrno;
}

}  // namespace

SignalPipe::SignalPipe(std::initializer_list<int> numbers) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "making a signal pipe");
    }
    reader_.Reset(ends[0]);
    writer_.Reset(ends[1]);
    int none = -1;
    // The exchange succeeds only while no other instance holds the slot, so one pipe owns the
    // handler at a time.
    if (!writeEnd.compare_exchange_strong(none, writer_.Get())) {
        throw std::logic_error("a second SignalPipe");
    }
    for (const int number : numbers) {
        struct sigaction old {};
        if (sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = WriteSignal;
        sigemptyset(&action.sa_mask);
        // System calls the signal interrupts resume rather than fail with EINTR.
        action.sa_flags = SA_RESTART;
        if (sigaction(number, &action, nullptr) == 0) {
            saved_.push_back({number, old});
        }
    }
}

SignalPipe::~SignalPipe() {
    for (const Saved& saved : saved_) {
        sigaction(saved.number, &saved.action, nullptr);
    }
    writeEnd.store(-1);
}

int SignalPipe::Take() const {
    unsigned char byte = 0;
    ssize_t got = 0;
    do {
        got = read(reader_.Get(), &byte, 1);
    } while (got < 0 && errno == EINTR);
    // End of file or a failure, such as EAGAIN on an empty pipe, gives 0.
    return got == 1 ? byte : 0;
}

}  // namespace pairsift::platform
