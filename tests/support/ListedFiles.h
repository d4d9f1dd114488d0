// Files described as a check lists them, for tests that hand pairs to a view.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "core/ListedFile.h"

namespace pairsift::test {

// The file at path below the named folder root (which ends in "/"), with its
// identity as it is on disk now; a file that does not exist gets an empty one.
inline ListedFile ListedUnder(const std::string& root, const std::string& path) {
    ListedFile file{path, static_cast<std::uint32_t>(root.size()), {}};
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        file.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                                     static_cast<std::uint64_t>(st.st_ino)};
    }
    return file;
}

// A path that is never reached on disk, for tests of the list alone.
inline ListedFile PathOnly(const std::string& path) {
    return ListedFile{path, 1, {}};
}

}  // namespace pairsift::test
