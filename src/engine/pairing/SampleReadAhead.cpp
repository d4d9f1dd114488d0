#include "pairing/SampleReadAhead.h"

#include <xxhash.h>

#include <algorithm>
#include <chrono>

#include "pairing/SampleReader.h"

namespace pairsift {

SampleReadAhead::SampleReadAhead(std::vector<Request> plan, Options options)
    : plan_(std::move(plan)),
      results_(plan_.size()),
      ownReads_(!options.read),
      read_(options.read ? std::move(options.read) : Read),
      batch_(std::max<std::size_t>(options.batch, 1)),
      written_(std::make_unique<std::atomic<bool>[]>(plan_.size())) {
    if (options.ioThreads > 1 && !plan_.empty()) {
        const auto most =
            static_cast<unsigned>(std::min<std::size_t>(options.ioThreads, plan_.size()));
        pool_ = std::make_unique<IoPool>(most, kSlowSample, options.stop, options.answerEvery);
        pool_->Start(
            [this](const std::stop_token& stop, ReaderCount::Tally& tally) { Work(stop, tally); });
    }
}

namespace {

SampleFingerprint Fingerprint(const unsigned char* sample, std::uint64_t size) {
    // A file below 8193 bytes lies in the buffer as it is; a larger one fills it
    // with its head and tail. Either way the sample is its first bytes.
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(size, kSampleSize));
    const XXH128_hash_t hash = XXH3_128bits(sample, length);
    SampleFingerprint print;
    print.state = SampleFingerprint::State::Ready;
    print.low = hash.low64;
    print.high = hash.high64;
    return print;
}

}  // namespace

SampleFingerprint SampleReadAhead::Read(const Request& request) {
    // Not cleared: the hash covers only the bytes a successful read wrote.
    SampleBuffer buffer;
    const SampleSource source{*request.path, request.rootLength, request.followLinks,
                              request.rootFolder};
    int error = 0;
    if (!ReadSample(buffer, source, request.size, &error)) {
        SampleFingerprint print;
        print.state = SampleFingerprint::State::Unreadable;
        print.error = error;
        return print;
    }
    return Fingerprint(buffer.data(), request.size);
}

platform::SampleRing* SampleReadAhead::RingOf(Lane& lane) const {
    // Made at the first batch, so that readers of a slow device, which take one
    // entry at a time, hold no ring (nor its descriptor).
    if (!lane.tried && ownReads_) {
        lane.tried = true;
        lane.ring = platform::SampleRing::Create(static_cast<unsigned>(batch_), kSampleBufferSize);
        lane.jobs.resize(batch_);
        lane.entries.resize(batch_);
    }
    return lane.ring ? &*lane.ring : nullptr;
}

void SampleReadAhead::Work(const std::stop_token& stop, ReaderCount::Tally& tally) {
    Lane lane;
    while (!stop.stop_requested() && ReadNext(lane, tally, stop)) {
    }
}

bool SampleReadAhead::ReadNext(Lane& lane, ReaderCount::Tally& tally, const std::stop_token& stop) {
    // One at a time until reads are judged cached: a batch read from a slow device
    // would hold the entries after the first back from the other readers. One at
    // a time too once this lane found it has no ring to read a batch with.
    const bool ringless = ownReads_ && lane.tried && !lane.ring;
    const std::size_t want = pool_->FromCache() && !ringless ? batch_ : 1;
    const std::size_t k = next_.fetch_add(want, std::memory_order_relaxed);
    if (k >= plan_.size()) {
        return false;
    }
    ReadEntries(k, std::min(want, plan_.size() - k), lane, tally, stop);
    return true;
}

void SampleReadAhead::ReadEntries(std::size_t first, std::size_t count, Lane& lane,
                                  ReaderCount::Tally& tally, const std::stop_token& stop) {
    if (count > 1 && RingOf(lane) != nullptr) {
        const auto start = std::chrono::steady_clock::now();
        ReadThroughRing(first, count, lane, stop);
        const auto each = (std::chrono::steady_clock::now() - start) / count;
        for (std::size_t k = first; k < first + count; ++k) {
            if (results_[k].state != SampleFingerprint::State::Pending) {
                tally.Add(each, 1);
                Publish(k);
            }
        }
        return;
    }
    for (std::size_t k = first; k < first + count && !stop.stop_requested(); ++k) {
        const auto start = std::chrono::steady_clock::now();
        results_[k] = read_(plan_[k]);
        tally.Add(std::chrono::steady_clock::now() - start, 1);
        Publish(k);
    }
}

