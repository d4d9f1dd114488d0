/*
 * Reads a claimed run of plan entries through a ring made on first use. Ring makes the ring and
 * sizes the job, entry and path vectors once. Read then has Queue turn each entry into a job, with
 * its open route and one or two sample reads, runs every queued job in one go, and stores a
 * fingerprint for each job the ring finished. Entries with no one-step route, and jobs the ring
 * left unfinished, go through readOne instead. Ring must come before Read, which uses ring_ and
 * the vectors sized there.
 */
#include "pairing/SampleRingLane.h"

#include "pairing/SampleReader.h"

namespace pairsift {

// Done once: a failed Create is not tried again, so the lane keeps answering nullptr. The vectors
// get batch slots, so a Read may queue at most batch entries.
platform::SampleRing* SampleRingLane::Ring(std::size_t batch) {
    if (!tried_) {
        tried_ = true;
        ring_ = platform::SampleRing::Create(static_cast<unsigned>(batch), kSampleBufferSize);
        jobs_.resize(batch);
        entries_.resize(batch);
        paths_.resize(batch);
    }
    return ring_ ? &*ring_ : nullptr;
}

std::size_t SampleRingLane::Queue(std::span<const SampleRequest> plan, std::size_t first,
                                  std::size_t count, const SampleSides& sides, const Store& store,
                                  const ReadOne& readOne) {
    std::size_t queued = 0;
    for (std::size_t k = first; k < first + count; ++k) {
        const SampleRequest request = plan[k];
        const SampleSide& side = sides[request.Of()];
        // Each job gets its own string, which must outlive Run because job.path points into it.
        std::string& path = paths_[queued];
        side.listing->PathInto(request.Entry(), path);
        const auto route =
            RouteOf(SampleSource{path, side.rootLength, side.followLinks, side.rootFolder});
        if (!route) {
            // The entry is stored at once and takes no slot, so the next entry reuses this one.
            store(k, readOne(request));  // taken folder by folder
            continue;
        }
        entries_[queued] = k;
        platform::SampleRing::Job& job = jobs_[queued++];
        job.folder = route->folder;
        job.path = route->path;
        job.followLinks = route->followLinks;
        // For a 10000-byte listed size the header's rule gives a head of 4096 bytes from offset 0
        // and a tail of 4096 bytes from offset 5904, placed at buffer offset 4096. The flag marks
        // the last read.
        const SamplePieces pieces = SamplePieces::For(side.listing->Size(request.Entry()));
        job.readCount = pieces.count;
        for (std::size_t r = 0; r < pieces.count; ++r) {
            job.reads[r] = {pieces.pieces[r].at, pieces.pieces[r].length, pieces.pieces[r].offset,
                            r + 1 == pieces.count};
        }
    }
    return queued;
}

void SampleRingLane::Read(std::span<const SampleRequest> plan, std::size_t first, std::size_t count,
                          const SampleSides& sides, const Store& store, const ReadOne& readOne,
                          const std::stop_token& stop) {
    const std::size_t queued = Queue(plan, first, count, sides, store, readOne);
    const std::size_t done = ring_->Run(std::span(jobs_.data(), queued));
    for (std::size_t i = 0; i < queued; ++i) {
        const std::size_t k = entries_[i];
        const SampleRequest request = plan[k];
        if (jobs_[i].done) {
            store(k, SampleFingerprint::Of(ring_->Buffer(i),
                                           sides[request.Of()].listing->Size(request.Entry())));
        } else if (!stop.stop_requested()) {
            store(k, readOne(request));
        }
    }
    // On a file system whose reads the ring cannot do without waiting (it refuses
    // them at once, as it does pages not in the cache), every file would be read
    // twice: this lane reads a file at a time from here on.
    if (queued > 0 && done == 0) {
        // With ring_ gone, Ringless turns true, so this lane is given one entry at a time.
        ring_.reset();
    }
}

}  // namespace pairsift
