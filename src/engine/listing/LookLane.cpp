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
    // A reader's first looks are taken alone and timed: only they tell a slow
    // device, a batch's time being as much its turn on the system's threads.
    std::size_t first = 0;
    if (Judging()) {
        first = std::min(pending_.size(), kLooksJudged - lookedAlone_);
        LookAlone(std::span(pending_).first(first), fd, followLinks, stop);
    }
    if (pending_.size() - first >= 2) {
        if (platform::StatRing* ring = Ring()) {
            LookThrough(*ring, first, fd, followLinks, stop);
        }
    }
    for (std::size_t i = first; i < pending_.size(); ++i) {
        if (pending_[i]->unseen) {
            alone.push_back(pending_[i]);
        }
    }
    LookAlone(alone, fd, followLinks, stop);
    int error = 0;
    for (auto* group : {&pending_, &alone}) {
        for (platform::DirectoryEntry* entry : *group) {
            if (entry->unseen) {  // stopped before its look
                error = ECANCELED;
                entry->unseen = false;
                entry->kind = platform::EntryKind::Other;  // neither listed nor entered
            }
        }
    }
    return error;
}

bool LookLane::Judging() const {
    return tally_ != nullptr && tally_->Timing() && lookedAlone_ < kLooksJudged;
}

platform::StatRing* LookLane::Ring() {
    if (!mayRing_ || Judging()) {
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

void LookLane::LookThrough(platform::StatRing& ring, std::size_t first, int fd, bool followLinks,
                           const std::stop_token& stop) {
    while (first < pending_.size() && !stop.stop_requested()) {
        const std::size_t count = std::min<std::size_t>(ring.Most(), pending_.size() - first);
        ring.Look(fd, followLinks, std::span(pending_).subspan(first, count), stop);
        first += count;
        if (ring.Refused() || Ring() == nullptr) {
            ring_.reset();
            return;  // the rest is looked at alone
        }
    }
}

void LookLane::LookAlone(std::span<platform::DirectoryEntry* const> entries, int fd,
                         bool followLinks, const std::stop_token& stop) {
    const bool timed = tally_ != nullptr && tally_->Timing();
    std::chrono::nanoseconds stepBegan = timed ? tally_->Now() : std::chrono::nanoseconds{};
    std::size_t inStep = 0;
    for (platform::DirectoryEntry* entry : entries) {
        // On a slow share each look is a request of its own.
        if (stop.stop_requested()) {
            return;
        }
        platform::LookAtEntry(fd, followLinks, *entry);
        ++lookedAlone_;
        if (timed && ++inStep == kStatsPerStep) {
            const std::chrono::nanoseconds now = tally_->Now();
            tally_->Step(now - stepBegan, inStep);
            stepBegan = now;
            inStep = 0;
        }
    }
    if (timed && inStep > 0) {
        tally_->Step(tally_->Now() - stepBegan, inStep);
    }
}

}  // namespace pairsift
