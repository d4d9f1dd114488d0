#include "OwnedRing.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PAIRSIFT_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PAIRSIFT_TSAN 1
#endif
#ifdef PAIRSIFT_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace pairsift::platform {
namespace {

// liburing maps and unmaps its rings with raw system calls, which ThreadSanitizer
// does not see: a ring mapped where a finished thread's ring lay would look to it
// like memory both threads wrote. The unmapping comes before the mapping.
[[maybe_unused]] char ringMappings;

void Mapped() {
#ifdef PAIRSIFT_TSAN
    __tsan_acquire(&ringMappings);
#endif
}

void Unmapping() {
#ifdef PAIRSIFT_TSAN
    __tsan_release(&ringMappings);
#endif
}

}  // namespace

OwnedRing::~OwnedRing() {
    if (live_) {
        Unmapping();
        io_uring_queue_exit(&ring_);
    }
}

bool OwnedRing::SetUp(unsigned entries, unsigned most, std::size_t bufferSize) {
    io_uring_params params{};
    if (io_uring_queue_init_params(entries, &ring_, &params) < 0) {
        return false;
    }
    live_ = true;
    Mapped();
    // Reads chained to an open into a slot need the file looked up when the read
    // runs, not when it is submitted (Linux 5.18).
    if ((params.features & IORING_FEAT_LINKED_FILE) == 0 ||
        io_uring_register_files_sparse(&ring_, most) < 0) {
        return false;
    }
    io_uring_probe* probe = io_uring_get_probe_ring(&ring_);
    if (probe == nullptr) {
        return false;
    }
    bool supported = true;
    for (const int op : {IORING_OP_OPENAT, IORING_OP_OPENAT2, IORING_OP_READ, IORING_OP_CLOSE}) {
        supported = supported && io_uring_opcode_supported(probe, op) != 0;
    }
    io_uring_free_probe(probe);
    if (!supported) {
        return false;
    }
    most_ = most;
    bufferSize_ = bufferSize;
    buffers_.resize(most * bufferSize);
    hows_.resize(most);
    return true;
}

}  // namespace pairsift::platform
