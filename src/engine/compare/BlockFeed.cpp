/*
 * Reads one file on its own thread into a ring of kSlots blocks. The reader fills slots in Run,
 * and the taker reads them with Next and frees them with Release. The produced_ and consumed_
 * counters, guarded by mutex_, tell how full the ring is. The ready_ and space_ condition
 * variables wake each side.
 */
#include "compare/BlockFeed.h"

#include <algorithm>

#include "compare/ReadAheadWindows.h"

namespace pairsift {

// Members start in declaration order, with thread_ declared last, so Run sees the ring and the
// counters already built.
BlockFeed::BlockFeed(const platform::ReadOnlyFile& file, std::uint64_t size, std::size_t block,
                     std::uint64_t window)
    : file_(file),
      size_(size),
      block_(block),
      window_(window),
      ring_(kSlots * block),
      thread_([this] { Run(); }) {}

// Setting quit_ under the lock means a reader waiting on space_ cannot miss it. The jthread
// destructor then joins.
BlockFeed::~BlockFeed() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    space_.notify_one();
}  // thread_ joins

void BlockFeed::Run() {
    std::uint64_t offset = 0;
    ReadAheadWindows windows(file_, size_, window_);
    for (std::uint64_t k = 0; offset < size_; ++k) {
        {
            std::unique_lock lock(mutex_);
            // At most kSlots blocks are read and not yet released. Block k=5 waits until consumed_
            // is at least 2, because 5 - 2 = 3 < 4.
            space_.wait(lock, [&] { return quit_ || k - consumed_ < kSlots; });
            if (quit_) {
                return;
            }
        }
        windows.Before(offset);
        const std::size_t slot = k % kSlots;
        // A 300 KiB file in 128 KiB blocks gives a third read of 44 KiB.
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block_, size_ - offset));
        const auto read = file_.ReadAt(ring_.data() + slot * block_, want, offset);
        const std::ptrdiff_t got = read ? static_cast<std::ptrdiff_t>(*read) : -1;
        const int error = read.error();
        {
            const std::lock_guard lock(mutex_);
            got_[slot] = got;
            errors_[slot] = error;
            ++produced_;
        }
        ready_.notify_one();
        // A failed or short read ends the reader, so no later block is ever produced.
        if (got != static_cast<std::ptrdiff_t>(want)) {
            return;  // the taker stops at this block
        }
        offset += want;
    }
}

BlockFeed::Block BlockFeed::Next() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return produced_ > consumed_; });
    // consumed_ % kSlots is the slot of the oldest block not yet released.
    const std::size_t slot = consumed_ % kSlots;
    return Block{ring_.data() + slot * block_, got_[slot], errors_[slot]};
}

void BlockFeed::Release() {
    {
        const std::lock_guard lock(mutex_);
        ++consumed_;
    }
    space_.notify_one();
}

}  // namespace pairsift