void SampleReadAhead::ReadThroughRing(std::size_t first, std::size_t count, Lane& lane,
                                      const std::stop_token& stop) {
    std::size_t queued = 0;
    for (std::size_t k = first; k < first + count; ++k) {
        const Request& request = plan_[k];
        const auto route = RouteOf(SampleSource{*request.path, request.rootLength,
                                                request.followLinks, request.rootFolder});
        if (!route) {
            results_[k] = read_(request);  // taken folder by folder
            continue;
        }
        lane.entries[queued] = k;
        platform::SampleRing::Job& job = lane.jobs[queued++];
        job.folder = route->folder;
        job.path = route->path;
        job.followLinks = route->followLinks;
        const SamplePieces pieces = SamplePieces::For(request.size);
        job.readCount = pieces.count;
        for (std::size_t r = 0; r < pieces.count; ++r) {
            job.reads[r] = {pieces.pieces[r].at, pieces.pieces[r].length, pieces.pieces[r].offset,
                            r + 1 == pieces.count};
        }
    }
    const std::size_t done = lane.ring->Run(std::span(lane.jobs.data(), queued));
    for (std::size_t i = 0; i < queued; ++i) {
        const std::size_t k = lane.entries[i];
        if (lane.jobs[i].done) {
            results_[k] = Fingerprint(lane.ring->Buffer(i), plan_[k].size);
        } else if (!stop.stop_requested()) {
            results_[k] = read_(plan_[k]);
        }
    }
    // On a file system whose reads the ring cannot do without waiting (it refuses
    // them at once, as it does pages not in the cache), every file would be read
    // twice: this lane reads a file at a time from here on.
    if (queued > 0 && done == 0) {
        lane.ring.reset();
    }
}

// The hand-over needs no lock per sample. The reader stores written_[k] and then
// loads awaited_; the caller stores awaited_ and then, under the pool's lock, loads
// written_[k]. All four are seq_cst, so they fall in one total order that keeps
// each thread's own order. If the reader's load does not see k, the caller's store
// comes after it in that order, so the caller's load comes after the reader's store
// and sees true: it never waits. If the reader sees k, it takes the lock to wake
// the caller, which holds that lock from its load until its wait begins: either it
// is already waiting and is woken, or it takes the lock after the reader and sees
// the store through the lock. Either way no wake-up is lost.
void SampleReadAhead::Publish(std::size_t k) {
    written_[k].store(true, std::memory_order_seq_cst);
    if (awaited_.load(std::memory_order_seq_cst) == k) {
        pool_->WakeCaller();
    }
}

SampleFingerprint SampleReadAhead::Take(std::size_t k, const std::function<void()>& whileWaiting) {
    if (!pool_) {
        if (results_[k].state == SampleFingerprint::State::Pending) {
            results_[k] = read_(plan_[k]);
        }
        return results_[k];
    }
    pool_->Grow();
    // While the reads come from the cache, a wait for entry k is shorter than a
    // sleep and a wake-up: the caller reads the next unclaimed entries itself until
    // k is in, still answering every answerEvery.
    if (!written_[k].load(std::memory_order_acquire) && pool_->CallerMayHelp()) {
        auto answerAt = std::chrono::steady_clock::now() + pool_->AnswerEvery();
        do {
            if (!ReadNext(callerLane_, pool_->CallerTally(), {})) {
                break;
            }
            if (whileWaiting && std::chrono::steady_clock::now() >= answerAt) {
                whileWaiting();
                answerAt = std::chrono::steady_clock::now() + pool_->AnswerEvery();
            }
        } while (!written_[k].load(std::memory_order_acquire) && pool_->CallerMayHelp());
    }
    if (!written_[k].load(std::memory_order_acquire)) {
        awaited_.store(k, std::memory_order_seq_cst);
        pool_->Await([this, k] { return written_[k].load(std::memory_order_seq_cst); },
                     whileWaiting);
        awaited_.store(kNobody, std::memory_order_relaxed);
    }
    return results_[k];
}

void SampleReadAhead::Finish() {
    if (pool_) {
        pool_->Finish();
    }
}

}  // namespace pairsift
