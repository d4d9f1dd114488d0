// The result list's own cost: 200,000 pairs added to a shown list, then the batch
// pass over its 400,000 rows (file deletion stubbed out), and the memory a row
// takes beyond its path text.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QTreeView>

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

void BM_MemoryPerRow(benchmark::State& state) {
    std::size_t pathText = 0;
    for (int i = 0; i < kPairs; ++i) {
        pathText += BasePaths()[i].size() + 1 + TargetPaths()[i].size() + 1;
    }
    double perRow = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto model = std::make_unique<ResultListModel>();
        Fill(*model);
        const std::size_t after = mallinfo2().uordblks;
        perRow =
            (static_cast<double>(after - before) - static_cast<double>(pathText)) / (2.0 * kPairs);
    }
    state.counters["bytes_per_row_beyond_paths"] = perRow;
}

BENCHMARK(BM_AddPairs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchDelete)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
