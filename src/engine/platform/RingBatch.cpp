#include "RingBatch.h"

#include <cerrno>
#include <chrono>

#include "RingChain.h"

namespace pairsift::platform {
namespace {

// Cached steps complete within microseconds. A batch that stays silent this long
// waits on something that may never come: a FIFO swapped in whose writer never
// writes is polled by the ring despite O_NONBLOCK. Its steps are cancelled, and
// their files read alone, where such a read fails at once.
constexpr auto kPatience = std::chrono::milliseconds(50);

bool Retry(int error) {
    return error == -EINTR || error == -EAGAIN || error == -EBUSY;
}

}  // namespace

void RingBatch::Run() {
    harvest_.Begin();
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        const std::size_t steps = RingChain::Queue(ring_, jobs_[i], static_cast<unsigned>(i));
        harvest_.Expect(i, steps - 1);  // all but the close
        steps_ += steps;
    }
    Drive();
    Drain();
}

void RingBatch::Drive() {
    io_uring& ring = ring_.Ring();
    auto quietSince = std::chrono::steady_clock::now();
    while (harvest_.Completed() < steps_ && !ring_.refused) {
        const int result = io_uring_submit(&ring);
        if (result >= 0) {
            submitted_ += static_cast<std::size_t>(result);
        } else if (!Retry(result)) {
            // What the system did not take stays queued and is never run: this
            // ring is done with. What it took is waited for by Drain.
            ring_.refused = true;
            return;
        }
        io_uring_cqe* cqe = nullptr;
        __kernel_timespec wait{0, std::chrono::nanoseconds(kPatience).count()};
        const int waited = io_uring_wait_cqe_timeout(&ring, &cqe, &wait);
        if (waited < 0 && waited != -ETIME && !Retry(waited)) {
            ring_.refused = true;
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (harvest_.TakeReady(ring, jobs_) > 0) {
            quietSince = now;
        } else if (waited == -ETIME || now - quietSince >= kPatience) {
            CancelStalled();
            quietSince = now;
        }
    }
}

void RingBatch::CancelStalled() {
    for (std::uint64_t tag = 0; tag < jobs_.size() * RingChain::kStepsPerJob; ++tag) {
        const RingChain::Step step = RingChain::StepOf(tag);
        if (step == RingChain::kClose || !RingChain::Has(jobs_[RingChain::JobOf(tag)], step) ||
            harvest_.Answered(tag)) {
            continue;
        }
        io_uring_sqe* sqe = io_uring_get_sqe(&ring_.Ring());
        if (sqe == nullptr) {
            return;
        }
        io_uring_prep_cancel64(sqe, tag, 0);
        io_uring_sqe_set_data64(sqe, RingChain::kCancelTag);
        ++steps_;
    }
}

void RingBatch::Drain() {
    io_uring& ring = ring_.Ring();
    while (harvest_.Completed() < submitted_) {
        io_uring_cqe* cqe = nullptr;
        const int result = io_uring_wait_cqe(&ring, &cqe);
        if (result == 0) {
            harvest_.Take(*cqe, jobs_);
            io_uring_cqe_seen(&ring, cqe);
        } else if (!Retry(result)) {
            ring_.abandoned = true;
            return;
        }
    }
}

}  // namespace pairsift::platform
