// The part of a file that a check compares: the whole file below 8192 bytes,
// else its first and its last 4096 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pairsift {

inline constexpr std::size_t kSampleSize = 8192;
inline constexpr std::size_t kSampleHalf = 4096;

// One byte more than a sample: the last read of a sample asks for one byte past
// the listed end, which a regular file of that size does not have.
inline constexpr std::size_t kSampleBufferSize = kSampleSize + 1;
using SampleBuffer = std::array<unsigned char, kSampleBufferSize>;

// What ReadSample's error gets for a file that is no regular file any more (a
// device or a FIFO put in its place since the walk): no errno says so.
inline constexpr int kNotARegularFile = -1;

// One read of a sample: length bytes at offset in the file, to at in the buffer.
// The head lands at buffer offset 0 and the tail at 4096.
struct SamplePiece {
    std::size_t at = 0;
    std::size_t length = 0;
    std::uint64_t offset = 0;
};

// The reads that fill the buffer from a file of a given size: none for an empty
// file; one below 8193 bytes, where head and tail lie back to back in the file as
// in the buffer; else the head and the tail. The last ends at the listed end, and
// is made asking for one byte more, which only a file that grew since, or a device
// put in its place, gives.
struct SamplePieces {
    std::array<SamplePiece, 2> pieces{};
    std::size_t count = 0;

    static SamplePieces For(std::uint64_t size);
};

// A listed file as a reader finds it again: its full path, how many leading bytes
// of it are the named folder (0: none known), whether the walk followed links
// below that folder, and that folder open (-1: none), to open the file from.
struct SampleSource {
    const std::string& path;
    std::size_t rootLength = 0;
    bool followLinks = false;
    int rootFolder = -1;
};

// Where a file is opened from in one step: a folder (or AT_FDCWD) and the path
// below it, and whether links are followed on the way (if not, none may be
// passed). None where the path is too long to open whole and is taken folder by
// folder.
struct DirectRoute {
    int folder;
    const char* path;
    bool followLinks;
};
std::optional<DirectRoute> RouteOf(const SampleSource& source);

// Fills the caller's buffer with the sample of the file, placed by the
// listed size rather than the size on disk now; of a file below 8192 bytes only
// the first size bytes are written, the rest is left as it was. With the named folder open, the
// file is opened below it, which spares the system the walk down to that folder
// for every file, and every file of the check is read from that one folder even
// if its name is given to another meanwhile. A path too long to open whole is
// reached from its named folder, folder by folder. Returns false when the file
// could not be opened, a read failed, it delivered fewer bytes than the size
// asks for, or it is no regular file (a device swapped in would give bytes where
// the file had none); error, when given, then receives the errno, 0 for a short
// read, or kNotARegularFile. The byte past the listed end may be written.
// An open that fails for want of descriptors is tried again a few times first.
bool ReadSample(SampleBuffer& buffer, const SampleSource& source, std::uint64_t size,
                int* error = nullptr);

inline bool ReadSample(SampleBuffer& buffer, const std::string& path, std::uint64_t size,
                       int* error = nullptr) {
    return ReadSample(buffer, SampleSource{path}, size, error);
}

}  // namespace pairsift
