#pragma once

#include <cstdint>

namespace pairsift {

// A listed file whose sample a read-ahead reads: an entry of the base or the
// target listing (see SampleSide), in four bytes, since a plan holds one a file.
class SampleRequest {
  public:
    enum Side : std::uint32_t { kBase = 0, kTarget = 1 };
    // The most entries a listing may have for its files to be asked for.
    static constexpr std::uint32_t kMostEntries = (std::uint32_t{1} << 31) - 1;

    SampleRequest(Side side, std::uint32_t entry) : code_((entry << 1) | side) {}

    Side Of() const { return static_cast<Side>(code_ & 1); }
    std::uint32_t Entry() const { return code_ >> 1; }

  private:
    std::uint32_t code_;
};

}  // namespace pairsift
