#include "pairing/SampleFingerprint.h"

#include <xxhash.h>

#include <algorithm>
#include <cstddef>

#include "pairing/SampleReader.h"

namespace pairsift {

SampleFingerprint SampleFingerprint::Of(const unsigned char* sample, std::uint64_t size) {
    // A file below 8193 bytes lies in the buffer as it is; a larger one fills it
    // with its head and tail. Either way the sample is its first bytes.
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(size, kSampleSize));
    const XXH128_hash_t hash = XXH3_128bits(sample, length);
    SampleFingerprint print;
    print.state = SampleFingerprint::State::Ready;
    print.low = hash.low64;
    print.high = hash.high64;
    return print;
}

}  // namespace pairsift
