/*
 * Blocks the caller until entry k is written: names k as awaited, then waits in the pool until its
 * status changes.
 */
#include "pairing/SampleHandOver.h"

namespace pairsift {

void SampleHandOver::Await(std::size_t k, IoPool& pool, const std::function<void()>& whileWaiting) {
    awaited_.store(k, std::memory_order_seq_cst);
    pool.Await(
        [this, k] { return entries_[k].status.load(std::memory_order_seq_cst) != kUnwritten; },
        whileWaiting);
    awaited_.store(kNobody, std::memory_order_relaxed);
}

}  // namespace pairsift
