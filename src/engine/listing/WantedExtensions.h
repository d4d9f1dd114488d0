#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "core/FileCategory.h"
#include "core/FileListing.h"
#include "core/KTStringList.h"
#include "core/SearchRequest.h"

namespace pairsift {

// The wanted-extension list: the switched-on categories in their fixed order,
// then "." + each user word, lower-cased. Duplicates are kept.
KTStringList BuildWantedExtensions(const SearchRequest& request);

bool IsWantedExt(std::string_view extension, const KTStringList& wanted);

// Keeps, in order, the entries of a listing whose extension is wanted and whose
// size lies within the request's bounds; the listing itself is left empty.
FileListing SelectWanted(FileListing& listing, const KTStringList& wanted,
                         std::uint64_t minSize = 0,
                         std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max());

}  // namespace pairsift
