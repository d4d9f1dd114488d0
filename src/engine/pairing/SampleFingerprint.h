#pragma once

#include <cstdint>

namespace pairsift {

// What is kept of a file's sample: a 128-bit fingerprint. Two files of one size
// whose fingerprints are equal are taken to hold equal samples.
struct SampleFingerprint {
    enum class State : std::uint8_t { Pending, Ready, Unreadable };
    State state = State::Pending;
    // When unreadable: the errno, 0 for a file shorter than listed, or
    // kNotARegularFile (SampleReader.h).
    int error = 0;
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    // The fingerprint of the sample of a file of size bytes, read into sample as
    // ReadSample reads it.
    static SampleFingerprint Of(const unsigned char* sample, std::uint64_t size);

    bool Ready() const { return state == State::Ready; }
    friend bool operator==(const SampleFingerprint& a, const SampleFingerprint& b) {
        return a.low == b.low && a.high == b.high;
    }
};

}  // namespace pairsift
