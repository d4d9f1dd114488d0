/*
 * Writes one job's chain of submission entries: an open into the job's fixed-file slot, its reads,
 * and an optional one-byte look past the end. All of these address that slot through
 * IOSQE_FIXED_FILE, and a close of the slot ends the chain. Every entry carries Tag(slot, step),
 * which RingHarvest and RingBatch decode back into job and step.
 */
#include "RingChain.h"

namespace pairsift::platform {

bool RingChain::Has(const SampleRing::Job& job, Step step) {
    switch (step) {
        case kOpen:
        case kClose:
            return true;
        case kFirstRead:
            return job.readCount >= 1;
        case kSecondRead:
            return job.readCount >= 2;
        case kPastEnd:
            return LooksPastEnd(job);
    }
    return false;
}

void RingChain::QueueOpen(OwnedRing& ring, const SampleRing::Job& job, unsigned slot) {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring.Ring());
    if (job.followLinks) {
        io_uring_prep_openat_direct(sqe, job.folder, job.path, kSlotFlags, 0, slot);
    } else {
        // The open_how lives in the ring, one per slot, rather than on the stack, because the
        // kernel reads it when the entry is submitted, after this function has returned. It is
        // reset first so no field from an earlier job remains.
        open_how& how = ring.HowOf(slot);
        how = open_how{};
        how.flags = static_cast<std::uint64_t>(kSlotFlags);
        how.resolve = RESOLVE_NO_SYMLINKS;
        io_uring_prep_openat2_direct(sqe, job.folder, job.path, &how, slot);
    }
    sqe->flags |= IOSQE_IO_HARDLINK;
    io_uring_sqe_set_data64(sqe, Tag(slot, kOpen));
}

std::size_t RingChain::Queue(OwnedRing& ring, const SampleRing::Job& job, unsigned slot) {
    QueueOpen(ring, job, slot);
    io_uring& uring = ring.Ring();
    unsigned char* buffer = ring.Buffer(slot);
    for (std::size_t r = 0; r < job.readCount; ++r) {
        const SampleRing::Read& read = job.reads[r];
        io_uring_sqe* sqe = io_uring_get_sqe(&uring);
        io_uring_prep_read(sqe, static_cast<int>(slot), buffer + read.at,
                           static_cast<unsigned>(read.length), read.offset);
        sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
        io_uring_sqe_set_data64(sqe, Tag(slot, r == 0 ? kFirstRead : kSecondRead));
    }
    const bool pastEnd = LooksPastEnd(job);
    if (pastEnd) {
        // A read of its own: a device may give a page at a time, so a byte asked
        // for beside the last piece could go unseen.
        const SampleRing::Read& last = job.reads[job.readCount - 1];
        io_uring_sqe* sqe = io_uring_get_sqe(&uring);
        // Example: a last read of 4096 bytes at offset 8192 puts this byte at file offset 12288,
        // into the buffer's final byte.
        io_uring_prep_read(sqe, static_cast<int>(slot), buffer + ring.BufferSize() - 1, 1,
                           last.offset + last.length);
        sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
        io_uring_sqe_set_data64(sqe, Tag(slot, kPastEnd));
    }
    io_uring_sqe* sqe = io_uring_get_sqe(&uring);
    io_uring_prep_close_direct(sqe, slot);
    io_uring_sqe_set_data64(sqe, Tag(slot, kClose));
    // Example: two reads and a look past the end give 5 steps, which is kStepsPerJob; one read
    // alone gives 3.
    return 2 + job.readCount + (pastEnd ? 1 : 0);
}

}  // namespace pairsift::platform
