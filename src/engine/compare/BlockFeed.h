// One file read block after block, on a thread of its own, a few blocks ahead of
// whoever takes them: so that a compare reads its two files at once.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ReadOnlyFile.h"

namespace pairsift {

class BlockFeed {
  public:
    // One block as read: got bytes at data, or got < 0 with the read's errno.
    struct Block {
        const unsigned char* data = nullptr;
        std::ptrdiff_t got = 0;
        int error = 0;
    };

    // Starts reading the first size bytes of file in blocks of block bytes, asking
    // the system for windows of window bytes one ahead (0: none, when the file is
    // no larger). The file must outlive the feed.
    BlockFeed(const platform::ReadOnlyFile& file, std::uint64_t size, std::size_t block,
              std::uint64_t window);
    BlockFeed(const BlockFeed&) = delete;
    BlockFeed& operator=(const BlockFeed&) = delete;
    // Ends the reading at its next block and waits for it.
    ~BlockFeed();

    // Waits for the next block in file order; valid until Release. After a block
    // that failed or came short, no other block follows.
    Block Next();
    // Gives the block from Next back for reading into.
    void Release();

  private:
    static constexpr std::size_t kSlots = 4;

    void Run();

    const platform::ReadOnlyFile& file_;
    const std::uint64_t size_;
    const std::size_t block_;
    const std::uint64_t window_;
    std::vector<unsigned char> ring_;
    std::array<std::ptrdiff_t, kSlots> got_{};
    std::array<int, kSlots> errors_{};
    std::mutex mutex_;
    std::condition_variable ready_;  // a block was read
    std::condition_variable space_;  // a slot was given back, or the feed ends
    std::uint64_t produced_ = 0;
    std::uint64_t consumed_ = 0;
    bool quit_ = false;
    std::jthread thread_;  // last: started once everything above is in place
};

}  // namespace pairsift
