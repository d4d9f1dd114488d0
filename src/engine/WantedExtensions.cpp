/*
 * Builds the list of wanted extensions from a search request and tests file names against it.
 * BuildWantedExtensions takes the fixed list of each switched-on category, then the user's own
 * words, and IsWantedExt and SelectWanted match an extension against that list by exact text after
 * lower-casing it.
 */
#include "WantedExtensions.h"

#include <array>
#include <initializer_list>

#include "TextUtils.h"

namespace pairsift {
namespace {

constexpr std::array kImage{".jpg", ".bmp",  ".png", ".jpeg", ".gif",
                            ".tif", ".tiff", ".wmf", ".ai"};
constexpr std::array kVideo{".avi", ".wmv", ".mp4", ".mkv", ".mpg", ".mpeg", ".asf", ".flk", ".rm"};
constexpr std::array kAudio{".mp3", ".wma", ".ogg", ".wav", ".flac", ".ape"};
constexpr std::array kArchive{".zip", ".rar", ".alz", ".cab", ".tar", ".z"};

}  // namespace

KTStringList BuildWantedExtensions(const SearchRequest& request) {
    KTStringList wanted;
    // A generic lambda, since the four arrays differ in length and so are four different
    // std::array types.
    const auto addAll = [&wanted](const auto& extensions) {
        for (const char* ext : extensions) {
            wanted.Add(ext);
        }
    };
    if (request.image) {
        addAll(kImage);
    }
    if (request.video) {
        addAll(kVideo);
    }
    if (request.audio) {
        addAll(kAudio);
    }
    if (request.archive) {
        addAll(kArchive);
    }
    const std::string user = Trim(request.userExtensions);
    if (!user.empty()) {
        KTStringList words;
        // The user's text is split at blanks, with '"' passed as the quote character.
        words.AddDelimitedText(user, ' ', '"');
        for (std::size_t i = 0; i < words.Count(); ++i) {
            // A word "JPG" becomes ".jpg", in the same form as the built-in entries.
            std::string extension(1, '.');
            extension += LowerCase(words.Text(i));
            wanted.Add(std::move(extension));
        }
    }
    return wanted;
}

bool IsWantedExt(std::string_view extension, const KTStringList& wanted) {
    // Only the extension is lower-cased, and list entries are compared as they stand; since every
    // entry is already lower-case, ".JPG" and ".Jpg" both match ".jpg".
    const std::string lower = LowerCase(extension);
    for (std::size_t i = 0; i < wanted.Count(); ++i) {
        if (wanted.Text(i) == lower) {
            return true;
        }
    }
    return false;
}

KTStringList SelectWanted(KTStringList& listing, const KTStringList& wanted) {
    KTStringList selection;
    // TakeEntries leaves the caller's listing empty; each kept entry is moved into the selection,
    // in its original order.
    for (auto& entry : listing.TakeEntries()) {
        if (IsWantedExt(ExtensionOf(entry.text), wanted)) {
            selection.Add(std::move(entry));
        }
    }
    return selection;
}

}  // namespace pairsift
