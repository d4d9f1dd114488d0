#pragma once

#include <array>
#include <string_view>

#include "FileListing.h"
#include "KTStringList.h"
#include "SearchRequest.h"

namespace pairsift {

// The four categories a check can switch on, each in its fixed order. Every list
// of them shown to a user (the command line's usage text) is made from these.
inline constexpr std::array kImageExtensions{".jpg", ".bmp",  ".png", ".jpeg", ".gif",
                                             ".tif", ".tiff", ".wmf", ".ai"};
inline constexpr std::array kVideoExtensions{".avi",  ".wmv", ".mp4", ".mkv", ".mpg",
                                             ".mpeg", ".asf", ".flk", ".rm"};
inline constexpr std::array kAudioExtensions{".mp3", ".wma", ".ogg", ".wav", ".flac", ".ape"};
inline constexpr std::array kArchiveExtensions{".zip", ".rar", ".alz", ".cab", ".tar", ".z"};

// The wanted-extension list: the switched-on categories in their fixed order,
// then "." + each user word, lower-cased. Duplicates are kept.
KTStringList BuildWantedExtensions(const SearchRequest& request);

bool IsWantedExt(std::string_view extension, const KTStringList& wanted);

// Keeps, in order, the entries of a listing whose extension is wanted; the listing
// itself is left empty.
FileListing SelectWanted(FileListing& listing, const KTStringList& wanted);

}  // namespace pairsift
