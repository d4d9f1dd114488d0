// The calls that let two files hold one copy of their data: the kernel's
// compare-and-share of a range (dedupe), the map of a file's extents on the
// device, and a second name for an open file (a hard link).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SysResult.h"

namespace pairsift::platform {

// What one dedupe request did.
struct DedupeStep {
    std::uint64_t shared = 0;  // bytes now shared, from the offsets given
    bool differs = false;      // the kernel found the ranges' bytes unequal: nothing shared
};

// Asks the file system to make length bytes of target at offset share the data
// of the same range of source, once the kernel has found them equal under its
// own lock. target need not be open for writing where the caller owns it or may
// write to it. Fails with the system's error, EOPNOTSUPP, EINVAL, EXDEV or
// ENOTTY where the file systems cannot share data.
SysResult<DedupeStep> DedupeRange(int source, int target, std::uint64_t offset,
                                  std::uint64_t length);

// Whether an errno of DedupeRange says that sharing cannot be done here at all.
bool SharingUnsupported(int error);

// One extent of a file as its file system places it.
struct FileExtent {
    std::uint64_t logical = 0;
    std::uint64_t physical = 0;
    std::uint64_t length = 0;
    bool shared = false;  // other files share its data
    // Its place on the device is not known or not its own (delayed, inline,
    // in a tail): nothing can be told from it.
    bool placeUnknown = false;
    bool inlined = false;  // kept within the file system's own records: never shared
    // Compressed: its place is the whole compressed extent's, whatever slice of
    // it the file reads.
    bool encoded = false;
};

// The file's extents in order, its pending writes flushed first.
SysResult<std::vector<FileExtent>> FileExtents(int fd);

// The attributes that grant rights beyond the mode bits (an access list, file
// capabilities), each with its value, in one order: equal for two files that
// grant the same. Empty where there are none or the file system keeps none.
SysResult<std::string> AccessAttributes(int fd);

// Gives the open file the name name in folder; fails with EEXIST where the name
// is taken, and with ENOENT where the file has no name left.
SysResult<void> LinkOpenFile(int file, int folder, const char* name);

}  // namespace pairsift::platform
