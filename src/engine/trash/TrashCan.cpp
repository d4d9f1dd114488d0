#include "trash/TrashCan.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Platform.h"
#include "text/TextUtils.h"

namespace pairsift {
namespace {

constexpr std::size_t kNameMax = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";

std::string LocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// A folder of the user's own inside parent, made with mode 0700 when missing:
// never a link, never another user's (who could otherwise empty it). One that is
// not such a folder gives EXDEV: no trash can be kept there.
platform::SysResult<platform::UniqueFd> OwnFolder(int parent, const char* name, uid_t uid) {
    const auto made = platform::MakeFolderAt(parent, name, 0700);
    if (!made && made.error() != EEXIST) {
        return platform::SysError{made.error()};
    }
    auto fd = platform::OpenSubfolder(parent, name, false);
    if (!fd) {
        if (fd.error() == ELOOP || fd.error() == ENOTDIR) {
            return platform::SysError{EXDEV};  // a link or a file in its place
        }
        return fd;
    }
    const auto owner = platform::StatusOf(fd->Get());
    if (!owner) {
        return platform::SysError{owner.error()};
    }
    if (!owner->directory || owner->owner != static_cast<std::uint32_t>(uid)) {
        return platform::SysError{EXDEV};
    }
    return fd;
}

// A trash folder of the user's own, with its files/ and info/ of the user's own.
platform::SysResult<platform::UniqueFd> OwnTrash(int parent, const char* name, uid_t uid) {
    auto trash = OwnFolder(parent, name, uid);
    if (!trash) {
        return trash;
    }
    for (const char* inside : {"files", "info"}) {
        if (const auto made = OwnFolder(trash->Get(), inside, uid); !made) {
            return platform::SysError{made.error()};
        }
    }
    return trash;
}

// Opens a folder path, making the missing folders on its way with mode 0700.
platform::SysResult<platform::UniqueFd> OpenOrMakeFolders(const std::string& path) {
    auto fd = platform::OpenFolder(path);
    if (fd || fd.error() != ENOENT) {
        return fd;
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return fd;
    }
    const auto parent = OpenOrMakeFolders(path.substr(0, slash));
    if (!parent) {
        return platform::SysError{parent.error()};
    }
    const std::string name = path.substr(slash + 1);
    const auto made = platform::MakeFolderAt(parent->Get(), name.c_str(), 0700);
    if (!made && made.error() != EEXIST) {
        return platform::SysError{made.error()};
    }
    return platform::OpenSubfolder(parent->Get(), name.c_str(), true);
}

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

}  // namespace

TrashCan::Environment TrashCan::FromProcess() {
    Environment env;
    const std::string data = platform::EnvironmentValue("XDG_DATA_HOME");
    if (data.starts_with('/')) {
        env.dataHome = data;
    } else {
        const std::string home = platform::UserHome();
        if (!home.empty()) {
            env.dataHome = (home == "/" ? std::string() : home) + "/.local/share";
        }
    }
    env.uid = platform::UserId();
    return env;
}

TrashCan::TrashCan(Environment environment) : env_(std::move(environment)) {}

std::string TrashCan::EncodePath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                          (u >= '0' && u <= '9') ||
                          std::string_view("/-_.~!*'()").find(c) != std::string_view::npos;
        if (keep) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

std::string TrashCan::EntryName(const std::string& name, int attempt) {
    std::string unique;
    if (attempt > 1) {
        unique.push_back('.');
        unique.append(std::to_string(attempt));
    }
    const std::size_t room = kNameMax - kInfoSuffix.size();
    if (name.size() + unique.size() <= room) {
        return name + unique;
    }
    // Too long for its .trashinfo: shortened, keeping a short extension.
    const std::size_t dot = name.find_last_of('.');
    const std::string ext =
        dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : "";
    const std::string_view stem(name.data(), name.size() - ext.size());
    // Never empty, never only an extension: a name of its own.
    const std::size_t keep =
        std::max<std::size_t>(Utf8Cut(stem, room - unique.size() - ext.size()), 1);
    return std::string(stem.substr(0, keep)) + unique + ext;
}

std::optional<TrashCan::Place> TrashCan::HomeTrash(int folder, const std::string& originalPath,
                                                   int& error) {
    if (env_.dataHome.empty()) {
        return std::nullopt;
    }
    // A rename works within one mount only: a bind mount of the home's own file
    // system is another mount.
    const auto fileMount = platform::MountOf(folder);
    const std::string trashPath = env_.dataHome + "/Trash";
    const auto homeMount = platform::MountOfPath(trashPath);
    if (!fileMount || !homeMount || !(*fileMount == *homeMount)) {
        return std::nullopt;
    }
    const auto data = OpenOrMakeFolders(env_.dataHome);
    if (!data) {
        error = data.error();
        return std::nullopt;
    }
    auto trash = OwnTrash(data->Get(), "Trash", env_.uid);
    if (!trash) {
        error = trash.error();
        return std::nullopt;
    }
    Place place;
    place.trash = trash.take();
    place.trashPath = trashPath;
    // Desktops read a path in the home trash as absolute, and by its text: the
    // folder as the kernel names it now (no links, no "..") where it can say.
    const std::string folderPath = platform::FolderPathOf(folder);
    const std::size_t slash = originalPath.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? originalPath : originalPath.substr(slash + 1);
    if (!folderPath.empty()) {
        place.recorded = (folderPath == "/" ? "" : folderPath) + "/" + name;
    } else if (originalPath.starts_with('/')) {
        place.recorded = originalPath;
    } else {
        const auto current = platform::CurrentFolder();
        place.recorded = (current ? *current : std::string()) + "/" + originalPath;
    }
    return place;
}

std::optional<TrashCan::Place> TrashCan::TopTrash(int folder, const std::string& name, int& error) {
    const auto topOpened = platform::TopOfMount(folder);
    if (!topOpened) {
        error = topOpened.error();
        return std::nullopt;
    }
    const platform::UniqueFd& top = *topOpened;
    const auto below = platform::PathBelow(top.Get(), folder);
    if (!below) {
        error = EXDEV;
        return std::nullopt;
    }
    Place place;
    // Paths in a file system's own trash are relative to its top folder.
    place.recorded = below->empty() ? name : *below + "/" + name;
    const std::string topPath = platform::FolderPathOf(top.Get());
    const std::string uid = std::to_string(env_.uid);
    // $top/.Trash/$uid, when .Trash is a real folder with the sticky bit.
    const auto owner = platform::StatusAt(top.Get(), ".Trash");
    if (owner && owner->directory && !owner->link && owner->sticky) {
        if (const auto dotTrash = platform::OpenSubfolder(top.Get(), ".Trash", false)) {
            const auto opened = platform::StatusOf(dotTrash->Get());
            if (opened && opened->directory && opened->sticky) {
                if (auto trash = OwnTrash(dotTrash->Get(), uid.c_str(), env_.uid)) {
                    place.trash = trash.take();
                    place.trashPath = topPath + "/.Trash/" + uid;
                    return place;
                }
            }
        }
    }
    // Else $top/.Trash-$uid, the user's alone.
    const std::string own = ".Trash-" + uid;
    auto trash = OwnTrash(top.Get(), own.c_str(), env_.uid);
    if (!trash) {
        error = trash.error();
        if ((error == EACCES || error == EPERM) && !platform::StatusAt(top.Get(), own.c_str())) {
            error = EXDEV;  // a top folder where this user may make no trash folder
        }
        return std::nullopt;
    }
    place.trash = trash.take();
    place.trashPath = (topPath == "/" ? "" : topPath) + "/" + own;
    return place;
}

platform::SysResult<TrashCan::Entry> TrashCan::MoveIn(int folder, const std::string& name,
                                                      const std::string& originalPath) {
    int error = 0;
    std::optional<Place> place = HomeTrash(folder, originalPath, error);
    const int homeError = error;
    if (!place) {
        error = 0;
        place = TopTrash(folder, name, error);
    }
    if (!place) {
        // Never copied elsewhere. The system's own error says why where there is
        // one (no descriptor left, a full disk, a refusal); EXDEV only where the
        // file's mount offers no trash folder this user can keep.
        const auto systems = [](int e) { return e != 0 && e != EXDEV; };
        error = systems(homeError) ? homeError : systems(error) ? error : EXDEV;
        return platform::SysError{error};
    }
    Entry entry;
    entry.trash_ = place->trashPath;
    auto files = platform::OpenSubfolder(place->trash.Get(), "files", false);
    if (!files) {
        error = files.error();
        return platform::SysError{error};
    }
    auto infos = platform::OpenSubfolder(place->trash.Get(), "info", false);
    if (!infos) {
        error = infos.error();
        return platform::SysError{error};
    }
    entry.files_ = files.take();
    entry.info_ = infos.take();
    const std::string info = "[Trash Info]\nPath=" + EncodePath(place->recorded) +
                             "\nDeletionDate=" + LocalDate() + "\n";
    for (int attempt = 1; attempt < 10000; ++attempt) {
        entry.name_ = EntryName(name, attempt);
        const std::string infoName = entry.name_ + std::string(kInfoSuffix);
        // The .trashinfo reserves the name: made only if no other has it.
        auto infoFile = platform::CreateExclusiveAt(entry.info_.Get(), infoName.c_str(), 0600);
        if (!infoFile) {
            error = infoFile.error();
            if (error == EEXIST) {
                continue;
            }
            return platform::SysError{error};
        }
        error = platform::WriteAllAndSync(infoFile->Get(), info).error();
        infoFile->Reset();
        if (error == 0) {
            error = platform::RenameNoReplace(folder, name.c_str(), entry.files_.Get(),
                                              entry.name_.c_str())
                        .error();
        }
        if (error == 0) {
            return entry;
        }
        // No info without its file.
        (void)platform::UnlinkAt(entry.info_.Get(), infoName.c_str());
        if (error != EEXIST) {
            return platform::SysError{error};
        }
    }
    return platform::SysError{EEXIST};
}

bool TrashCan::IsTopTrashName(std::string_view name) {
    return name == ".Trash" || name.starts_with(".Trash-");
}

bool TrashCan::InHomeTrashLayout(std::string_view path) {
    static constexpr std::string_view kLayout = "/.local/share/Trash";
    for (std::size_t at = path.find(kLayout); at != std::string_view::npos;
         at = path.find(kLayout, at + 1)) {
        const std::size_t end = at + kLayout.size();
        if (end == path.size() || path[end] == '/') {
            return true;
        }
    }
    return false;
}

TrashCan::HomeFolders TrashCan::HomeFoldersFor(
    const std::vector<platform::FolderAbove>& chain) const {
    HomeFolders folders;
    folders.path = env_.dataHome.empty() ? "" : env_.dataHome + "/Trash";
    if (!folders.path.empty()) {
        folders.trash = platform::IdentityOf(folders.path);
    }
    // Only a folder on the home trash's device can be one of its folders.
    if (folders.trash &&
        std::any_of(chain.begin(), chain.end(), [&](const platform::FolderAbove& above) {
            return above.identity.device == folders.trash->device;
        })) {
        folders.files = platform::IdentityOf(folders.path + "/files");
        folders.info = platform::IdentityOf(folders.path + "/info");
    }
    return folders;
}

bool TrashCan::OnTheWay(const std::vector<platform::FolderAbove>& chain, const HomeFolders& home) {
    const auto is = [](const std::optional<FileIdentity>& a, const FileIdentity& b) {
        return a && *a == b;
    };
    // A name at a mount's top is the layout's own mark of a trash folder there.
    return std::any_of(chain.begin(), chain.end(), [&](const platform::FolderAbove& above) {
        return is(home.trash, above.identity) || is(home.files, above.identity) ||
               is(home.info, above.identity) || IsTopTrashName(above.nameAtTop);
    });
}

platform::SysResult<TrashCan::Location> TrashCan::LocationOf(int folder) const {
    Location where;
    const auto climbed = platform::FoldersAbove(folder);
    if (!climbed) {
        return platform::SysError{climbed.error()};
    }
    const std::vector<platform::FolderAbove>& chain = *climbed;
    if (chain.empty()) {
        return where;
    }
    // The home trash, and its files and info folders, which a bind mount may show
    // at a place of their own.
    const HomeFolders homeFolders = HomeFoldersFor(chain);
    const std::string& homeTrash = homeFolders.path;
    const std::optional<FileIdentity>& home = homeFolders.trash;
    const std::optional<FileIdentity>& homeFiles = homeFolders.files;
    const auto is = [](const std::optional<FileIdentity>& a, const FileIdentity& b) {
        return a && *a == b;
    };
    // The kernel's name of the folder tells another user's home trash, which no
    // identity of this process's leads to.
    const std::string kernelPath = platform::FolderPathOf(folder);
    where.inTrash = OnTheWay(chain, homeFolders) || InHomeTrashLayout(kernelPath);
    std::vector<std::uint64_t> mounts;
    for (const platform::FolderAbove& above : chain) {
        if (above.mount != 0) {
            mounts.push_back(above.mount);
        }
    }
    if (!where.inTrash && !mounts.empty()) {
        // A mount on the way that shows a folder in a trash elsewhere.
        const std::vector<platform::MountEntry> inTrash = MountsInTrash();
        where.inTrash = std::any_of(inTrash.begin(), inTrash.end(), [&](const auto& mount) {
            return std::find(mounts.begin(), mounts.end(), mount.id) != mounts.end();
        });
    }
    if (!where.inTrash) {
        return where;
    }
    // The trash folder (holding files/ and info/) whose files folder this may be:
    // the home trash, a mount's ".Trash-UID", or a user's folder in its ".Trash".
    platform::SysResult<platform::UniqueFd> trash = platform::SysError{ENOENT};
    std::optional<FileIdentity> trashIdentity;
    if (is(homeFiles, chain[0].identity)) {
        trash = platform::OpenFolder(homeTrash);
        trashIdentity = home;
    } else if (chain.size() > 1 &&
               (is(home, chain[1].identity) || chain[1].nameAtTop.starts_with(".Trash-") ||
                (chain.size() > 2 && chain[2].nameAtTop == ".Trash") ||
                kernelPath.ends_with("/.local/share/Trash/files"))) {
        trash = platform::OpenParentFolder(folder);
        trashIdentity = chain[1].identity;
    }
    if (!trash) {
        return where;
    }
    const auto opened = platform::StatusOf(trash->Get());
    if (!opened || !is(trashIdentity, opened->identity)) {
        return where;
    }
    const auto files = platform::StatusAt(trash->Get(), "files");
    if (files && files->directory && files->identity == chain[0].identity) {
        where.infoFolder = platform::OpenSubfolder(trash->Get(), "info", false).value_or({});
        // Another mount over it shows another Trash's info folder, whose .trashinfo
        // of the same name belongs to a file still there.
        const auto trashMount = platform::MountOf(trash->Get());
        const auto infoMount =
            where.infoFolder ? platform::MountOf(where.infoFolder.Get()) : std::nullopt;
        if (!trashMount || !infoMount || !(*trashMount == *infoMount)) {
            where.infoFolder = {};
        }
    }
    return where;
}

std::vector<platform::MountEntry> TrashCan::MountsInTrash() const {
    // Kept while the mount table and the home trash stay as they were: telling
    // costs a climb from each overlay's layers, and a deletion asks for each file.
    static std::mutex lock;
    static std::uint64_t version = 0;
    static std::string dataHome;
    static std::optional<FileIdentity> homeTrash;
    static std::vector<platform::MountEntry> found;
    const std::shared_ptr<const platform::MountTable> table = platform::CurrentMounts();
    const std::optional<FileIdentity> home =
        env_.dataHome.empty() ? std::nullopt : platform::IdentityOf(env_.dataHome + "/Trash");
    const std::lock_guard held(lock);
    if (table->version == 0 || table->version != version || env_.dataHome != dataHome ||
        home != homeTrash) {
        found = MountsInTrash(table->mounts);
        version = table->version;
        dataHome = env_.dataHome;
        homeTrash = home;
    }
    return found;
}

std::vector<platform::MountEntry> TrashCan::MountsInTrash(
    const std::vector<platform::MountEntry>& mounts) const {
    std::vector<platform::MountEntry> found;
    // Where the home trash lies in its file system, as a mount's root is told.
    std::optional<platform::MountEntry> home;
    const platform::UniqueFd homeTrash =
        env_.dataHome.empty() ? platform::UniqueFd()
                              : platform::OpenFolder(env_.dataHome + "/Trash").value_or({});
    const auto homeMount = homeTrash ? platform::MountOf(homeTrash.Get()) : std::nullopt;
    if (homeMount && !homeMount->byDevice) {
        const auto top = platform::TopOfMount(homeTrash.Get());
        const auto below = top ? platform::PathBelow(top->Get(), homeTrash.Get()) : std::nullopt;
        const auto mount = std::find_if(mounts.begin(), mounts.end(),
                                        [&](const auto& m) { return m.id == homeMount->mount; });
        if (below && mount != mounts.end()) {
            home = *mount;
            home->root = JoinedPath(mount->root, *below);
        }
    }
    for (const platform::MountEntry& mount : mounts) {
        if (mount.root == "/") {
            continue;  // a whole file system
        }
        if ((home && mount.device == home->device && AtOrBelow(mount.root, home->root)) ||
            InHomeTrashLayout(mount.root)) {
            found.push_back(mount);
            continue;
        }
        // A trash's name directly below the top of the file system, or of a mount
        // of a folder of it (a subvolume's).
        std::string above = "/";
        for (const std::string& part : PathParts(mount.root)) {
            const bool atTop =
                above == "/" || std::any_of(mounts.begin(), mounts.end(), [&](const auto& m) {
                    return m.device == mount.device && m.root == above;
                });
            if (atTop && IsTopTrashName(part)) {
                found.push_back(mount);
                break;
            }
            above = JoinedPath(above, part);
        }
    }
    // An overlay with a layer in a trash shows that trash's files as its own. The
    // way up from a layer is told as a base's is, but for overlays in turn.
    std::vector<std::uint64_t> bound;
    for (const platform::MountEntry& mount : found) {
        bound.push_back(mount.id);
    }
    for (const platform::MountEntry& mount : mounts) {
        if (mount.layers.empty()) {
            continue;
        }
        for (const std::string& layer : mount.layers) {
            // A relative name was taken from a folder no longer known.
            const platform::UniqueFd fd = layer.starts_with('/')
                                              ? platform::OpenFolder(layer).value_or({})
                                              : platform::UniqueFd();
            const auto chain = fd ? platform::FoldersAbove(fd.Get()).value_or({})
                                  : std::vector<platform::FolderAbove>{};
            const bool inTrash =
                OnTheWay(chain, HomeFoldersFor(chain)) ||
                (fd && InHomeTrashLayout(platform::FolderPathOf(fd.Get()))) ||
                std::any_of(chain.begin(), chain.end(), [&](const platform::FolderAbove& above) {
                    return above.mount != 0 &&
                           std::find(bound.begin(), bound.end(), above.mount) != bound.end();
                });
            if (inTrash) {
                found.push_back(mount);
                break;
            }
        }
    }
    return found;
}

std::vector<FileIdentity> TrashCan::ShownByMounts() const {
    std::vector<FileIdentity> shown;
    for (const platform::MountEntry& mount : MountsInTrash()) {
        if (const auto identity = platform::IdentityOfMountTop(mount)) {
            shown.push_back(*identity);
        }
    }
    return shown;
}

platform::SysResult<void> TrashCan::DropInfo(int infoFolder, const std::string& name) {
    return platform::UnlinkAt(infoFolder, (name + std::string(kInfoSuffix)).c_str());
}

platform::SysResult<void> TrashCan::TakeBack(const Entry& entry, int folder,
                                             const std::string& name) {
    auto back =
        platform::RenameNoReplace(entry.files_.Get(), entry.name_.c_str(), folder, name.c_str());
    if (back) {
        (void)platform::UnlinkAt(entry.info_.Get(),
                                 (entry.name_ + std::string(kInfoSuffix)).c_str());
    }
    return back;
}

}  // namespace pairsift
