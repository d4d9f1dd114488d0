#pragma once

#include <string_view>

#include "KTStringList.h"
#include "SearchRequest.h"

namespace pairsift {

// The wanted-extension list: the switched-on categories in their fixed order,
// then "." + each user word, lower-cased. Duplicates are kept.
KTStringList BuildWantedExtensions(const SearchRequest& request);

bool IsWantedExt(std::string_view extension, const KTStringList& wanted);

// Moves the entries of a listing whose extension is wanted into a new list.
KTStringList SelectWanted(KTStringList& listing, const KTStringList& wanted);

}  // namespace pairsift
