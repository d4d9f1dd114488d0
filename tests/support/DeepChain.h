// A chain of nested folders deeper than any path the system accepts, with one file
// at its bottom. Made and taken down folder by folder, relative to each parent.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "platform/UniqueFd.h"

namespace pairsift::test {

class DeepChain {
  public:
    // parent ends in "/"; the file holds content.
    DeepChain(const std::string& parent, const std::string& folderName, int levels,
              const std::string& fileName, const std::string& content)
        : parent_(parent), folderName_(folderName), levels_(levels), fileName_(fileName) {
        platform::UniqueFd folder(open(parent.c_str(), O_RDONLY | O_DIRECTORY));
        path_ = parent;
        for (int i = 0; i < levels; ++i) {
            if (mkdirat(folder.Get(), folderName.c_str(), 0755) != 0) {
                throw std::runtime_error("mkdirat failed");
            }
            folder = platform::UniqueFd(
                openat(folder.Get(), folderName.c_str(), O_RDONLY | O_DIRECTORY));
            path_ += folderName + "/";
        }
        platform::UniqueFd file(openat(folder.Get(), fileName.c_str(), O_WRONLY | O_CREAT, 0644));
        if (!file || write(file.Get(), content.data(), content.size()) !=
                         static_cast<ssize_t>(content.size())) {
            throw std::runtime_error("cannot write the file at the bottom");
        }
        path_ += fileName;
    }
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;
    ~DeepChain() {
        platform::UniqueFd folder(open(parent_.c_str(), O_RDONLY | O_DIRECTORY));
        for (int i = 0; i < levels_ && folder; ++i) {
            folder = platform::UniqueFd(
                openat(folder.Get(), folderName_.c_str(), O_RDONLY | O_DIRECTORY));
        }
        if (!folder) {
            return;
        }
        unlinkat(folder.Get(), fileName_.c_str(), 0);
        for (int i = 0; i < levels_; ++i) {
            folder = platform::UniqueFd(openat(folder.Get(), "..", O_RDONLY | O_DIRECTORY));
            unlinkat(folder.Get(), folderName_.c_str(), AT_REMOVEDIR);
        }
    }

    // The full path of the file at the bottom.
    const std::string& FilePath() const { return path_; }

  private:
    std::string parent_;
    std::string folderName_;
    int levels_;
    std::string fileName_;
    std::string path_;
};

}  // namespace pairsift::test
