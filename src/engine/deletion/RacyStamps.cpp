/*
 * Decides whether a file's stamps could hide a write made after a compare began.
 * StampResolutionBound guesses the stamps' tick from the trailing zeros of their nanoseconds, and
 * StampsRacy rounds the start down to that tick and calls the file racy if either stamp lies at or
 * after it.
 */
#include "deletion/RacyStamps.h"

#include <algorithm>

namespace pairsift {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

std::int64_t Nanoseconds(std::int64_t stamp) {
    // Kept within 0..999999999 even for a negative stamp, where % alone gives a negative rest.
    return ((stamp % kSecond) + kSecond) % kSecond;
}

// The start of the tick of the given length that holds t.
std::int64_t TickStart(std::int64_t t, std::int64_t tick) {
    const std::int64_t rest = ((t % tick) + tick) % tick;
    return t - rest;
}

}  // namespace

std::int64_t StampResolutionBound(const platform::FileStatus& status) {
    std::int64_t bound = kSecond;
    bool fine = false;
    for (const std::int64_t stamp : {status.modifiedNs, status.changedNs}) {
        std::int64_t ns = Nanoseconds(stamp);
        if (ns == 0) {
            continue;
        }
        fine = true;
        std::int64_t power = 1;
        while (ns % 10 == 0) {
            ns /= 10;
            power *= 10;
        }
        // For 123400000 ns, five zeros go, power is 100000, and the bound is 1000000 ns (one
        // millisecond).
        bound = std::min(bound, power * 10);
    }
    return fine ? std::min(bound, kSecond) : 2 * kSecond;
}

bool StampsRacy(const platform::FileStatus& status, std::int64_t startNs) {
    const std::int64_t tick = TickStart(startNs, StampResolutionBound(status));
    return status.modifiedNs >= tick || status.changedNs >= tick;
}

}  // namespace pairsift
