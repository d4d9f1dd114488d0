#pragma once

#include <fcntl.h>
#include <liburing.h>
#include <linux/openat2.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace pairsift::platform {

// The system's ring of a SampleRing and all that the system reads or writes while
// its requests run: the descriptor slots, and for each slot a buffer and the
// open_how of its open. Set up only where the ring can open into its own slots and
// chain reads to those opens. It never moves once set up, and the reads land in
// memory it owns, so that a ring the system would not give back can be left to it
// whole, buffers and all.
class OwnedRing {
  public:
    OwnedRing() = default;
    OwnedRing(const OwnedRing&) = delete;
    OwnedRing& operator=(const OwnedRing&) = delete;
    ~OwnedRing();

    // Sets up a ring of entries requests with most slots of bufferSize bytes each;
    // false where the system lacks what the chains need (before Linux 5.18, or a
    // sandbox that forbids it).
    bool SetUp(unsigned entries, unsigned most, std::size_t bufferSize);

    io_uring& Ring() { return ring_; }
    unsigned Most() const { return most_; }
    std::size_t BufferSize() const { return bufferSize_; }
    unsigned char* Buffer(std::size_t slot) { return buffers_.get() + slot * bufferSize_; }
    const unsigned char* Buffer(std::size_t slot) const {
        return buffers_.get() + slot * bufferSize_;
    }
    // The system reads it when the slot's open runs, not when it is queued.
    open_how& HowOf(std::size_t slot) { return hows_[slot]; }

    bool refused = false;    // the system refused a batch: no more are run
    bool abandoned = false;  // requests may still be in flight

  private:
    io_uring ring_{};
    bool live_ = false;  // ring_ was set up
    unsigned most_ = 0;
    std::size_t bufferSize_ = 0;
    // Left unset: a page the system never reads into costs no memory, and most
    // samples of small files fill a slot's first page only.
    std::unique_ptr<unsigned char[]> buffers_;
    std::vector<open_how> hows_;
};

}  // namespace pairsift::platform
