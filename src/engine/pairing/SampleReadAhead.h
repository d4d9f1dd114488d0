#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/IoPool.h"
#include "core/ReaderThresholds.h"
#include "pairing/SampleFingerprint.h"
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
    struct Request {
        const std::string* path;
        std::uint64_t size;
        std::uint32_t rootLength = 0;  // of the named folder, to reach a deep path from
        bool followLinks = false;      // as the walk did below that folder
        int rootFolder = -1;           // the named folder open, or -1: reached by path
    };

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
        // Reads one sample; Read unless a test puts another in, which the
        // threads then call for each entry of a batch, with no ring.
        std::function<SampleFingerprint(const Request&)> read;
    };

    SampleReadAhead(std::vector<Request> plan, Options options);
    SampleReadAhead(const SampleReadAhead&) = delete;
    SampleReadAhead& operator=(const SampleReadAhead&) = delete;

    // The fingerprint of plan entry k. While it is still being read, whileWaiting
    // is called every few milliseconds on the caller's thread. A read that threw
    // on an I/O thread throws here.
    SampleFingerprint Take(std::size_t k, const std::function<void()>& whileWaiting);

    // A fingerprint already taken.
    const SampleFingerprint& Taken(std::size_t k) const { return results_[k]; }

    // Ends the reading ahead; throws what a read threw that no Take has.
    void Finish();

    static SampleFingerprint Read(const Request& request);

  private:
    // What one thread reads with.
    struct Lane {
        bool tried = false;  // to make a ring
        std::optional<platform::SampleRing> ring;
        std::vector<platform::SampleRing::Job> jobs;
        std::vector<std::size_t> entries;  // the plan entry of each job
    };

    // The lane's ring, none where the system has none or reads are a test's.
    platform::SampleRing* RingOf(Lane& lane) const;
    void Work(const std::stop_token& stop, ReaderCount::Tally& tally);
    // Takes the next unclaimed entries, as many as the judged reads allow, and
    // reads them; false when none are left.
    bool ReadNext(Lane& lane, ReaderCount::Tally& tally, const std::stop_token& stop);
    // Reads plan entries [first, first + count), tells tally what each took, and
    // publishes each result, waking the caller if it waits for it.
    void ReadEntries(std::size_t first, std::size_t count, Lane& lane, ReaderCount::Tally& tally,
                     const std::stop_token& stop);
    // Reads the entries through the lane's ring; an entry the ring could not read
    // whole is read again alone, which tells what went wrong, unless stop is
    // requested first: then it is left unread.
    void ReadThroughRing(std::size_t first, std::size_t count, Lane& lane,
                         const std::stop_token& stop);
    void Publish(std::size_t k);

    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

    std::vector<Request> plan_;
    std::vector<SampleFingerprint> results_;
    bool ownReads_;  // read_ is Read: the threads may use a ring (set before read_ takes it)
    std::function<SampleFingerprint(const Request&)> read_;
    std::size_t batch_;
    Lane callerLane_;  // the caller's thread alone
    // Set once a result is written, read before it is: no lock is taken unless
    // the caller has to wait (see Publish for why no wake-up is missed).
    std::unique_ptr<std::atomic<bool>[]> written_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> awaited_{kNobody};
    std::unique_ptr<IoPool> pool_;  // last: its readers stop before the rest goes
};

}  // namespace pairsift
