#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pairsift {

// The classes a bracket expression may name ("[:alpha:]"): the C library's, as
// C.UTF-8 has them whatever locale the process runs in (plain C, so ASCII alone,
// where the system lacks it), and the shell's own [:ascii:] and [:word:].
// The index of a class's name; none for a name no class has.
std::optional<std::size_t> FindCharacterClass(std::string_view name);

// Whether the character (or byte, without chars) is of the class of that index.
bool InCharacterClass(char32_t value, std::size_t index, bool chars);

}  // namespace pairsift
