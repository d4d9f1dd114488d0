#include "pairing/SampleReader.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/ReadOnlyFile.h"

namespace pairsift {

SamplePieces SamplePieces::For(std::uint64_t size) {
    SamplePieces pieces;
    if (size == 0) {
        return pieces;
    }
    if (size <= kSampleSize) {
        pieces.pieces[0] = {0, static_cast<std::size_t>(size), 0};
        pieces.count = 1;
        return pieces;
    }
    pieces.pieces[0] = {0, kSampleHalf, 0};
    pieces.pieces[1] = {kSampleHalf, kSampleHalf, size - kSampleHalf};
    pieces.count = 2;
    return pieces;
}

// Below its held named folder a file is opened by the rest of its path. A whole
// path is opened as it stands only where links are followed or no named folder
// is known.
std::optional<DirectRoute> RouteOf(const SampleSource& source) {
    const bool belowRoot = source.rootLength > 0;
    if (belowRoot && source.rootFolder >= 0 &&
        source.path.size() - source.rootLength < platform::kLongestPath) {
        return DirectRoute{source.rootFolder, source.path.c_str() + source.rootLength,
                           source.followLinks};
    }
    if (!belowRoot || (source.followLinks && source.path.size() < platform::kLongestPath)) {
        return DirectRoute{AT_FDCWD, source.path.c_str(), true};
    }
    return std::nullopt;
}

namespace {

// Opens the file in one step where its route allows, else folder by folder below
// its named folder. When links are not followed, no link may be passed anywhere
// below that folder: the system refuses them on the whole way in one step where
// it can, else the path is taken folder by folder.
platform::SysResult<platform::ReadOnlyFile> OpenListed(const SampleSource& source) {
    if (const auto route = RouteOf(source)) {
        if (route->followLinks) {
            return platform::ReadOnlyFile::OpenAt(route->folder, route->path, true);
        }
        auto file = platform::ReadOnlyFile::OpenBeneath(route->folder, route->path);
        if (file || file.error() != ENOSYS) {
            return file;
        }
    }
    std::string_view name;
    const auto folder = platform::OpenParentBelowRoot(source.path, source.rootLength, name,
                                                      source.followLinks, source.rootFolder);
    if (!folder) {
        return platform::SysError{folder.error()};
    }
    return platform::ReadOnlyFile::OpenAt(folder->Get(), std::string(name).c_str(),
                                          source.followLinks);
}

// Attempts at an open that failed for want of descriptors: other readers and
// other parts of the program close theirs meanwhile.
constexpr int kOpenAttempts = 10;

}  // namespace

// What a character device may give at a time (a read of /dev/zero interrupted
// between its pages).
constexpr std::size_t kDevicePage = 4096;

bool ReadSample(SampleBuffer& buffer, const SampleSource& source, std::uint64_t size, int* error) {
    const auto failed = [error](int code) {
        if (error != nullptr) {
            *error = code;
        }
        return false;
    };
    auto file = OpenListed(source);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (attempt > 0) {
            file = OpenListed(source);
        }
        if (file || !platform::OutOfDescriptors(file.error())) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt, 5)));
    }
    if (!file) {
        return failed(file.error());
    }
    // Asked only when a read ends other than a regular file of the listed size
    // would end it, so that no file pays for the look.
    const auto regular = [&file] {
        const auto status = file->Status();
        return status && status->regular;
    };
    // A read that delivers less than the listed size asks for (the file shrank
    // meanwhile) gives no sample: zeros in its place could match a file of zeros.
    const auto readWhole = [&](unsigned char* into, std::size_t length, std::uint64_t offset) {
        const auto got = file->ReadAt(into, length, offset);
        if (got && *got == length) {
            return true;
        }
        return failed(regular() ? got.error() : kNotARegularFile);
    };
    // The last piece is read in one read asking for a byte past the listed end.
    // A regular file of that size gives exactly the piece; a byte more, or a
    // short read (a device may give a little at a time), has the file's kind asked.
    const auto readLast = [&](unsigned char* into, std::size_t length, std::uint64_t offset) {
        const auto want = static_cast<std::ptrdiff_t>(length);
        const auto once = file->ReadOnce(into, length + 1, offset);
        int error = once.error();
        std::ptrdiff_t got = once ? static_cast<std::ptrdiff_t>(*once) : -1;
        // A device that gives a page at a time ends a read of a page and a byte
        // where a regular file's end would: only such a piece has its kind asked.
        if (got == want && (length % kDevicePage != 0 || regular())) {
            return true;
        }
        if (got >= 0 && got < want) {
            const auto more = file->ReadAt(into + got, length - got, offset + got);
            error = more.error();
            got = more ? got + static_cast<std::ptrdiff_t>(*more) : -1;
        }
        if (!regular()) {
            return failed(kNotARegularFile);
        }
        if (got >= want) {
            return true;  // whole, or a file that grew since: its listed part is its sample
        }
        return failed(error);
    };
    const SamplePieces pieces = SamplePieces::For(size);
    for (std::size_t r = 0; r < pieces.count; ++r) {
        const SamplePiece& piece = pieces.pieces[r];
        const bool read = r + 1 == pieces.count
                              ? readLast(buffer.data() + piece.at, piece.length, piece.offset)
                              : readWhole(buffer.data() + piece.at, piece.length, piece.offset);
        if (!read) {
            return false;
        }
    }
    return true;
}

}  // namespace pairsift
