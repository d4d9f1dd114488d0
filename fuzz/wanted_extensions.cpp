// The wanted-extension list built from any switches and any user text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "listing/WantedExtensions.h"
#include "text/TextUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Empty input is skipped because byte 0 holds the switches.
    if (size == 0) {
        return 0;
    }
    pairsift::SearchRequest request;
    // The low four bits of the first byte each switch on one category.
    request.image = (data[0] & 1) != 0;
    request.video = (data[0] & 2) != 0;
    request.audio = (data[0] & 4) != 0;
    request.archive = (data[0] & 8) != 0;
    // The remaining bytes, of any value, become the user's extension text.
    request.userExtensions.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    const pairsift::KTStringList wanted = pairsift::BuildWantedExtensions(request);

    std::size_t categories = 0;
    categories += request.image ? pairsift::kImageExtensions.size() : 0;
    categories += request.video ? pairsift::kVideoExtensions.size() : 0;
    categories += request.audio ? pairsift::kAudioExtensions.size() : 0;
    categories += request.archive ? pairsift::kArchiveExtensions.size() : 0;
    // User text can only add entries, so the switched-on categories alone set a lower bound.
    FUZZ_CHECK(wanted.Count() >= categories);
    // With no category switched on and user text that is blank once trimmed, nothing is wanted.
    if (categories == 0 && pairsift::Trim(request.userExtensions).empty()) {
        FUZZ_CHECK(wanted.Count() == 0);
    }
    for (std::size_t i = 0; i < wanted.Count(); ++i) {
        const std::string& ext = wanted.Text(i);
        // Every entry is an extension, lower-cased, and is itself wanted.
        FUZZ_CHECK(!ext.empty() && ext[0] == '.');
        FUZZ_CHECK(pairsift::LowerCase(ext) == ext);
        // Each entry must be found by the lookup that later uses this list.
        FUZZ_CHECK(pairsift::IsWantedExt(ext, wanted));
    }
    // The switched-on categories come first, in their fixed order.
    if (request.image) {
        // Only the image list is checked, since it comes first whenever it is switched on.
        FUZZ_CHECK(wanted.Text(0) == pairsift::kImageExtensions[0]);
    }
    return 0;
}
