// The result list's own cost: 200,000 pairs added to a shown list, then the batch
// pass over its 400,000 rows (file deletion stubbed out), the memory a row takes
// beyond its path text, and 100,000 pairs of a shown list sorted by a header.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ResultListModel.h"

namespace {

constexpr int kPairs = 200000;

std::vector<std::string> MakePaths(const char* side) {
    std::vector<std::string> paths;
    paths.reserve(kPairs);
    for (int i = 0; i < kPairs; ++i) {
        paths.push_back(std::string("/home/user/pictures/") + side + "/2024/album-" +
                        std::to_string(i % 97) + "/IMG_" + std::to_string(100000 + i) + ".jpg");
    }
    return paths;
}

const std::vector<std::string>& BasePaths() {
    static const std::vector<std::string> paths = MakePaths("base");
    return paths;
}
const std::vector<std::string>& TargetPaths() {
    static const std::vector<std::string> paths = MakePaths("target");
    return paths;
}

void Fill(ResultListModel& model) {
    for (int i = 0; i < kPairs; ++i) {
        const auto root = static_cast<std::uint32_t>(sizeof "/home/user/pictures/" - 1);
        model.AddPair(pairsift::ListedFile{BasePaths()[i], root, {1, 2}}, 123456,
                      pairsift::ListedFile{TargetPaths()[i], root, {1, 3}});
    }
}

// The model in a list view on screen, as in the window.
struct ShownList {
    ResultListModel model;
    QTreeView view;
    ShownList() {
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(800, 500);
        view.show();
        QCoreApplication::processEvents();
    }
};

void BM_AddPairs(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ShownList list;
        state.ResumeTiming();
        Fill(list.model);
        QCoreApplication::processEvents();  // the view catches up, as at a yield
    }
    state.counters["rows"] = 2.0 * kPairs;
}

// Pairs first to first + count, as a check hands them over in one block.
std::vector<pairsift::FoundPair> Block(int first, int count) {
    const auto root = static_cast<std::uint32_t>(sizeof "/home/user/pictures/" - 1);
    std::vector<pairsift::FoundPair> pairs;
    for (int i = first; i < std::min(first + count, kPairs); ++i) {
        pairs.push_back(pairsift::FoundPair{pairsift::ListedFile{BasePaths()[i], root, {1, 2}},
                                            123456,
                                            pairsift::ListedFile{TargetPaths()[i], root, {1, 3}}});
    }
    return pairs;
}

// The pairs handed to a shown list in blocks of range(0) pairs, the list laid out
// and painted after each, as at a check's refreshes.
void BM_AddPairBlocks(benchmark::State& state) {
    const auto block = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ShownList list;
        list.model.DeferNewRows(true);
        state.ResumeTiming();
        for (int first = 0; first < kPairs; first += block) {
            state.PauseTiming();
            std::vector<pairsift::FoundPair> pairs = Block(first, block);
            state.ResumeTiming();
            list.model.AddPairs(std::move(pairs));
            list.model.Flush();
            QCoreApplication::processEvents();
        }
    }
    state.counters["rows"] = 2.0 * kPairs;
    state.counters["refreshes"] = (kPairs + block - 1) / block;
}

// As above, in blocks of 1,000 pairs, to a list the user sorted by size before
// the first block: each block goes to its places among the rows shown.
void BM_AddPairBlocksSorted(benchmark::State& state) {
    constexpr int kBlock = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        ShownList list;
        list.model.SortPairs(pairsift::PairOrder::SizeDescending);
        state.ResumeTiming();
        for (int first = 0; first < kPairs; first += kBlock) {
            state.PauseTiming();
            std::vector<pairsift::FoundPair> pairs = Block(first, kBlock);
            for (pairsift::FoundPair& pair : pairs) {
                pair.size = (static_cast<std::uint64_t>(first) * 2654435761U +
                             pair.base.path.size() * 7919U) %
                                5000000 +
                            1;
            }
            state.ResumeTiming();
            list.model.AddPairs(std::move(pairs));
            QCoreApplication::processEvents();
        }
    }
    state.counters["rows"] = 2.0 * kPairs;
}

void BM_BatchDelete(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ShownList list;
        Fill(list.model);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const ResultListModel::BatchTargets targets = list.model.TargetPairs();
        list.model.ApplyOutcomes(
            targets.rows, std::vector<std::optional<pairsift::DeletionOutcome>>(
                              targets.rows.size(),
                              pairsift::DeletionOutcome{pairsift::DeletionVerdict::Deleted}));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list.model.rowCount());
    }
}

// 100,000 pairs of sizes in no order, shown and with one row selected, sorted
// into the order range(0) names (a PairOrder), from the check's order each time.
void BM_SortPairs(benchmark::State& state) {
    constexpr int kSorted = 100000;
    const auto order = static_cast<pairsift::PairOrder>(state.range(0));
    ShownList list;
    const auto root = static_cast<std::uint32_t>(sizeof "/home/user/pictures/" - 1);
    for (int i = 0; i < kSorted; ++i) {
        // Sizes scattered over a wide range, some shared.
        const std::uint64_t size = (static_cast<std::uint64_t>(i) * 2654435761U) % 5000000 + 1;
        list.model.AddPair(pairsift::ListedFile{BasePaths()[i], root, {1, 2}}, size,
                           pairsift::ListedFile{TargetPaths()[i], root, {1, 3}});
    }
    list.view.selectionModel()->select(list.model.index(kSorted, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        list.model.SortPairs(pairsift::PairOrder::Found);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        list.model.SortPairs(order);
        QCoreApplication::processEvents();  // the view lays itself out again
    }
    state.counters["pairs"] = kSorted;
}

// The heap in use, large blocks of their own included: a list's vectors may be
// mapped apart from the heap or not, depending on what was freed before.
std::size_t BytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// range(0) 0: pairs added one by one; else in blocks of that many pairs.
void BM_MemoryPerRow(benchmark::State& state) {
    const auto block = static_cast<int>(state.range(0));
    std::size_t pathText = 0;
    for (int i = 0; i < kPairs; ++i) {
        pathText += BasePaths()[i].size() + 1 + TargetPaths()[i].size() + 1;
    }
    double perRow = 0;
    for (auto _ : state) {
        const std::size_t before = BytesInUse();
        auto model = std::make_unique<ResultListModel>();
        if (block == 0) {
            Fill(*model);
        }
        for (int first = 0; block > 0 && first < kPairs; first += block) {
            model->AddPairs(Block(first, block));
        }
        const std::size_t after = BytesInUse();
        perRow =
            (static_cast<double>(after - before) - static_cast<double>(pathText)) / (2.0 * kPairs);
    }
    state.counters["bytes_per_row_beyond_paths"] = perRow;
}

BENCHMARK(BM_AddPairs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddPairBlocks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(kPairs);
BENCHMARK(BM_AddPairBlocksSorted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BatchDelete)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortPairs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Arg(static_cast<int>(pairsift::PairOrder::SizeDescending))
    ->Arg(static_cast<int>(pairsift::PairOrder::SizeAscending))
    ->Arg(static_cast<int>(pairsift::PairOrder::BasePath));
BENCHMARK(BM_MemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(5000);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
