// Which mount a folder is on, and where that mount begins. A rename works only
// within one mount, so the Trash a file can go to is decided by mounts, not by
// path text: a bind mount, a link onto another file system or an overlay all
// look like plain folders by their paths.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SysResult.h"
#include "UniqueFd.h"
#include "core/FileIdentity.h"

namespace pairsift::platform {

struct MountPlace {
    // The mount's id where the kernel reports one, else the file system's device
    // (then two mounts of one file system look alike).
    std::uint64_t mount = 0;
    bool byDevice = false;
};

std::optional<MountPlace> MountOf(int fd);

// The mount of the nearest existing folder on the way to path (which itself may
// not exist yet), following links as the path does.
std::optional<MountPlace> MountOfPath(const std::string& path);

// The root folder of the mount that folder is on, found by climbing ".." until the
// mount changes or there is nowhere higher to go. Opened only to work in (as a
// folder for the *At calls), which needs no right to read it or any folder on
// the way.
SysResult<UniqueFd> TopOfMount(int folder);

// One folder on the way from an open folder up to the root.
struct FolderAbove {
    FileIdentity identity;
    // The root folder of a mount (bind mounts included).
    bool mountTop = false;
    // Its name in the next folder up, told only where that folder is a mount's top
    // (checked against that entry's identity); else, or where it cannot be told, empty.
    std::string nameAtTop;
    // Where it is a mount's top: that mount's id, where the system tells; else 0.
    std::uint64_t mount = 0;
};

// The folder itself, then each folder above it up to the root, as ".." leads: out
// of mounts too, and never by a path's text. Fails where a step cannot be taken.
SysResult<std::vector<FolderAbove>> FoldersAbove(int folder);

// A mount as this process's mount table lists it.
struct MountEntry {
    std::uint64_t id = 0;
    // Its file system's device as the table gives it: alike for every mount of one
    // file system, subvolumes included.
    std::uint64_t device = 0;
    // The folder of its file system shown at its top: "/" but for a bind mount of
    // a folder (or a subvolume).
    std::string root;
    // Where it is shown.
    std::string point;
    // Of an overlay: the folders of its layers (lower, data and upper) as they were
    // named when it was mounted, which may be relative to the mounting process's
    // folder then.
    std::vector<std::string> layers;
};

// This process's mounts, as the table was last read: read again only once the
// system says it changed (each read costs as much as many calls), so asking for
// every file costs little. version grows with each read; empty mounts where the
// table cannot be read.
struct MountTable {
    std::uint64_t version = 0;
    std::vector<MountEntry> mounts;
};
std::shared_ptr<const MountTable> CurrentMounts();

// The identity of the folder at a mount's top, where that mount is still the one
// shown at its point (not covered by another, nor gone).
std::optional<FileIdentity> IdentityOfMountTop(const MountEntry& mount);

// The path by which an open folder is reached now, as the kernel names it; empty
// when it cannot say (too long, or the folder was removed).
std::string FolderPathOf(int folder);

// Whether an open file or folder lies on an overlay: a file there may have its
// metadata in one layer and its data in a file of another.
bool OnOverlay(int fd);

// The folders that the overlay an open file or folder lies on may take a file's
// data from: each of its layers that the mount table names by an absolute path,
// and where a layer lies on an overlay in turn, that one's. Empty where the table
// does not tell (another mount namespace, no mount ids).
std::vector<FileIdentity> OverlayLayers(int fd);

// Whether removing a name of the open file shows at once in its link count. Not
// where the system keeps a removed file that is open under a hidden name (NFS,
// SMB, FUSE, 9p, Ceph, AFS) or counts the names of a file in another layer (an
// overlay).
bool RemovalLowersLinkCount(int fd);

inline bool operator==(const MountPlace& a, const MountPlace& b) {
    return a.mount == b.mount && a.byDevice == b.byDevice;
}

}  // namespace pairsift::platform

namespace pairsift::platform {

// The path of folder below top (an ancestor on the same mount), without a
// leading "/"; empty for top itself; nullopt when top is not above folder.
std::optional<std::string> PathBelow(int top, int folder);

}  // namespace pairsift::platform
