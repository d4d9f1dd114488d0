#include "SampleRing.h"

#include <fcntl.h>
#include <liburing.h>
#include <linux/openat2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include "ReadOnlyFile.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PAIRSIFT_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PAIRSIFT_TSAN 1
#endif
#ifdef PAIRSIFT_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace pairsift::platform {
namespace {

// liburing maps and unmaps its rings with raw system calls, which ThreadSanitizer
// does not see: a ring mapped where a finished thread's ring lay would look to it
// like memory both threads wrote. The unmapping comes before the mapping.
[[maybe_unused]] char ringMappings;

void Mapped() {
#ifdef PAIRSIFT_TSAN
    __tsan_acquire(&ringMappings);
#endif
}

void Unmapping() {
#ifdef PAIRSIFT_TSAN
    __tsan_release(&ringMappings);
#endif
}

}  // namespace

// The reads land in buffers the ring owns, so that a ring the system would not
// give back (see Run) can be left to it whole, buffers and all.
struct SampleRing::State {
    io_uring ring{};
    unsigned most = 0;
    std::size_t bufferSize = 0;
    std::vector<unsigned char> buffers;
    std::vector<open_how> hows;        // one a slot: the system reads it when the open runs
    std::vector<std::size_t> missing;  // what each job still lacks: its open, its reads
    std::vector<bool> answered;        // by tag: the step's completion came
    bool refused = false;              // the system refused a batch: no more are run
    bool abandoned = false;            // requests may still be in flight
    bool live = false;                 // ring was set up

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (live) {
            Unmapping();
            io_uring_queue_exit(&ring);
        }
    }
};

namespace {

// Each job is one chain: the open into its slot, its reads, a look past the end
// where asked, the close of the slot. Hard links run the chain on past a failure,
// so the slot is always closed: a read after a failed open fails on the empty slot.
constexpr std::uint64_t kStepsPerJob = 5;
enum Step : std::uint64_t { kOpen, kFirstRead, kSecondRead, kPastEnd, kClose };

std::uint64_t Tag(std::size_t job, Step step) {
    return job * kStepsPerJob + step;
}

// As ReadOnlyFile opens; a slot has no descriptor flags, and the system refuses
// O_CLOEXEC for one.
constexpr int kSlotFlags = (ReadOnlyFile::kFlags & ~O_CLOEXEC) | O_LARGEFILE;

// The answer of a cancel, which belongs to no job.
constexpr std::uint64_t kCancelTag = ~std::uint64_t{0} - 1;

// Cached steps complete within microseconds. A batch that stays silent this long
// waits on something that may never come: a FIFO swapped in whose writer never
// writes is polled by the ring despite O_NONBLOCK. Its steps are cancelled, and
// their files read alone, where such a read fails at once.
constexpr auto kPatience = std::chrono::milliseconds(50);

bool Retry(int error) {
    return error == -EINTR || error == -EAGAIN || error == -EBUSY;
}

}  // namespace

std::optional<SampleRing> SampleRing::Create(unsigned most, std::size_t bufferSize) {
    if (most == 0) {
        return std::nullopt;
    }
    auto state = std::make_unique<State>();
    io_uring_params params{};
    if (io_uring_queue_init_params(most * kStepsPerJob, &state->ring, &params) < 0) {
        return std::nullopt;
    }
    state->live = true;
    Mapped();
    // Reads chained to an open into a slot need the file looked up when the read
    // runs, not when it is submitted (Linux 5.18).
    if ((params.features & IORING_FEAT_LINKED_FILE) == 0 ||
        io_uring_register_files_sparse(&state->ring, most) < 0) {
        return std::nullopt;
    }
    io_uring_probe* probe = io_uring_get_probe_ring(&state->ring);
    if (probe == nullptr) {
        return std::nullopt;
    }
    bool supported = true;
    for (const int op : {IORING_OP_OPENAT, IORING_OP_OPENAT2, IORING_OP_READ, IORING_OP_CLOSE}) {
        supported = supported && io_uring_opcode_supported(probe, op) != 0;
    }
    io_uring_free_probe(probe);
    if (!supported) {
        return std::nullopt;
    }
    state->most = most;
    state->bufferSize = bufferSize;
    state->buffers.resize(most * bufferSize);
    state->hows.resize(most);
    state->missing.resize(most);
    state->answered.resize(most * kStepsPerJob);
    return SampleRing(std::move(state));
}

SampleRing::SampleRing(std::unique_ptr<State> state) : state_(std::move(state)) {}
SampleRing::SampleRing(SampleRing&&) noexcept = default;

SampleRing& SampleRing::operator=(SampleRing&& other) noexcept {
    if (this != &other) {
        Release();
        state_ = std::move(other.state_);
    }
    return *this;
}

SampleRing::~SampleRing() {
    Release();
}

void SampleRing::Release() noexcept {
    if (state_ && state_->abandoned) {
        // The system may still write into these buffers: they stay to the end.
        static_cast<void>(state_.release());
    }
    state_.reset();
}

std::size_t SampleRing::Most() const {
    return state_->most;
}

const unsigned char* SampleRing::Buffer(std::size_t i) const {
    return state_->buffers.data() + i * state_->bufferSize;
}

