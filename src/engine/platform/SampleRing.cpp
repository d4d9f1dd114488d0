/*
 * Keeps the ring and its harvest in one heap State, so a move carries only the pointer and the
 * addresses given to the kernel stay put. Run resets each job's done flag. It then either refuses
 * the whole batch, or runs one RingBatch and copies each job's result out of the harvest.
 */
#include "SampleRing.h"

#include <utility>

#include "OwnedRing.h"
#include "RingBatch.h"
#include "RingChain.h"
#include "RingHarvest.h"

namespace pairsift::platform {

struct SampleRing::State {
    explicit State(unsigned most) : harvest(most) {}

    OwnedRing ring;
    RingHarvest harvest;
};

std::optional<SampleRing> SampleRing::Create(unsigned most, std::size_t bufferSize) {
    if (most == 0) {
        return std::nullopt;
    }
    auto state = std::make_unique<State>(most);
    // Each job takes at most kStepsPerJob entries, so the ring is sized for the longest chain of
    // every job.
    if (!state->ring.SetUp(most * RingChain::kStepsPerJob, most, bufferSize)) {
        return std::nullopt;
    }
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
    if (state_ && state_->ring.abandoned) {
        // The system may still write into these buffers: they stay to the end.
        static_cast<void>(state_.release());
    }
    state_.reset();
}

std::size_t SampleRing::Most() const {
    return state_->ring.Most();
}

const unsigned char* SampleRing::Buffer(std::size_t i) const {
    return state_->ring.Buffer(i);
}

std::size_t SampleRing::Run(std::span<Job> jobs) {
    for (Job& job : jobs) {
        job.done = false;
    }
    State& state = *state_;
    if (state.ring.refused || jobs.size() > state.ring.Most()) {
        return 0;
    }
    RingBatch(state.ring, state.harvest, jobs).Run();
    // A refusal during the batch leaves every job not done, even one whose steps all succeeded.
    if (state.ring.refused) {
        return 0;
    }
    std::size_t done = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].done = state.harvest.Done(i);
        done += jobs[i].done ? 1 : 0;
    }
    return done;
}

}  // namespace pairsift::platform
