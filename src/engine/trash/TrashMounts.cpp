#include "trash/TrashMounts.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/Platform.h"
#include "platform/UniqueFd.h"

namespace pairsift {
namespace {

// A path in a file system, and a name or path below it.
std::string JoinedPath(const std::string& path, const std::string& below) {
    if (below.empty()) {
        return path;
    }
    return (path.ends_with('/') ? path : path + "/") + below;
}

// Whether path is folder or lies below it.
bool AtOrBelow(std::string_view path, std::string_view folder) {
    return path.starts_with(folder) &&
           (path.size() == folder.size() || folder.ends_with('/') || path[folder.size()] == '/');
}

std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            parts.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return parts;
}

// A trash's name directly below the top of the file system, or of a mount of a
// folder of it (a subvolume's), on the way to the folder a mount shows.
bool BelowTopTrashName(const platform::MountEntry& mount,
                       const std::vector<platform::MountEntry>& mounts) {
    std::string above = "/";
    for (const std::string& part : PathParts(mount.root)) {
        const bool atTop =
            above == "/" || std::any_of(mounts.begin(), mounts.end(), [&](const auto& m) {
                return m.device == mount.device && m.root == above;
            });
        if (atTop && TrashPlaces::IsTopTrashName(part)) {
            return true;
        }
        above = JoinedPath(above, part);
    }
    return false;
}

}  // namespace

TrashMounts::TrashMounts(TrashPlaces places) : places_(std::move(places)) {}

std::vector<FileIdentity> TrashMounts::ShownByMounts() const {
    std::vector<FileIdentity> shown;
    for (const platform::MountEntry& mount : InTrash()) {
        if (const auto identity = platform::IdentityOfMountTop(mount)) {
            shown.push_back(*identity);
        }
    }
    return shown;
}

std::vector<platform::MountEntry> TrashMounts::InTrash() const {
    // Kept while the mount table and the home trash stay as they were: telling
    // costs a climb from each overlay's layers, and a deletion asks for each file.
    static std::mutex lock;
    static std::uint64_t version = 0;
    static std::string dataHome;
    static std::optional<FileIdentity> homeTrash;
    static std::vector<platform::MountEntry> found;
    const std::shared_ptr<const platform::MountTable> table = platform::CurrentMounts();
    const std::optional<FileIdentity> home = places_.HomeTrashIdentity();
    const std::lock_guard held(lock);
    if (table->version == 0 || table->version != version || places_.Env().dataHome != dataHome ||
        home != homeTrash) {
        found = InTrash(table->mounts);
        version = table->version;
        dataHome = places_.Env().dataHome;
        homeTrash = home;
    }
    return found;
}

std::optional<platform::MountEntry> TrashMounts::HomeTrashMount(
    const std::vector<platform::MountEntry>& mounts) const {
    const std::string path = places_.HomeTrash();
    const platform::UniqueFd homeTrash =
        path.empty() ? platform::UniqueFd() : platform::OpenFolder(path).value_or({});
    const auto homeMount = homeTrash ? platform::MountOf(homeTrash.Get()) : std::nullopt;
    if (!homeMount || homeMount->byDevice) {
        return std::nullopt;
    }
    const platform::UniqueFd top = platform::TopOfMount(homeTrash.Get()).value_or({});
    const auto below = top ? platform::PathBelow(top.Get(), homeTrash.Get()) : std::nullopt;
    const auto mount = std::find_if(mounts.begin(), mounts.end(),
                                    [&](const auto& m) { return m.id == homeMount->mount; });
    if (!below || mount == mounts.end()) {
        return std::nullopt;
    }
    platform::MountEntry home = *mount;
    home.root = JoinedPath(mount->root, *below);
    return home;
}

std::vector<platform::MountEntry> TrashMounts::InTrash(
    const std::vector<platform::MountEntry>& mounts) const {
    std::vector<platform::MountEntry> found;
    // Where the home trash lies in its file system, as a mount's root is told.
    const std::optional<platform::MountEntry> home = HomeTrashMount(mounts);
    for (const platform::MountEntry& mount : mounts) {
        if (mount.root == "/") {
            continue;  // a whole file system
        }
        if ((home && mount.device == home->device && AtOrBelow(mount.root, home->root)) ||
            TrashPlaces::InHomeTrashLayout(mount.root) || BelowTopTrashName(mount, mounts)) {
            found.push_back(mount);
        }
    }
    // An overlay with a layer in a trash shows that trash's files as its own.
    std::vector<std::uint64_t> bound;
    for (const platform::MountEntry& mount : found) {
        bound.push_back(mount.id);
    }
    for (const platform::MountEntry& mount : mounts) {
        if (LayerInTrash(mount, bound)) {
            found.push_back(mount);
        }
    }
    return found;
}

bool TrashMounts::LayerInTrash(const platform::MountEntry& overlay,
                               const std::vector<std::uint64_t>& bound) const {
    // The way up from a layer is told as a base's is, but for overlays in turn.
    for (const std::string& layer : overlay.layers) {
        // A relative name was taken from a folder no longer known.
        const platform::UniqueFd fd = layer.starts_with('/')
                                          ? platform::OpenFolder(layer).value_or({})
                                          : platform::UniqueFd();
        const auto chain = fd ? platform::FoldersAbove(fd.Get()).value_or({})
                              : std::vector<platform::FolderAbove>{};
        const bool inTrash =
            TrashPlaces::OnTheWay(chain, places_.HomeFoldersFor(chain)) ||
            (fd && TrashPlaces::InHomeTrashLayout(platform::FolderPathOf(fd.Get()))) ||
            std::any_of(chain.begin(), chain.end(), [&](const platform::FolderAbove& above) {
                return above.mount != 0 &&
                       std::find(bound.begin(), bound.end(), above.mount) != bound.end();
            });
        if (inTrash) {
            return true;
        }
    }
    return false;
}

}  // namespace pairsift
