#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace pairsift::platform {

// Opens, reads and closes a batch of files in one request to the system
// (io_uring), where each file would otherwise cost an open, one or two reads and
// a close of its own. On cached data those calls, not the copying, are most of a
// check's time. The files are opened as ReadOnlyFile opens them, into the ring's
// own descriptor slots, so a batch never takes descriptors from the process. A
// ring belongs to one thread at a time.
class SampleRing {
  public:
    // A read into the job's own buffer in the ring, at at.
    struct Read {
        std::size_t at = 0;
        std::size_t length = 0;
        std::uint64_t offset = 0;
        // On the last read: the file must end where it ends, which a read of one
        // byte past it, into the buffer's last byte, shows. The buffer must have
        // that byte beyond the reads.
        bool pastEnd = false;
    };
    struct Job {
        int folder = -1;             // a folder descriptor, or AT_FDCWD
        const char* path = nullptr;  // relative to folder
        // Whether links are followed on the whole way; if not, none may be passed.
        bool followLinks = true;
        std::array<Read, 2> reads{};
        std::size_t readCount = 0;
        // Out: opened, and every read delivered its whole length (and no more).
        bool done = false;
    };

    // A ring for batches of up to most jobs, each with a buffer of bufferSize
    // bytes; none where the system offers no ring that can open into its own slots
    // and chain the reads to the open (before Linux 5.18, or a sandbox that
    // forbids it).
    static std::optional<SampleRing> Create(unsigned most, std::size_t bufferSize);

    SampleRing(SampleRing&&) noexcept;
    SampleRing& operator=(SampleRing&& other) noexcept;
    ~SampleRing();

    std::size_t Most() const;

    // Runs at most Most() jobs, job i reading into buffer i, and returns once the
    // system is done with every one of them. Returns how many were done. A batch
    // that gets no answer for a while (a FIFO swapped in, with a writer that never
    // writes) has what is unanswered cancelled: those jobs are not done. Once the
    // system refuses a batch, this and every later one are done by none.
    std::size_t Run(std::span<Job> jobs);

    // Job i's buffer, as the last Run left it.
    const unsigned char* Buffer(std::size_t i) const;

  private:
    struct State;
    explicit SampleRing(std::unique_ptr<State> state);
    // Gives the ring back to the system, unless requests may still be in flight.
    void Release() noexcept;
    std::unique_ptr<State> state_;
};

}  // namespace pairsift::platform
