#pragma once

#include <string>
#include <string_view>

namespace pairsift {

// A name of our own for a file in passing (prefix and 16 random hex digits): no
// other program would choose it, so nothing is ever put over another file's name.
std::string PrivateName(std::string_view prefix);

}  // namespace pairsift
