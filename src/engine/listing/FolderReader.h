#pragma once

#include <stop_token>

#include "listing/EntryFilter.h"
#include "listing/FolderNode.h"
#include "listing/FolderWalk.h"
#include "listing/LookLane.h"

namespace pairsift {

// Reads one open folder into its node, on any reader: identifies it, lists its
// entries unless the walk does not enter it, puts back the leftovers of ours,
// looks at the entries in byte order of their names that the walk may take, and
// sifts them.
class FolderReader {
  public:
    explicit FolderReader(const WalkOptions& options) : options_(options), filter_(options) {}

    // Returns the errno that ended the listing early, or 0; what was read before
    // stays in the node. Read again, a node starts afresh. The entries are looked
    // at through the reader's lane.
    int Read(FolderNode& node, int fd, const std::stop_token& stop, LookLane& lane) const;

  private:
    const WalkOptions& options_;
    EntryFilter filter_;
};

}  // namespace pairsift
