#include "StatRing.h"

#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "RingMappings.h"

namespace pairsift::platform {
namespace {

// The system's threads that run one ring's looks at most. One: what a batch
// saves is a system call a look, not time side by side (one thread did as well as
// four on cached folders), and a stop then waits for one look at most.
constexpr unsigned kWorkers = 1;

// How often a batch that waits looks at its stop.
constexpr auto kStopCheck = std::chrono::milliseconds(10);

// What a look asks for: the kind, and a regular file's size and identity.
constexpr unsigned kMask = STATX_TYPE | STATX_SIZE | STATX_INO;

// The answer of a cancel, which belongs to no look (liburing keeps ~0 for its own
// timeouts on older systems).
constexpr std::uint64_t kCancelTag = ~std::uint64_t{0} - 1;

bool Retry(int error) {
    return error == -EINTR || error == -EAGAIN || error == -EBUSY;
}

EntryKind KindOf(std::uint16_t mode) {
    if (S_ISREG(mode)) {
        return EntryKind::RegularFile;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::Directory;
    }
    return EntryKind::Other;
}

}  // namespace

struct StatRing::State {
    io_uring ring{};
    bool live = false;       // ring was set up
    bool refused = false;    // the system refused a batch: no more are run
    bool abandoned = false;  // looks may still be in flight
    unsigned most = 0;
    // Where the system writes each look's answer: owned here, so that a ring the
    // system would not give back can be left to it whole.
    // Left unset: a page no look writes into costs no memory, and most folders
    // fill few of a batch's answers.
    std::unique_ptr<struct statx[]> answers;
    std::vector<bool> answered;
    // The thread's limits of the system's threads before this ring set its own:
    // they hold for every ring of the thread, and it may read samples later.
    std::optional<std::array<unsigned, 2>> workersBefore;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (!live) {
            return;
        }
        if (workersBefore) {
            static_cast<void>(io_uring_register_iowq_max_workers(&ring, workersBefore->data()));
        }
        RingMappings::Unmapping();
        io_uring_queue_exit(&ring);
    }
};

std::optional<StatRing> StatRing::Create(unsigned most) {
    if (most == 0) {
        return std::nullopt;
    }
    auto state = std::make_unique<State>();
    // The answers are taken in only when the thread waits for them, once as many
    // as it waits for are there (Linux 6.1), or at least without a signal for
    // each (5.19): else the system's thread wakes the reader after each look.
    bool made = false;
    for (const unsigned taken : {IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN,
                                 unsigned{IORING_SETUP_COOP_TASKRUN}, 0U}) {
        // Room for a batch and a cancel of each of its looks.
        io_uring_params params{};
        params.flags = IORING_SETUP_CQSIZE | taken;
        params.cq_entries = 2 * most;
        const int result = io_uring_queue_init_params(most, &state->ring, &params);
        made = result == 0;
        if (result != -EINVAL) {
            break;  // made, or refused whatever the flags
        }
    }
    if (!made) {
        return std::nullopt;
    }
    state->live = true;
    RingMappings::Mapped();
    io_uring_probe* probe = io_uring_get_probe_ring(&state->ring);
    if (probe == nullptr) {
        return std::nullopt;
    }
    const bool supported = io_uring_opcode_supported(probe, IORING_OP_STATX) != 0 &&
                           io_uring_opcode_supported(probe, IORING_OP_ASYNC_CANCEL) != 0;
    io_uring_free_probe(probe);
    if (!supported) {
        return std::nullopt;
    }
    // Before Linux 5.15 the system chooses; it takes as many as the cores allow.
    std::array<unsigned, 2> workers{kWorkers, 0};
    if (io_uring_register_iowq_max_workers(&state->ring, workers.data()) == 0) {
        state->workersBefore = workers;
    }
    state->most = most;
    state->answers = std::make_unique_for_overwrite<struct statx[]>(most);
    state->answered.resize(most);
    return StatRing(std::move(state));
}

StatRing::StatRing(std::unique_ptr<State> state) : state_(std::move(state)) {}
StatRing::StatRing(StatRing&&) noexcept = default;

