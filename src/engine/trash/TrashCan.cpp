/*
 * Moves a file into a trash folder on its own mount and back out. MoveIn has TrashDestination
 * choose the folder and opens its files and info folders into an Entry. MoveUnderFreeName then
 * claims an entry name by creating its .trashinfo exclusively, before renaming the file in without
 * replacing anything. The Entry keeps both folders open, so TakeBack renames the file back through
 * the very folders it went into, then drops its record.
 */
#include "trash/TrashCan.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/FileOps.h"
#include "platform/Platform.h"
#include "text/TextUtils.h"
#include "trash/TrashDestination.h"
#include "trash/TrashInfo.h"

namespace pairsift {
namespace {

constexpr std::size_t kNameMax = 255;

}  // namespace

TrashCan::TrashCan(TrashPlaces::Environment environment) : places_(std::move(environment)) {}

std::string TrashCan::EntryName(const std::string& name, int attempt) {
    std::string unique;
    if (attempt > 1) {
        unique.push_back('.');
        unique.append(std::to_string(attempt));
    }
    const std::size_t room = kNameMax - std::string_view(TrashPlaces::kInfoSuffix).size();
    // Names that fit just take the attempt's suffix at the end: "a.txt" at attempt 3 becomes
    // "a.txt.3".
    if (name.size() + unique.size() <= room) {
        return name + unique;
    }
    // Too long for its .trashinfo: shortened, keeping a short extension.
    const std::size_t dot = name.find_last_of('.');
    // An extension is kept only when its dot is not the first character and it is at most 16 bytes
    // with the dot, so ".bashrc" counts as having none.
    const std::string ext =
        dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : "";
    const std::string_view stem(name.data(), name.size() - ext.size());
    // Never empty, never only an extension: a name of its own.
    const std::size_t keep =
        std::max<std::size_t>(Utf8Cut(stem, room - unique.size() - ext.size()), 1);
    // A shortened name puts the attempt's suffix before the extension: a long name ending in
    // ".pdf" becomes, at attempt 2, a cut stem, then ".2", then ".pdf".
    return std::string(stem.substr(0, keep)) + unique + ext;
}

platform::SysResult<TrashCan::Entry> TrashCan::MoveIn(int folder, const std::string& name,
                                                      const std::string& originalPath) {
    int error = 0;
    // Never copied elsewhere where no trash folder is found.
    const std::optional<TrashDestination> place =
        TrashDestination::For(places_, folder, name, originalPath, error);
    if (!place) {
        return platform::SysError{error};
    }
    Entry entry;
    entry.trash_ = place->trashPath;
    auto files = platform::OpenSubfolder(place->trash.Get(), TrashPlaces::kFilesName, false);
    if (!files) {
        return platform::SysError{files.error()};
    }
    auto infos = platform::OpenSubfolder(place->trash.Get(), TrashPlaces::kInfoName, false);
    if (!infos) {
        return platform::SysError{infos.error()};
    }
    entry.files_ = files.take();
    entry.info_ = infos.take();
    const auto moved = MoveUnderFreeName(entry, folder, name, TrashInfo::Record(place->recorded));
    if (!moved) {
        return platform::SysError{moved.error()};
    }
    return entry;
}

platform::SysResult<void> TrashCan::MoveUnderFreeName(Entry& entry, int folder,
                                                      const std::string& name,
                                                      const std::string& info) {
    // Attempts run from 1 to 9999; once every name is taken the move fails with EEXIST.
    for (int attempt = 1; attempt < 10000; ++attempt) {
        entry.name_ = EntryName(name, attempt);
        const std::string infoName = TrashInfo::FileName(entry.name_);
        // The .trashinfo reserves the name: made only if no other has it.
        auto infoFile = platform::CreateExclusiveAt(entry.info_.Get(), infoName.c_str(), 0600);
        if (!infoFile) {
            if (infoFile.error() == EEXIST) {
                continue;
            }
            return platform::SysError{infoFile.error()};
        }
        // The record is written and synced, and its descriptor closed, before the file moves, so
        // the file never enters files/ before its record is on disk.
        int error = platform::WriteAllAndSync(infoFile->Get(), info).error();
        infoFile->Reset();
        if (error == 0) {
            error = platform::RenameNoReplace(folder, name.c_str(), entry.files_.Get(),
                                              entry.name_.c_str())
                        .error();
        }
        if (error == 0) {
            return {};
        }
        // No info without its file.
        (void)platform::UnlinkAt(entry.info_.Get(), infoName.c_str());
        // EEXIST from the rename means files/ already holds that name though info/ did not, so the
        // next attempt tries another name; any other error ends the move.
        if (error != EEXIST) {
            return platform::SysError{error};
        }
    }
    return platform::SysError{EEXIST};
}

platform::SysResult<void> TrashCan::DropInfo(int infoFolder, const std::string& name) {
    return platform::UnlinkAt(infoFolder, TrashInfo::FileName(name).c_str());
}

platform::SysResult<void> TrashCan::TakeBack(const Entry& entry, int folder,
                                             const std::string& name) {
    auto back =
        platform::RenameNoReplace(entry.files_.Get(), entry.name_.c_str(), folder, name.c_str());
    // The record is removed only once the file is back, and a failure to remove it goes
    // unreported.
    if (back) {
        (void)platform::UnlinkAt(entry.info_.Get(), TrashInfo::FileName(entry.name_).c_str());
    }
    return back;
}

}  // namespace pairsift
