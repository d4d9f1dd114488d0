#pragma once

#include <QString>

#include <cstdint>

// A count of bytes as the window shows it: digits grouped with the user's
// thousands separator ("#,###,###,##0").
QString GroupedNumber(std::uint64_t value);
