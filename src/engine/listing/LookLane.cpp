#include "listing/LookLane.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <span>

#include "core/ReaderThresholds.h"

namespace pairsift {

int LookLane::LookAt(std::vector<platform::DirectoryEntry>& entries, int fd, bool followLinks,
                     const std::stop_token& stop) {
    pending_.clear();
    std::vector<platform::DirectoryEntry*> alone;
    for (auto& entry : entries) {
        if (!entry.unseen) {
            continue;
        }
        // Whether a name of unknown type is a link takes a look of its own first.
        const bool twoLooks =
            followLinks && !entry.link && entry.kind == platform::EntryKind::Other;
        (twoLooks ? alone : pending_).push_back(&entry);
    }
    if (pending_.size() >= 2) {
        if (platform::StatRing* ring = Ring()) {
            LookThrough(*ring, fd, followLinks, stop);
        }
    }
    for (platform::DirectoryEntry* entry : pending_) {
        if (entry->unseen) {
            alone.push_back(entry);
        }
    }
    LookAlone(alone, fd, followLinks, stop);
    int error = 0;
    for (platform::DirectoryEntry* entry : alone) {
        if (entry->unseen) {  // stopped before its look
            error = ECANCELED;
            entry->unseen = false;
            entry->kind = platform::EntryKind::Other;  // neither listed nor entered
        }
    }
    return error;
}

platform::StatRing* LookLane::Ring() {
    if (!mayRing_) {
        return nullptr;
    }
    if (tally_ != nullptr && tally_->DeviceWaits()) {
        ring_.reset();
        return nullptr;
    }
    if (!tried_) {
        tried_ = true;
        ring_ = platform::StatRing::Create(static_cast<unsigned>(kLookBatch));
    }
    return ring_ ? &*ring_ : nullptr;
}

void LookLane::LookThrough(platform::StatRing& ring, int fd, bool followLinks,
                           const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    for (std::size_t first = 0; first < pending_.size() && !stop.stop_requested();) {
        const std::size_t count = std::min(batch_, pending_.size() - first);
        const Clock::time_point began = Clock::now();
        ring.Look(fd, followLinks, std::span(pending_).subspan(first, count), stop);
        Step(Clock::now() - began, count);
        first += count;
        // Small at first, so that a slow device is seen within a few dozen looks.
        batch_ = std::min(batch_ * 2, kLookBatch);
        if (ring.Refused() || Ring() == nullptr) {
            ring_.reset();
            return;  // the rest is looked at alone
        }
    }
}

void LookLane::LookAlone(std::vector<platform::DirectoryEntry*>& entries, int fd, bool followLinks,
                         const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    const bool timed = tally_ != nullptr && tally_->Timing();
    Clock::time_point stepBegan = timed ? Clock::now() : Clock::time_point{};
    std::size_t inStep = 0;
    for (platform::DirectoryEntry* entry : entries) {
        // On a slow share each look is a request of its own.
        if (stop.stop_requested()) {
            return;
        }
        platform::LookAtEntry(fd, followLinks, *entry);
        if (timed && ++inStep == kStatsPerStep) {
            const Clock::time_point now = Clock::now();
            Step(now - stepBegan, inStep);
            stepBegan = now;
            inStep = 0;
        }
    }
    if (timed && inStep > 0) {
        Step(Clock::now() - stepBegan, inStep);
    }
}

// A batch counts as a few steps at most: one that waited for a reader put aside
// a while must not alone say that the device waits.
void LookLane::Step(std::chrono::nanoseconds took, std::size_t looks) {
    if (tally_ == nullptr || !tally_->Timing()) {
        return;
    }
    const std::size_t steps =
        std::clamp<std::size_t>((looks + kStatsPerStep - 1) / kStatsPerStep, 1, kStepsJudged / 2);
    for (std::size_t k = 0; k < steps; ++k) {
        tally_->Step(took / static_cast<long>(steps), (looks + steps - 1) / steps);
    }
}

}  // namespace pairsift
