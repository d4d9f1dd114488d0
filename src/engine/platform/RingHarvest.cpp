/*
 * Tallies a batch's completions. Each completion marks its tag answered and, when its step
 * succeeded, lowers its job's count of missing steps. Begin only clears the vectors the
 * constructor sized.
 */
#include "RingHarvest.h"

#include <algorithm>

#include "RingChain.h"

namespace pairsift::platform {

RingHarvest::RingHarvest(unsigned most)
    : missing_(most), answered_(most * RingChain::kStepsPerJob) {}

void RingHarvest::Begin() {
    std::fill(answered_.begin(), answered_.end(), false);
    completed_ = 0;
}

unsigned RingHarvest::TakeReady(io_uring& ring, std::span<const SampleRing::Job> jobs) {
    io_uring_cqe* cqe = nullptr;
    unsigned head = 0;
    unsigned seen = 0;
    io_uring_for_each_cqe(&ring, head, cqe) {
        Take(*cqe, jobs);
        ++seen;
    }
    io_uring_cq_advance(&ring, seen);
    return seen;
}

void RingHarvest::Take(const io_uring_cqe& cqe, std::span<const SampleRing::Job> jobs) {
    const std::uint64_t tag = io_uring_cqe_get_data64(&cqe);
    ++completed_;
    // kCancelTag and any other tag beyond this batch's jobs land here: they are counted but tied
    // to no job.
    if (tag >= jobs.size() * RingChain::kStepsPerJob) {
        return;  // a cancel's own answer
    }
    answered_[tag] = true;
    const std::size_t i = RingChain::JobOf(tag);
    const RingChain::Step step = RingChain::StepOf(tag);
    bool good = false;
    if (step == RingChain::kOpen) {
        good = cqe.res >= 0;
    } else if (step == RingChain::kPastEnd) {
        good = cqe.res == 0;  // nothing past the listed end
    } else if (step != RingChain::kClose) {
        const SampleRing::Read& read = jobs[i].reads[step == RingChain::kFirstRead ? 0 : 1];
        // A short read counts as failed, so a job is done only when every read filled its whole
        // length.
        good = cqe.res >= 0 && static_cast<std::size_t>(cqe.res) == read.length;
    }
    if (good) {
        --missing_[i];
    }
}

}  // namespace pairsift::platform
