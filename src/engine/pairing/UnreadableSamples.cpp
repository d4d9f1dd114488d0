/*
 * Reports each unreadable path to the view at most once, with a reason taken from the error: not a
 * regular file, the system's error text, or a short read.
 */
#include "pairing/UnreadableSamples.h"

#include "pairing/SampleReader.h"
#include "platform/Platform.h"

namespace pairsift {

void UnreadableSamples::NoteOnce(const std::string& path, int error) {
    if (told_.insert(path).second) {
        view_.NoteUnreadable(path, error == kNotARegularFile ? "not a regular file any more"
                                   : error != 0              ? platform::ErrorText(error)
                                                             : "shorter than when it was listed");
    }
}

}  // namespace pairsift
