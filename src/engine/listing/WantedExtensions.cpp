/*
 * Builds the wanted-extension list from a search request and narrows a file listing to the entries
 * that list and the size bounds allow. BuildWantedExtensions makes the list once, and SelectWanted
 * checks each entry's extension against it through IsWantedExt.
 */
#include "listing/WantedExtensions.h"

#include <utility>

#include "text/TextUtils.h"

namespace pairsift {
KTStringList BuildWantedExtensions(const SearchRequest& request) {
    KTStringList wanted;
    for (const FileCategory& category : kFileCategories) {
        // A pointer to member: each category names the request's own switch for it.
        if (request.*category.wanted) {
            for (const char* ext : category.extensions) {
                wanted.Add(ext);
            }
        }
    }
    const std::string user = Trim(request.userExtensions);
    if (!user.empty()) {
        KTStringList words;
        words.AddDelimitedText(user, ' ', '"');
        for (std::size_t i = 0; i < words.Count(); ++i) {
            // Each user word gets a leading dot and is lower-cased, so JPG becomes .jpg.
            std::string extension(1, '.');
            extension += LowerCase(words.Text(i));
            wanted.Add(std::move(extension));
        }
    }
    return wanted;
}

bool IsWantedExt(std::string_view extension, const KTStringList& wanted) {
    // Only the argument is lower-cased, so a list entry matches only if it is stored in lower
    // case, as user words are.
    const std::string lower = LowerCase(extension);
    for (std::size_t i = 0; i < wanted.Count(); ++i) {
        if (wanted.Text(i) == lower) {
            return true;
        }
    }
    return false;
}

FileListing SelectWanted(FileListing& listing, const KTStringList& wanted, std::uint64_t minSize,
                         std::uint64_t maxSize) {
    // Filtered in place: a listing of a million files is never held twice, and
    // what the pairing keeps is only the wanted part.
    FileListing selection = std::move(listing);
    // Both bounds are inclusive; the defaults of 0 and the largest value keep every size.
    selection.KeepIf([&](std::size_t i) {
        const std::uint64_t size = selection.Size(i);
        return size >= minSize && size <= maxSize &&
               IsWantedExt(ExtensionOf(selection.Name(i)), wanted);
    });
    // Resets the moved-from listing, so the caller is left with a defined, empty one.
    listing = FileListing();
    return selection;
}

}  // namespace pairsift
