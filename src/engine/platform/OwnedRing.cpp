#include "OwnedRing.h"

#include "RingMappings.h"

namespace pairsift::platform {

OwnedRing::~OwnedRing() {
    if (live_) {
        RingMappings::Unmapping();
        io_uring_queue_exit(&ring_);
    }
}

bool OwnedRing::SetUp(unsigned entries, unsigned most, std::size_t bufferSize) {
    io_uring_params params{};
    if (io_uring_queue_init_params(entries, &ring_, &params) < 0) {
        return false;
    }
    live_ = true;
    RingMappings::Mapped();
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
    buffers_ = std::make_unique_for_overwrite<unsigned char[]>(most * bufferSize);
    hows_.resize(most);
    return true;
}

}  // namespace pairsift::platform
