// A file read from start to end, asked of the system in large windows one ahead of
// the reading, so that two files read in turn from a disk cost a seek per window
// rather than per block.
#pragma once

#include <cstdint>

#include "platform/ReadOnlyFile.h"

namespace pairsift {

class ReadAheadWindows {
  public:
    // window 0: nothing is asked for.
    ReadAheadWindows(const platform::ReadOnlyFile& file, std::uint64_t size, std::uint64_t window)
        : file_(file), size_(size), window_(window) {}

    // Called before each read at offset: asks for the next window once the reading
    // comes within one window of the end of those asked for (the first two at once).
    void Before(std::uint64_t offset) {
        if (window_ != 0 && offset + window_ > advised_ && advised_ < size_) {
            const std::uint64_t length = advised_ == 0 ? 2 * window_ : window_;
            file_.AdviseWillNeed(advised_, length);
            advised_ += length;
        }
    }

  private:
    const platform::ReadOnlyFile& file_;
    const std::uint64_t size_;
    const std::uint64_t window_;
    std::uint64_t advised_ = 0;  // where the windows asked for so far end
};

}  // namespace pairsift
