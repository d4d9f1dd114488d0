#include <gtest/gtest.h>

#include <QSignalSpy>

#include <optional>
#include <string>
#include <vector>

#include "ListedFiles.h"
#include "ResultListModel.h"

namespace {

using pairsift::test::PathOnly;

TEST(ResultListModel, NumbersPairsByTheRowsPresent) {
    ResultListModel model;
    model.AddPair(PathOnly("/b/1"), 4096, PathOnly("/t/1"));
    model.AddPair(PathOnly("/b/2"), 7, PathOnly("/t/2"));
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.Caption(0), "1");
    EXPECT_EQ(model.Caption(2), "2");
    EXPECT_EQ(model.SizeText(0), "4,096");
    EXPECT_EQ(model.SizeText(1), "");
    EXPECT_EQ(model.Path(3), "/t/2");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);

    model.RemoveRow(0);
    model.RemoveRow(0);  // both rows of pair 1
    model.AddPair(PathOnly("/b/3"), 1, PathOnly("/t/3"));
    EXPECT_EQ(model.Caption(2), "2");  // repeats the number of the last pair before it
}

std::vector<std::optional<pairsift::DeletionOutcome>> AllDeleted(std::size_t count) {
    return std::vector<std::optional<pairsift::DeletionOutcome>>(
        count, pairsift::DeletionOutcome{pairsift::DeletionVerdict::Deleted});
}

// A batch takes the rows whose first column is empty, in row order, each with its
// partner as the file it must equal; a base row the user emptied is one too.
TEST(ResultListModel, BatchTakesEmptyRowsInOrderWithTheirPartners) {
    ResultListModel model;
    model.AddPair(PathOnly("/b/1"), 1, PathOnly("/t/1"));
    model.AddPair(PathOnly("/b/2"), 2, PathOnly("/t/2"));
    ASSERT_TRUE(model.setData(model.index(2, ResultListModel::NumberColumn), "", Qt::EditRole));
    ASSERT_TRUE(model.setData(model.index(3, ResultListModel::NumberColumn), "x", Qt::EditRole));
    const ResultListModel::BatchTargets targets = model.TargetPairs();
    std::vector<std::string> seen;
    for (const pairsift::BatchPair& pair : targets.pairs) {
        seen.push_back(pair.target.path + ">" + pair.base.path + ":" + std::to_string(pair.size));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"/t/1>/b/1:1", "/b/2>/t/2:2"}));
    ASSERT_EQ(targets.rows.size(), 2U);
    model.ApplyOutcomes(targets.rows, AllDeleted(targets.rows.size()));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.Path(0), "/b/1");
    EXPECT_EQ(model.Path(1), "/t/2");
}

// A batch that ends early (stopped, or failed) removes the rows it settled and
// keeps the rest in order.
TEST(ResultListModel, AnUnfinishedBatchKeepsTheRestOfTheList) {
    ResultListModel model;
    for (int i = 0; i < 3; ++i) {
        model.AddPair(PathOnly("/b/" + std::to_string(i)), 1, PathOnly("/t/" + std::to_string(i)));
    }
    for (const int row : {0, 2, 4}) {
        model.setData(model.index(row, ResultListModel::NumberColumn), "", Qt::EditRole);
    }
    const ResultListModel::BatchTargets targets = model.TargetPairs();
    ASSERT_EQ(targets.rows.size(), 6U);
    auto outcomes = AllDeleted(2);
    outcomes.emplace_back(pairsift::DeletionOutcome{pairsift::DeletionVerdict::Stopped});
    outcomes.emplace_back(std::nullopt);  // not reached
    model.ApplyOutcomes(targets.rows, outcomes);
    ASSERT_EQ(model.rowCount(), 4);  // two removed, the rest kept in order
    EXPECT_EQ(model.Path(0), "/b/1");
    EXPECT_EQ(model.Path(3), "/t/2");
    EXPECT_FALSE(model.KeptOutcome(0));  // stopped at: left as it was
}

TEST(ResultListModel, DeferredRowsArriveAtOnceAndKeepTheirNumbers) {
    ResultListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.DeferNewRows(true);
    for (int i = 0; i < 3; ++i) {
        model.AddPair(PathOnly("/b/" + std::to_string(i)), 1, PathOnly("/t/" + std::to_string(i)));
    }
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(inserted.count(), 0);
    model.Flush();
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(inserted.count(), 1);  // one layout for the three pairs
    EXPECT_EQ(model.Caption(4), "3");
    model.AddPair(PathOnly("/b/3"), 1, PathOnly("/t/3"));
    model.DeferNewRows(false);  // the end of a check shows what is left
    EXPECT_EQ(model.rowCount(), 8);
    model.AddPair(PathOnly("/b/4"), 1, PathOnly("/t/4"));
    EXPECT_EQ(model.rowCount(), 10);
}

// A block of pairs reaches views as one insertion of all its rows, not a row at a
// time; an empty block tells them nothing; while deferring, blocks wait for Flush.
TEST(ResultListModel, ABlockOfPairsArrivesInOneInsertion) {
    const auto block = [](int first, int count) {
        std::vector<pairsift::FoundPair> pairs;
        for (int i = first; i < first + count; ++i) {
            pairs.push_back(pairsift::FoundPair{PathOnly("/b/" + std::to_string(i)), 1,
                                                PathOnly("/t/" + std::to_string(i))});
        }
        return pairs;
    };
    ResultListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.AddPairs(block(1, 3));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 5);
    model.AddPairs({});
    EXPECT_EQ(inserted.count(), 1);
    model.DeferNewRows(true);
    model.AddPairs(block(4, 2));
    model.AddPairs(block(6, 1));
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.RowsAdded(), 12);
    model.Flush();
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 6);
    EXPECT_EQ(inserted[1][2].toInt(), 11);
    EXPECT_EQ(model.Caption(10), "6");
    EXPECT_EQ(model.Path(11), "/t/6");
}

}  // namespace
