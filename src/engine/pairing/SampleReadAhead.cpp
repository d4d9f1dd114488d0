/*
 * Reads planned samples either on demand on the caller's thread or ahead of need on an IoPool.
 * Workers claim entries from the schedule, read them one by one or as a batch through a ring,
 * report timings to their tally and publish each result to the hand-over. Take returns results in
 * plan order. It may help with the reading or wait, and it ticks while it waits.
 */
#include "pairing/SampleReadAhead.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "pairing/SampleReader.h"

namespace pairsift {

SampleReadAhead::SampleReadAhead(std::vector<Request> plan, const SampleSides& sides,
                                 Options options)
    : plan_(std::move(plan)),
      sides_(sides),
      ownReads_(!options.read),
      read_(options.read ? std::move(options.read)
                         : [this](const Request& request) { return Read(sides_, request); }),
      schedule_(plan_.size(), options.batch),
      handOver_(plan_.size()) {
    // With one thread or an empty plan no pool exists, and Take reads each entry itself. Threads
    // are capped by the plan: 8 asked for with 3 requests gives 3.
    if (options.ioThreads > 1 && !plan_.empty()) {
        const auto most =
            static_cast<unsigned>(std::min<std::size_t>(options.ioThreads, plan_.size()));
        pool_ = std::make_unique<IoPool>(most, kSlowSample, options.stop, options.answerEvery);
        pool_->Start(
            [this](const std::stop_token& stop, ReaderCount::Tally& tally) { Work(stop, tally); });
    }
}

SampleFingerprint SampleReadAhead::Read(const SampleSides& sides, const Request& request) {
    const SampleSide& side = sides[request.Of()];
    // Kept by each thread, so that a read allocates nothing for its path.
    thread_local std::string path;
    side.listing->PathInto(request.Entry(), path);
    const std::uint64_t size = side.listing->Size(request.Entry());
    // Not cleared: the hash covers only the bytes a successful read wrote.
    SampleBuffer buffer;
    const SampleSource source{path, side.rootLength, side.followLinks, side.rootFolder};
    int error = 0;
    // A failed read keeps its error; the fingerprint stays zero and is never compared as Ready.
    if (!ReadSample(buffer, source, size, &error)) {
        SampleFingerprint print;
        print.state = SampleFingerprint::State::Unreadable;
        print.error = error;
        return print;
    }
    return SampleFingerprint::Of(buffer.data(), size);
}

platform::SampleRing* SampleReadAhead::RingOf(SampleRingLane& lane) const {
    // A read put in by a test or benchmark gets no ring, so its batches go entry by entry.
    return ownReads_ ? lane.Ring(schedule_.Batch()) : nullptr;
}

void SampleReadAhead::Work(const std::stop_token& stop, ReaderCount::Tally& tally) {
    SampleRingLane lane;
    // Ends on a stop or once the schedule has no entries left to claim.
    while (!stop.stop_requested() && ReadNext(lane, tally, stop)) {
    }
}

bool SampleReadAhead::ReadNext(SampleRingLane& lane, ReaderCount::Tally& tally,
                               const std::stop_token& stop) {
    // A lane only ever tries a ring with reads of its own.
    const SampleSchedule::Claim claim = schedule_.Next(pool_->FromCache(), lane.Ringless());
    if (claim.count == 0) {
        return false;
    }
    ReadEntries(claim.first, claim.count, lane, tally, stop);
    return true;
}

void SampleReadAhead::ReadEntries(std::size_t first, std::size_t count, SampleRingLane& lane,
                                  ReaderCount::Tally& tally, const std::stop_token& stop) {
    // A batch goes to the ring in one request. A single entry, or a lane with no ring, is read one
    // entry at a time.
    if (count > 1 && RingOf(lane) != nullptr) {
        const auto start = tally.Now();
        std::size_t stored = 0;
        lane.Read(
            plan_, first, count, sides_,
            [this, &stored](std::size_t k, const SampleFingerprint& print) {
                handOver_.Publish(k, print, *pool_);
                ++stored;
            },
            read_, stop);
        // The batch's time is split evenly: 8 entries in 4 ms count 0.5 ms each, added once per
        // result stored, so entries cut off by a stop are not counted.
        const auto each = (tally.Now() - start) / count;
        for (std::size_t i = 0; i < stored; ++i) {
            tally.Add(each, 1);
        }
        return;
    }
    // A stop is checked between entries, so the thread ends after the sample in hand.
    for (std::size_t k = first; k < first + count && !stop.stop_requested(); ++k) {
        const auto start = tally.Now();
        const SampleFingerprint print = read_(plan_[k]);
        tally.Add(tally.Now() - start, 1);
        handOver_.Publish(k, print, *pool_);
    }
}

SampleFingerprint SampleReadAhead::Take(std::size_t k, const std::function<void()>& whileWaiting) {
    // With no pool nothing else writes entries, so Keep stores the result without waking anyone.
    if (!pool_) {
        if (!handOver_.Written(k)) {
            handOver_.Keep(k, read_(plan_[k]));
        }
        return handOver_.Result(k);
    }
    pool_->Grow();
    // The caller helps first where the pool allows. If the helping ends with k still unwritten,
    // for instance because no entries are left to claim while another thread holds k, it then
    // waits.
    if (!handOver_.Written(k) && pool_->CallerMayHelp()) {
        HelpUntil(k, whileWaiting);
    }
    if (!handOver_.Written(k)) {
        handOver_.Await(k, *pool_, whileWaiting);
    }
    return handOver_.Result(k);
}

void SampleReadAhead::HelpUntil(std::size_t k, const std::function<void()>& whileWaiting) {
    auto answerAt = std::chrono::steady_clock::now() + pool_->AnswerEvery();
    do {
        // Stops once no entries are left to claim; the tick runs at most every answerEvery,
        // however long the reads take.
        if (!ReadNext(callerLane_, pool_->CallerTally(), {})) {
            break;
        }
        if (whileWaiting && std::chrono::steady_clock::now() >= answerAt) {
            whileWaiting();
            answerAt = std::chrono::steady_clock::now() + pool_->AnswerEvery();
        }
    } while (!handOver_.Written(k) && pool_->CallerMayHelp());
}

void SampleReadAhead::Finish() {
    if (pool_) {
        pool_->Finish();
    }
}

}  // namespace pairsift
