/*
 * Builds the text of a .trashinfo record, holding the percent-encoded original path and the local
 * time of deletion, and names the record after its entry in files/.
 */
#include "trash/TrashInfo.h"

#include <ctime>
#include <string_view>

#include "trash/TrashPlaces.h"

namespace pairsift {
namespace {

// Local time with no zone: year-month-day, a "T", then hours, minutes and seconds.
std::string LocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

}  // namespace

std::string TrashInfo::Record(const std::string& path) {
    return "[Trash Info]\nPath=" + EncodePath(path) + "\nDeletionDate=" + LocalDate() + "\n";
}

std::string TrashInfo::EncodePath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                          (u >= '0' && u <= '9') ||
                          std::string_view("/-_.~!*'()").find(c) != std::string_view::npos;
        if (keep) {
            out += c;
        } else {
            // Every other byte becomes "%" and two upper-case hex digits: a space (0x20) gives
            // "%20", and a multibyte character is encoded byte by byte.
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

std::string TrashInfo::FileName(const std::string& entryName) {
    return entryName + TrashPlaces::kInfoSuffix;
}

}  // namespace pairsift
