/*
 * Turns the process environment into the home trash's place and tells whether paths and climbed
 * folders lie in a trash. The static checks match text against the default home layout, so they
 * hold for any user's home. The instance methods derive the home trash path from the data home and
 * look up identities of it and of its files and info folders, which OnTheWay compares with each
 * folder of a chain climbed upward.
 */
#include "trash/TrashPlaces.h"

#include <algorithm>
#include <utility>

#include "platform/FileOps.h"
#include "platform/Platform.h"

namespace pairsift {
namespace {

// The data home below a home folder where $XDG_DATA_HOME names none, and the
// home trash in it.
constexpr std::string_view kDataBelowHome = "/.local/share";
constexpr std::string_view kHomeLayout = "/.local/share/Trash";
// Checked at compile time to be the data home below a home followed by the home trash name, so the
// two constants cannot drift apart.
static_assert(kHomeLayout.starts_with(kDataBelowHome) &&
              kHomeLayout.ends_with(TrashPlaces::kHomeName));

}  // namespace

TrashPlaces::Environment TrashPlaces::FromProcess() {
    Environment env;
    const std::string data = platform::EnvironmentValue("XDG_DATA_HOME");
    // Only an absolute value is taken; a relative or empty one falls back to the home folder, and
    // with no home either, dataHome stays empty and there is no home trash.
    if (data.starts_with('/')) {
        env.dataHome = data;
    } else {
        const std::string home = platform::UserHome();
        if (!home.empty()) {
            // A home of "/" is dropped, so the result is "/.local/share", not "//.local/share".
            env.dataHome = (home == "/" ? std::string() : home) + std::string(kDataBelowHome);
        }
    }
    env.uid = platform::UserId();
    return env;
}

std::string TrashPlaces::OwnTopName(uid_t uid) {
    return kOwnTopPrefix + std::to_string(uid);
}

bool TrashPlaces::InHomeTrashLayout(std::string_view path) {
    // Each match starts with '/', so it begins at a path part, and it counts only where it also
    // ends one: "/h/.local/share/Trash/files" matches, while "/h/.local/share/Trashcan" does not
    // and the search goes on past it.
    for (std::size_t at = path.find(kHomeLayout); at != std::string_view::npos;
         at = path.find(kHomeLayout, at + 1)) {
        const std::size_t end = at + kHomeLayout.size();
        if (end == path.size() || path[end] == '/') {
            return true;
        }
    }
    return false;
}

bool TrashPlaces::HoldsHomeTrash(const std::string& folderPath) {
    return InHomeTrashLayout(folderPath + "/" + kHomeName);
}

bool TrashPlaces::IsHomeLayoutFiles(std::string_view path) {
    static const std::string files = std::string(kHomeLayout) + "/" + kFilesName;
    return path.ends_with(files);
}

TrashPlaces::TrashPlaces(Environment environment) : env_(std::move(environment)) {}

std::string TrashPlaces::HomeTrash() const {
    return env_.dataHome.empty() ? std::string() : env_.dataHome + "/" + kHomeName;
}

std::optional<FileIdentity> TrashPlaces::HomeTrashIdentity() const {
    return env_.dataHome.empty() ? std::nullopt : platform::IdentityOf(HomeTrash());
}

TrashPlaces::HomeFolders TrashPlaces::HomeFoldersFor(
    const std::vector<platform::FolderAbove>& chain) const {
    HomeFolders folders;
    folders.path = HomeTrash();
    if (!folders.path.empty()) {
        folders.trash = platform::IdentityOf(folders.path);
    }
    // Only a folder on the home trash's device can be one of its folders.
    if (folders.trash &&
        std::any_of(chain.begin(), chain.end(), [&](const platform::FolderAbove& above) {
            return above.identity.device == folders.trash->device;
        })) {
        folders.files = platform::IdentityOf(folders.path + "/" + kFilesName);
        folders.info = platform::IdentityOf(folders.path + "/" + kInfoName);
    }
    return folders;
}

bool TrashPlaces::OnTheWay(const std::vector<platform::FolderAbove>& chain,
                           const HomeFolders& home) {
    const auto is = [](const std::optional<FileIdentity>& a, const FileIdentity& b) {
        return a && *a == b;
    };
    // A name at a mount's top is the layout's own mark of a trash folder there.
    return std::any_of(chain.begin(), chain.end(), [&](const platform::FolderAbove& above) {
        // An identity that is absent (no home trash, or files and info not looked up) never
        // matches.
        return is(home.trash, above.identity) || is(home.files, above.identity) ||
               is(home.info, above.identity) || IsTopTrashName(above.nameAtTop);
    });
}

}  // namespace pairsift
