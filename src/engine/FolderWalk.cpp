#include "FolderWalk.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/Platform.h"

namespace pairsift {
namespace {

class Walker {
  public:
    Walker(KTStringList& list, const std::function<void()>& tick) : list_(list), tick_(tick) {}

    void Walk(const std::string& folder) {
        std::vector<platform::DirectoryEntry> entries;
        FileIdentity self;
        if (!platform::ReadDirectory(folder, entries, self)) {
            return;
        }
        if (!visited_.insert(self).second) {
            return;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        std::string path;
        for (auto& entry : entries) {
            if (tick_) {
                tick_();
            }
            if (entry.kind == platform::EntryKind::Other) {
                continue;  // FIFOs, sockets, devices, dangling links
            }
            path.reserve(folder.size() + entry.name.size() + 1);
            path.assign(folder).append(entry.name);
            if (entry.kind == platform::EntryKind::Directory) {
                if (visited_.count(entry.identity) == 0) {
                    path += '/';
                    Walk(path);
                }
            } else {
                list_.Add(path, entry.size, entry.identity);
            }
        }
    }

  private:
    KTStringList& list_;
    const std::function<void()>& tick_;
    std::set<FileIdentity> visited_;
};

}  // namespace

void ListFilesRecursive(KTStringList& list, const std::string& folder,
                        const std::function<void()>& tick) {
    Walker(list, tick).Walk(folder);
}

}  // namespace pairsift
