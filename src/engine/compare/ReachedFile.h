#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ListedFile.h"
#include "platform/Platform.h"
#include "platform/ReadOnlyFile.h"
#include "platform/UniqueFd.h"

namespace pairsift {

// A listed file found again: reached from its named folder through real folders
// only (a link below the named folder is never followed) and checked to be the
// very file that was listed. What is done to it afterwards goes through the
// descriptors held here, so a name swapped meanwhile cannot redirect it.
class ReachedFile {
  public:
    enum class State : std::uint8_t {
        Reached,
        Gone,      // the file or a folder on its way no longer exists
        Replaced,  // something else stands at its path: another file, a link, a folder
        Failed,    // the system refused (error() says why)
    };

    // With openForReading the file itself is opened; otherwise it is only held,
    // which needs no read permission. followLinks reaches
    // it as a check that followed links listed it: for reading, never for deleting.
    static ReachedFile Reach(const ListedFile& file, bool openForReading, bool followLinks = false);

    State GetState() const { return state_; }
    int Error() const { return error_; }
    const platform::FileStatus& Status() const { return status_; }
    // Only after Reach with openForReading.
    const platform::ReadOnlyFile& File() const { return *file_; }
    // A descriptor of the file itself (opened for reading, or only held), to look
    // at it later whatever its names become.
    int Descriptor() const { return file_ ? file_->Descriptor() : handle_.Get(); }

    // The folder that holds the file, and the file's name in it.
    int Folder() const { return parent_.Get(); }
    const std::string& Name() const { return name_; }

  private:
    ReachedFile() = default;
    static ReachedFile Fail(State state, int error);

    State state_ = State::Failed;
    int error_ = 0;
    platform::UniqueFd parent_;
    std::string name_;
    std::optional<platform::ReadOnlyFile> file_;
    platform::UniqueFd handle_;  // without openForReading
    platform::FileStatus status_;
};

}  // namespace pairsift
