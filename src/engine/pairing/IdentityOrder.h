#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "core/FileListing.h"

namespace pairsift {

// The entries of a listing ordered by identity, then by index: the names of one
// file come together, in listing order.
class IdentityOrder {
  public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    explicit IdentityOrder(const FileListing& list);

    const std::vector<std::uint32_t>& Indexes() const { return order_; }
    // Of the entries that name the file, the first in this order of that size;
    // kNone where none has it.
    std::uint32_t FirstOfSize(const FileIdentity& identity, std::uint64_t size) const;

  private:
    const FileListing& list_;
    std::vector<std::uint32_t> order_;
};

}  // namespace pairsift
