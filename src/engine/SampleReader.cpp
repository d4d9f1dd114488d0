#include "SampleReader.h"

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

bool ReadSample(SampleBuffer& buffer, const std::string& path, std::uint64_t size) {
    const auto file = platform::ReadOnlyFile::Open(path);
    if (!file) {
        return false;
    }
    // Below 8193 bytes head and tail lie back to back in the file as in the
    // buffer: one read serves both.
    if (size <= kSampleSize) {
        return size == 0 || file->ReadAt(buffer.data(), static_cast<std::size_t>(size), 0) >= 0;
    }
    const SampleLayout layout = SampleLayout::For(size);
    if (file->ReadAt(buffer.data(), layout.headLength, 0) < 0) {
        return false;
    }
    if (file->ReadAt(buffer.data() + kSampleHalf, layout.tailLength, layout.tailOffset) < 0) {
        return false;
    }
    return true;
}

}  // namespace pairsift
