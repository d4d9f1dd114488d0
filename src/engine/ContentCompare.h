#pragma once

#include <cstdint>
#include <functional>

#include "platform/ReadOnlyFile.h"

namespace pairsift {

enum class ContentMatch : std::uint8_t { Equal, Different, ReadFailed };

// Called with the number of bytes of each file compared so far.
using CompareProgress = std::function<void(std::uint64_t)>;

// Compares the first size bytes of two open files in large blocks, stopping at the
// first difference. A file that ends before size counts as different. On
// ReadFailed, error receives the errno and failedB whether b failed (not a).
ContentMatch CompareContents(const platform::ReadOnlyFile& a, const platform::ReadOnlyFile& b,
                             std::uint64_t size, const CompareProgress& progress, int& error,
                             bool* failedB = nullptr);

}  // namespace pairsift
