// The memory of a one-tree check of FILES files that exist in memory alone: a fake
// walk shaped like the bench generator's tree (tests/support/FakeTree.h) through
// the real listing, the selection and the pairing, each sample's fingerprint made
// up instead of read. Prints the files, the pairs, the time of each stage and the
// peak resident memory, whole and per listed file.
//   pairsift-bench-memory FILES
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FakeTree.h"
#include "core/ReaderThresholds.h"
#include "core/SearchView.h"
#include "core/YieldPacer.h"
#include "listing/WantedExtensions.h"
#include "pairing/DuplicatePairing.h"

namespace {

// Counts what a check reports and shows nothing.
class CountingView : public pairsift::SearchView {
  public:
    std::uint64_t pairs = 0;
    std::uint64_t unreadable = 0;

    pairsift::SearchRequest ReadRequest() override { return {}; }
    bool ReadSameExtensionOnly() override { return false; }
    void SetTargetFolderText(const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void RepaintWindow() override {}
    void RepaintStatus() override {}
    void SetCompareProgress(const std::string&) override {}
    void Yield() override {}
    void Warn(const std::string&) override {}
    void ShowCounts(std::int64_t, std::int64_t, std::int64_t, std::uint64_t) override {}
    void ClearResults() override {}
    void NoteUnreadable(const std::string&, const std::string&) override { ++unreadable; }
    void AddDuplicatePair(const pairsift::ListedFile&, std::uint64_t,
                          const pairsift::ListedFile&) override {
        ++pairs;
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::uint64_t PeakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strtoull(argv[1], nullptr, 10) == 0) {
        std::fprintf(stderr, "usage: %s FILES\n", argv[0]);
        return 2;
    }
    const std::uint64_t files = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t before = PeakBytes();
    const pairsift::test::FakeTree tree(files);
    const std::string root = "/fake/tree-" + std::to_string(files) + "/";

    auto start = std::chrono::steady_clock::now();
    pairsift::FileListing listing;
    tree.Walk(listing, root);
    const double walked = Seconds(start);
    const std::uint64_t listed = listing.size();

    // As the benchmark check asks: every kind, and txt and exe.
    start = std::chrono::steady_clock::now();
    pairsift::SearchRequest request;
    request.audio = true;
    request.userExtensions = "txt exe";
    const pairsift::FileListing selection =
        pairsift::SelectWanted(listing, pairsift::BuildWantedExtensions(request));
    const double selected = Seconds(start);

    start = std::chrono::steady_clock::now();
    CountingView view;
    pairsift::YieldPacer pacer(view, std::chrono::milliseconds(50));
    pairsift::PairingOptions options;
    options.baseRootLength = static_cast<std::uint32_t>(root.size());
    options.targetRootLength = options.baseRootLength;
    options.ioThreads = pairsift::kDefaultIoThreads;
    options.readSample = [&tree](const pairsift::FileListing& list, std::uint32_t entry) {
        return tree.Print(list, entry);
    };
    pairsift::PairDuplicates(view, pacer, selection, selection, options);
    const double paired = Seconds(start);

    const std::uint64_t peak = PeakBytes();
    std::printf("%llu files listed, %zu selected, %llu pairs, %llu unreadable\n",
                static_cast<unsigned long long>(listed), selection.size(),
                static_cast<unsigned long long>(view.pairs),
                static_cast<unsigned long long>(view.unreadable));
    std::printf("walk %.2f s, selection %.2f s, pairing %.2f s\n", walked, selected, paired);
    std::printf("peak memory %.1f MB (%.1f MB at the start), %.1f bytes per listed file\n",
                static_cast<double>(peak) / 1e6, static_cast<double>(before) / 1e6,
                static_cast<double>(peak) / static_cast<double>(listed));
    return 0;
}
