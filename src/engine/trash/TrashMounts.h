// The mounts that show a folder of a Trash somewhere else: a bind mount of a
// trashed folder, or an overlay with a layer in a Trash. Their tops are Trash
// folders that no climb through ".." from below them leads to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/FileIdentity.h"
#include "platform/Mounts.h"
#include "trash/TrashPlaces.h"

namespace pairsift {

class TrashMounts {
  public:
    explicit TrashMounts(TrashPlaces places);

    // The folders that a mount of their own shows elsewhere although they lie in a
    // trash (a bind mount of a trashed folder): ".." from such a mount's top leads
    // out of the mount, never through the trash above it. Only the mount's top
    // is to be taken for one by its identity: the same folder in the trash is
    // below the trash there.
    std::vector<FileIdentity> ShownByMounts() const;

    // Of this process's mounts now, those whose top is a folder in a trash, and
    // the overlays with a layer in one.
    std::vector<platform::MountEntry> InTrash() const;

  private:
    // The same of the mounts listed.
    std::vector<platform::MountEntry> InTrash(
        const std::vector<platform::MountEntry>& mounts) const;
    // The home trash's mount, its root told as the folder of its file system
    // the home trash is.
    std::optional<platform::MountEntry> HomeTrashMount(
        const std::vector<platform::MountEntry>& mounts) const;
    // Whether an overlay has a layer whose way up meets a trash, or one of the
    // mounts bound (those already found in a trash).
    bool LayerInTrash(const platform::MountEntry& overlay,
                      const std::vector<std::uint64_t>& bound) const;

    TrashPlaces places_;
};

}  // namespace pairsift
