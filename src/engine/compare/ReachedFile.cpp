/*
 * Finds a listed file again by opening the folder that holds it below its named root, then the
 * file by name relative to that folder's descriptor, either opened for reading or only held.
 * Errors from either open are sorted into Gone, Replaced or Failed. A status that is not a regular
 * file, or whose identity differs from the listed one, makes it Replaced. Only a fully checked
 * result has state Reached; each failure returns a fresh object that holds no descriptors.
 */
#include "compare/ReachedFile.h"

#include <cerrno>
#include <string_view>

namespace pairsift {
namespace {

// ENOENT means something on the way vanished, and the errors that show a different kind of entry
// on the path mean Replaced. Every other error is Failed, and Error() still tells which one it
// was.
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
    auto parent = platform::OpenParentBelowRoot(file.path, file.rootLength, name, followLinks);
    if (!parent) {
        return Fail(StateOfError(parent.error()), parent.error());
    }
    ReachedFile reached;
    reached.parent_ = parent.take();
    // The name is kept as an owned string so that the opens below get a NUL-terminated c_str().
    reached.name_.assign(name);
    std::optional<platform::FileStatus> status;
    if (openForReading) {
        auto opened = platform::ReadOnlyFile::OpenAt(reached.parent_.Get(), reached.name_.c_str(),
                                                     followLinks);
        if (!opened) {
            return Fail(StateOfError(opened.error()), opened.error());
        }
        reached.file_.emplace(opened.take());
        const auto now = reached.file_->Status();
        if (!now) {
            // A failing status on an open descriptor says nothing about the path, so it is Failed
            // rather than sorted by StateOfError.
            return Fail(State::Failed, now.error());
        }
        status = *now;
    } else {
        auto handle = platform::OpenHandleAt(reached.parent_.Get(), reached.name_.c_str());
        if (!handle) {
            return Fail(StateOfError(handle.error()), handle.error());
        }
        reached.handle_ = handle.take();
        const auto now = platform::StatusOf(reached.handle_.Get());
        if (!now) {
            return Fail(State::Failed, now.error());
        }
        status = *now;
    }
    // Suppose the file was deleted and a new one made under the same name. It opens fine, but its
    // inode differs from the listed identity, so it is Replaced with error 0. A folder at that
    // name is refused here as well.
    if (!status->regular || status->identity != file.identity) {
        return Fail(State::Replaced, 0);
    }
    reached.status_ = *status;
    reached.state_ = State::Reached;
    return reached;
}

}  // namespace pairsift
