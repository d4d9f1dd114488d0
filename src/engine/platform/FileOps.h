// The calls that change folders: renames, new folders and files, and what the
// Trash and the deletion need to know about folders and the clock.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "SysResult.h"
#include "UniqueFd.h"

namespace pairsift::platform {

// Renames from/fromFolder to to/toFolder unless to exists.
SysResult<void> RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

// Renames from/fromFolder to to/toFolder, in place of whatever to holds.
SysResult<void> RenameOver(int fromFolder, const char* from, int toFolder, const char* to);

// The longest file name the file system of folder takes, in bytes (255 where it
// does not say).
std::size_t NameMax(int folder);

// Makes the folder name in folder with mode (EEXIST where it is there).
SysResult<void> MakeFolderAt(int folder, const char* name, mode_t mode);

// Creates name in folder for writing, failing if it exists.
SysResult<UniqueFd> CreateExclusiveAt(int folder, const char* name, mode_t mode);

// Writes all of bytes and flushes them to the device.
SysResult<void> WriteAllAndSync(int fd, std::string_view bytes);

// Writes all of bytes to a stdio stream, through its buffer.
SysResult<void> WriteToStream(std::FILE* to, std::string_view bytes);

// The folder above an open folder ("..", which climbs out of a mount).
SysResult<UniqueFd> OpenParentFolder(int folder);

// The current time as the kernel stamps files with it: the coarse real-time clock,
// which a file written after this call never reads as earlier.
std::int64_t FileClockNs();

uid_t UserId();

// An environment variable's value; empty when it is unset.
std::string EnvironmentValue(const char* name);

// The user's home folder: $HOME when it is absolute, else the password database's;
// empty when neither says.
std::string UserHome();

}  // namespace pairsift::platform
