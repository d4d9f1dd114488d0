// Walks one folder as a check does and prints the number of files and their total
// size, so the walk alone can be timed against find.
#include <cstdio>
#include <string>

#include "check/FindDuplicates.h"
#include "listing/FolderWalk.h"
#include "text/TextUtils.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    pairsift::FileListing list;
    pairsift::WalkOptions options;
    options.ioThreads = pairsift::kDefaultIoThreads;  // as a check walks
    pairsift::ListFilesRecursive(list, pairsift::NormalizedFolder(argv[1]), {}, options);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        total += list.Size(i);
    }
    std::printf("%zu files, %llu bytes\n", list.size(), static_cast<unsigned long long>(total));
    return 0;
}
