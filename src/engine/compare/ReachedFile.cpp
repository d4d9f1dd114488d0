#include "compare/ReachedFile.h"

#include <cerrno>
#include <string_view>

namespace pairsift {
namespace {

ReachedFile::State StateOfError(int error) {
    switch (error) {
        case ENOENT:
            return ReachedFile::State::Gone;
        case ELOOP:    // a link where a file or folder was
        case ENOTDIR:  // a file where a folder was
        case EINVAL:   // a path that cannot be reached component by component
            return ReachedFile::State::Replaced;
        default:
            return ReachedFile::State::Failed;
    }
}

}  // namespace

ReachedFile ReachedFile::Fail(State state, int error) {
    ReachedFile reached;
    reached.state_ = state;
    reached.error_ = error;
    return reached;
}

ReachedFile ReachedFile::Reach(const ListedFile& file, bool openForReading, bool followLinks) {
    std::string_view name;
    int error = 0;
    platform::UniqueFd parent =
        platform::OpenParentBelowRoot(file.path, file.rootLength, name, error, followLinks);
    if (!parent) {
        return Fail(StateOfError(error), error);
    }
    ReachedFile reached;
    reached.parent_ = std::move(parent);
    reached.name_.assign(name);
    std::optional<platform::FileStatus> status;
    if (openForReading) {
        reached.file_ = platform::ReadOnlyFile::OpenAt(reached.parent_.Get(), reached.name_.c_str(),
                                                       error, followLinks);
        if (!reached.file_) {
            return Fail(StateOfError(error), error);
        }
        status = reached.file_->Status();
        if (!status) {
            return Fail(State::Failed, errno);
        }
    } else {
        reached.handle_ =
            platform::OpenHandleAt(reached.parent_.Get(), reached.name_.c_str(), error);
        if (!reached.handle_) {
            return Fail(StateOfError(error), error);
        }
        status = platform::StatusOf(reached.handle_.Get());
        if (!status) {
            return Fail(State::Failed, errno);
        }
    }
    if (!status->regular || status->identity != file.identity) {
        return Fail(State::Replaced, 0);
    }
    reached.status_ = *status;
    reached.state_ = State::Reached;
    return reached;
}

}  // namespace pairsift
