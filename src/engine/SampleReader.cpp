#include "SampleReader.h"

#include <cerrno>

#include "platform/ReadOnlyFile.h"

namespace pairsift {

SampleLayout SampleLayout::For(std::uint64_t size) {
    SampleLayout layout;
    if (size <= kSampleHalf) {
        layout.headLength = static_cast<std::size_t>(size);
        return layout;
    }
    layout.headLength = kSampleHalf;
    if (size < kSampleSize) {
        layout.tailOffset = kSampleHalf;
        layout.tailLength = static_cast<std::size_t>(size - kSampleHalf);
    } else {
        layout.tailOffset = size - kSampleHalf;
        layout.tailLength = kSampleHalf;
    }
    return layout;
}

bool ReadSample(SampleBuffer& buffer, const std::string& path, std::uint64_t size, int* error) {
    const auto failed = [error](int code) {
        if (error != nullptr) {
            *error = code;
        }
        return false;
    };
    const auto file = platform::ReadOnlyFile::Open(path);
    if (!file) {
        return failed(errno);
    }
    // A read that delivers less than the listed size asks for (the file shrank
    // meanwhile) gives no sample: zeros in its place could match a file of zeros.
    const auto readWhole = [&](unsigned char* into, std::size_t length, std::uint64_t offset) {
        const std::ptrdiff_t got = file->ReadAt(into, length, offset);
        if (got == static_cast<std::ptrdiff_t>(length)) {
            return true;
        }
        return failed(got < 0 ? errno : 0);
    };
    // Below 8193 bytes head and tail lie back to back in the file as in the
    // buffer: one read serves both.
    if (size <= kSampleSize) {
        return size == 0 || readWhole(buffer.data(), static_cast<std::size_t>(size), 0);
    }
    const SampleLayout layout = SampleLayout::For(size);
    return readWhole(buffer.data(), layout.headLength, 0) &&
           readWhole(buffer.data() + kSampleHalf, layout.tailLength, layout.tailOffset);
}

}  // namespace pairsift
