#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "core/IoPool.h"
#include "core/ReaderThresholds.h"
#include "pairing/SampleFingerprint.h"
#include "pairing/SampleHandOver.h"
#include "pairing/SampleRequest.h"
#include "pairing/SampleRingLane.h"
#include "pairing/SampleSchedule.h"
#include "pairing/SampleSide.h"
#include "platform/SampleRing.h"

namespace pairsift {

// Reads the samples a pairing will ask for, in the order it will ask for them,
// with several reads in flight on a few I/O threads. The threads only open, read,
// fingerprint and close files; they never touch the view. With one thread or
// fewer nothing runs ahead: each sample is read on the caller's thread when it
// is asked for. Once reads are judged to come from the cache, each thread takes
// a batch of entries at a time and, where the system has a ring, reads the whole
// batch in one request to it.
class SampleReadAhead {
  public:
    using Request = SampleRequest;

    struct Options {
        // The most readers; fewer run while reads come from the cache.
        unsigned ioThreads = 1;
        // Once requested, the readers end after the sample in hand and Take throws
        // CheckStopped.
        std::stop_token stop;
        // How often Take lets the caller answer while it waits.
        std::chrono::nanoseconds answerEvery = kAnswerEvery;
        // The entries a thread takes at a time while reads come from the cache.
        std::size_t batch = kReadBatch;
        // Reads one sample; Read unless a test or a benchmark puts another in,
        // which the threads then call for each entry of a batch, with no ring.
        std::function<SampleFingerprint(const Request&)> read;
    };

    // The plan's requests name files of sides.
    SampleReadAhead(std::vector<Request> plan, const SampleSides& sides, Options options);
    SampleReadAhead(const SampleReadAhead&) = delete;
    SampleReadAhead& operator=(const SampleReadAhead&) = delete;

    // The fingerprint of plan entry k. While it is still being read, whileWaiting
    // is called every few milliseconds on the caller's thread. A read that threw
    // on an I/O thread throws here.
    SampleFingerprint Take(std::size_t k, const std::function<void()>& whileWaiting);

    // A fingerprint already taken.
    SampleFingerprint Taken(std::size_t k) const { return handOver_.Result(k); }

    // Ends the reading ahead; throws what a read threw that no Take has.
    void Finish();

    static SampleFingerprint Read(const SampleSides& sides, const Request& request);

  private:
    // The lane's ring, none where the system has none or reads are a test's.
    platform::SampleRing* RingOf(SampleRingLane& lane) const;
    void Work(const std::stop_token& stop, ReaderCount::Tally& tally);
    // Takes the next unclaimed entries, as many as the judged reads allow, and
    // reads them; false when none are left.
    bool ReadNext(SampleRingLane& lane, ReaderCount::Tally& tally, const std::stop_token& stop);
    // Reads plan entries [first, first + count), tells tally what each took, and
    // publishes each result, waking the caller if it waits for it.
    void ReadEntries(std::size_t first, std::size_t count, SampleRingLane& lane,
                     ReaderCount::Tally& tally, const std::stop_token& stop);
    // While the reads come from the cache, a wait for entry k is shorter than a
    // sleep and a wake-up: the caller reads the next unclaimed entries itself until
    // k is in, still answering every answerEvery.
    void HelpUntil(std::size_t k, const std::function<void()>& whileWaiting);

    std::vector<Request> plan_;
    SampleSides sides_;
    bool ownReads_;  // read_ is Read: the threads may use a ring (set before read_ takes it)
    std::function<SampleFingerprint(const Request&)> read_;
    SampleSchedule schedule_;
    SampleHandOver handOver_;
    SampleRingLane callerLane_;     // the caller's thread alone
    std::unique_ptr<IoPool> pool_;  // last: its readers stop before the rest goes
};

}  // namespace pairsift
