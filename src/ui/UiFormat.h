#pragma once

#include <QString>

#include <cstdint>
#include <string>

// A count of bytes as the window shows it: digits grouped with the user's
// thousands separator ("#,###,###,##0").
QString GroupedNumber(std::uint64_t value);

// A path as the window shows it: the system's bytes decoded.
QString PathText(const std::string& bytes);