std::size_t SampleRing::Run(std::span<Job> jobs) {
    for (Job& job : jobs) {
        job.done = false;
    }
    State& state = *state_;
    if (state.refused || jobs.size() > state.most) {
        return 0;
    }
    io_uring& ring = state.ring;
    std::size_t steps = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        const auto slot = static_cast<unsigned>(i);
        io_uring_sqe* sqe = io_uring_get_sqe(&ring);
        if (job.followLinks) {
            io_uring_prep_openat_direct(sqe, job.folder, job.path, kSlotFlags, 0, slot);
        } else {
            open_how& how = state.hows[i];
            how = open_how{};
            how.flags = static_cast<std::uint64_t>(kSlotFlags);
            how.resolve = RESOLVE_NO_SYMLINKS;
            io_uring_prep_openat2_direct(sqe, job.folder, job.path, &how, slot);
        }
        sqe->flags |= IOSQE_IO_HARDLINK;
        io_uring_sqe_set_data64(sqe, Tag(i, kOpen));
        unsigned char* buffer = state.buffers.data() + i * state.bufferSize;
        const bool pastEnd = job.readCount > 0 && job.reads[job.readCount - 1].pastEnd;
        for (std::size_t r = 0; r < job.readCount; ++r) {
            const Read& read = job.reads[r];
            sqe = io_uring_get_sqe(&ring);
            io_uring_prep_read(sqe, static_cast<int>(slot), buffer + read.at,
                               static_cast<unsigned>(read.length), read.offset);
            sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
            io_uring_sqe_set_data64(sqe, Tag(i, r == 0 ? kFirstRead : kSecondRead));
        }
        if (pastEnd) {
            // A read of its own: a device may give a page at a time, so a byte
            // asked for beside the last piece could go unseen.
            const Read& last = job.reads[job.readCount - 1];
            sqe = io_uring_get_sqe(&ring);
            io_uring_prep_read(sqe, static_cast<int>(slot), buffer + state.bufferSize - 1, 1,
                               last.offset + last.length);
            sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
            io_uring_sqe_set_data64(sqe, Tag(i, kPastEnd));
        }
        sqe = io_uring_get_sqe(&ring);
        io_uring_prep_close_direct(sqe, slot);
        io_uring_sqe_set_data64(sqe, Tag(i, kClose));
        state.missing[i] = 1 + job.readCount + (pastEnd ? 1 : 0);
        steps += 2 + job.readCount + (pastEnd ? 1 : 0);
    }
    std::fill(state.answered.begin(), state.answered.end(), false);

    std::size_t completed = 0;
    std::size_t submitted = 0;
    const auto take = [&](const io_uring_cqe* cqe) {
        const std::uint64_t tag = io_uring_cqe_get_data64(cqe);
        ++completed;
        if (tag >= jobs.size() * kStepsPerJob) {
            return;  // a cancel's own answer
        }
        state.answered[tag] = true;
        const std::size_t i = tag / kStepsPerJob;
        const auto step = static_cast<Step>(tag % kStepsPerJob);
        bool good = false;
        if (step == kOpen) {
            good = cqe->res >= 0;
        } else if (step == kPastEnd) {
            good = cqe->res == 0;  // nothing past the listed end
        } else if (step != kClose) {
            const Read& read = jobs[i].reads[step == kFirstRead ? 0 : 1];
            good = cqe->res >= 0 && static_cast<std::size_t>(cqe->res) == read.length;
        }
        if (good) {
            --state.missing[i];
        }
    };
    const auto takeReady = [&] {
        io_uring_cqe* cqe = nullptr;
        unsigned head = 0;
        unsigned seen = 0;
        io_uring_for_each_cqe(&ring, head, cqe) {
            take(cqe);
            ++seen;
        }
        io_uring_cq_advance(&ring, seen);
        return seen;
    };
    // Cancels every open and read not yet answered; one not yet started is
    // cancelled by a later call, once it runs and stalls in turn. A close is left
    // to run, so that the slot is free for the next batch.
    const auto cancelStalled = [&] {
        for (std::uint64_t tag = 0; tag < jobs.size() * kStepsPerJob; ++tag) {
            const auto step = static_cast<Step>(tag % kStepsPerJob);
            const Job& job = jobs[tag / kStepsPerJob];
            const bool exists =
                step == kOpen || (step == kFirstRead && job.readCount >= 1) ||
                (step == kSecondRead && job.readCount >= 2) ||
                (step == kPastEnd && job.readCount >= 1 && job.reads[job.readCount - 1].pastEnd);
            if (!exists || state.answered[tag]) {
                continue;
            }
            io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            if (sqe == nullptr) {
                return;
            }
            io_uring_prep_cancel64(sqe, tag, 0);
            io_uring_sqe_set_data64(sqe, kCancelTag);
            ++steps;
        }
    };
    auto quietSince = std::chrono::steady_clock::now();
    while (completed < steps && !state.refused) {
        const int result = io_uring_submit(&ring);
        if (result >= 0) {
            submitted += static_cast<std::size_t>(result);
        } else if (!Retry(result)) {
            // What the system did not take stays queued and is never run: this
            // ring is done with. What it took is waited for below.
            state.refused = true;
            break;
        }
        io_uring_cqe* cqe = nullptr;
        __kernel_timespec wait{0, std::chrono::nanoseconds(kPatience).count()};
        const int waited = io_uring_wait_cqe_timeout(&ring, &cqe, &wait);
        if (waited < 0 && waited != -ETIME && !Retry(waited)) {
            state.refused = true;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (takeReady() > 0) {
            quietSince = now;
        } else if (waited == -ETIME || now - quietSince >= kPatience) {
            cancelStalled();
            quietSince = now;
        }
    }
    while (completed < submitted) {
        io_uring_cqe* cqe = nullptr;
        const int result = io_uring_wait_cqe(&ring, &cqe);
        if (result == 0) {
            take(cqe);
            io_uring_cqe_seen(&ring, cqe);
        } else if (!Retry(result)) {
            state.abandoned = true;
            break;
        }
    }
    if (state.refused) {
        return 0;
    }
    std::size_t done = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].done = state.missing[i] == 0;
        done += jobs[i].done ? 1 : 0;
    }
    return done;
}

}  // namespace pairsift::platform
