#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "platform/ReadOnlyFile.h"

namespace pairsift {

enum class ContentMatch : std::uint8_t { Equal, Different, ReadFailed, Stopped };

// Called with the number of bytes of each file compared so far.
using CompareProgress = std::function<void(std::uint64_t)>;

// Compares the first size bytes of two open files in large blocks, stopping at the
// first difference. A file that ends before size counts as different. On
// ReadFailed, error receives the errno and failedB whether b failed (not a). A
// stop requested meanwhile ends it between two blocks (Stopped).
ContentMatch CompareContents(const platform::ReadOnlyFile& a, const platform::ReadOnlyFile& b,
                             std::uint64_t size, const CompareProgress& progress, int& error,
                             bool* failedB = nullptr, const std::stop_token& stop = {});

}  // namespace pairsift
