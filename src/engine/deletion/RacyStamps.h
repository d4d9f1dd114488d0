// Whether a compare can be trusted to have seen every write. A write is seen
// through the file's size and timestamps, but a timestamp is only as fine as its
// file system keeps it (two seconds on FAT, one on ext4 with small inodes): a
// write in the same tick as the file's last change leaves the stamps as they
// were. A compare that began after the tick of every stamp has ended cannot have
// overlapped such an unseen write.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

namespace pairsift {

// The coarsest timestamp resolution that the file's own stamps allow: two seconds
// when they are whole seconds, else ten times the largest power of ten that
// divides their nanoseconds (at most one second).
std::int64_t StampResolutionBound(const platform::FileStatus& status);

// Whether a write at or after startNs (the file clock) could have left the file's
// stamps as they are now: true while a stamp lies in the resolution tick that
// holds startNs, or later.
bool StampsRacy(const platform::FileStatus& status, std::int64_t startNs);

}  // namespace pairsift
