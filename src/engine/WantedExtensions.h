#pragma once

#include <string_view>

#include "FileCategory.h"
#include "FileListing.h"
#include "KTStringList.h"
#include "SearchRequest.h"

namespace pairsift {

// The wanted-extension list: the switched-on categories in their fixed order,
// then "." + each user word, lower-cased. Duplicates are kept.
KTStringList BuildWantedExtensions(const SearchRequest& request);

bool IsWantedExt(std::string_view extension, const KTStringList& wanted);

// Keeps, in order, the entries of a listing whose extension is wanted; the listing
// itself is left empty.
FileListing SelectWanted(FileListing& listing, const KTStringList& wanted);

}  // namespace pairsift
