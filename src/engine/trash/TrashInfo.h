// The .trashinfo record a trash folder's info/ holds for each file in its
// files/: where the file was and when it was put there.
#pragma once

#include <string>

namespace pairsift {

class TrashInfo {
  public:
    // The record of a file that was at path (as the trash records it), put in the
    // trash now.
    static std::string Record(const std::string& path);

    // Percent-encodes a path for a .trashinfo file, keeping "/" and the unreserved.
    static std::string EncodePath(const std::string& path);

    // The record's file name for the file of that name in files/.
    static std::string FileName(const std::string& entryName);
};

}  // namespace pairsift
