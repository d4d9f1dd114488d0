#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "IoPool.h"
#include "ReaderThresholds.h"
#include "SampleFingerprint.h"

namespace pairsift {

// Reads the samples a pairing will ask for, in the order it will ask for them,
// with several reads in flight on a few I/O threads. The threads only open, read,
// fingerprint and close files; they never touch the view. With one thread or
// fewer nothing runs ahead: each sample is read on the caller's thread when it
// is asked for.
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
        // Reads one sample; Read unless a test puts another in.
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
    void Work(const std::stop_token& stop, ReaderCount::Tally& tally);
    // Reads plan entry k, tells tally what it took, and publishes the result,
    // waking the caller if it waits for k.
    void ReadEntry(std::size_t k, ReaderCount::Tally& tally);

    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

    std::vector<Request> plan_;
    std::vector<SampleFingerprint> results_;
    std::function<SampleFingerprint(const Request&)> read_;
    // Set once a result is written, read before it is: no lock is taken unless
    // the caller has to wait (see ReadEntry for why no wake-up is missed).
    std::unique_ptr<std::atomic<bool>[]> written_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> awaited_{kNobody};
    std::unique_ptr<IoPool> pool_;  // last: its readers stop before the rest goes
};

}  // namespace pairsift