StatRing& StatRing::operator=(StatRing&& other) noexcept {
    if (this != &other) {
        Release();
        state_ = std::move(other.state_);
    }
    return *this;
}

StatRing::~StatRing() {
    Release();
}

void StatRing::Release() noexcept {
    if (state_ && state_->abandoned) {
        // The system may still write into the answers: they stay to the end.
        static_cast<void>(state_.release());
    }
    state_.reset();
}

unsigned StatRing::Most() const {
    return state_->most;
}

bool StatRing::Refused() const {
    return state_->refused;
}

void StatRing::Look(int folder, bool followLinks, std::span<DirectoryEntry* const> entries,
                    const std::stop_token& stop) {
    State& state = *state_;
    if (state.refused || entries.size() > state.most || stop.stop_requested()) {
        return;
    }
    io_uring& ring = state.ring;
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        io_uring_sqe* sqe = io_uring_get_sqe(&ring);
        io_uring_prep_statx(sqe, folder, entries[i]->name.c_str(), flags, kMask, &state.answers[i]);
        io_uring_sqe_set_data64(sqe, i);
        state.answered[i] = false;
    }
    std::size_t queued = entries.size();  // looks and cancels
    std::size_t submitted = 0;            // taken by the system
    std::size_t completed = 0;
    bool cancelled = false;
    const auto take = [&](const io_uring_cqe& cqe) {
        const std::uint64_t tag = io_uring_cqe_get_data64(&cqe);
        if (tag == LIBURING_UDATA_TIMEOUT) {
            return;  // liburing's own wait
        }
        ++completed;
        if (tag == kCancelTag) {
            return;
        }
        state.answered[tag] = true;
        DirectoryEntry& entry = *entries[tag];
        if (cqe.res == -ECANCELED) {
            return;  // stays unseen
        }
        entry.unseen = false;
        if (cqe.res < 0) {
            entry.error = -cqe.res;
            return;
        }
        const struct statx& answer = state.answers[tag];
        entry.kind = KindOf(answer.stx_mode);
        if (entry.kind == EntryKind::RegularFile) {
            entry.size = answer.stx_size;
            // As a stat gives the device, so that identities from either compare.
            entry.identity = FileIdentity{
                static_cast<std::uint64_t>(makedev(answer.stx_dev_major, answer.stx_dev_minor)),
                answer.stx_ino};
        }
    };
    while (completed < queued) {
        if (submitted < queued) {
            const int result = io_uring_submit(&ring);
            if (result >= 0) {
                submitted += static_cast<std::size_t>(result);
            } else if (!Retry(result)) {
                // What the system did not take is never run; what it took is
                // waited for below.
                state.refused = true;
                queued = submitted;
                continue;
            }
        }
        if (stop.stop_requested() && !cancelled && !state.refused) {
            cancelled = true;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (state.answered[i]) {
                    continue;
                }
                io_uring_sqe* sqe = io_uring_get_sqe(&ring);
                if (sqe == nullptr) {
                    break;
                }
                io_uring_prep_cancel64(sqe, i, 0);
                io_uring_sqe_set_data64(sqe, kCancelTag);
                ++queued;
            }
            continue;
        }
        // Woken once every look is answered, or to look at the stop; once that
        // is done, only what the system took is waited for.
        io_uring_cqe* cqe = nullptr;
        __kernel_timespec wait{0, std::chrono::nanoseconds(kStopCheck).count()};
        const int waited =
            io_uring_wait_cqes(&ring, &cqe, static_cast<unsigned>(submitted - completed),
                               cancelled || state.refused ? nullptr : &wait, nullptr);
        if (waited < 0 && waited != -ETIME && !Retry(waited)) {
            // Nothing more can be learned of what is in flight.
            state.refused = true;
            state.abandoned = completed < submitted;
            return;
        }
        unsigned head = 0;
        unsigned seen = 0;
        io_uring_for_each_cqe(&ring, head, cqe) {
            take(*cqe);
            ++seen;
        }
        io_uring_cq_advance(&ring, seen);
    }
}

}  // namespace pairsift::platform
