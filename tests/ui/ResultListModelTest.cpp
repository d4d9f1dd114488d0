#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>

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

TEST(ResultListModel, BatchPassOffersRowsInOrderWithTheirPartners) {
    ResultListModel model;
    model.AddPair(PathOnly("/b/1"), 1, PathOnly("/t/1"));
    model.AddPair(PathOnly("/b/2"), 2, PathOnly("/t/2"));
    std::vector<std::string> seen;
    model.RemoveRowsIf([&](const ResultListModel::RowView& row) {
        seen.push_back(row.caption + ":" + row.file.path + ">" + row.partner.path);
        return row.caption.empty();
    });
    EXPECT_EQ(seen,
              (std::vector<std::string>{"1:/b/1>/t/1", ":/t/1>/b/1", "2:/b/2>/t/2", ":/t/2>/b/2"}));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.Path(1), "/b/2");
}

TEST(ResultListModel, AFailingBatchPassKeepsTheRestOfTheList) {
    ResultListModel model;
    for (int i = 0; i < 3; ++i) {
        model.AddPair(PathOnly("/b/" + std::to_string(i)), 1, PathOnly("/t/" + std::to_string(i)));
    }
    int calls = 0;
    EXPECT_THROW(model.RemoveRowsIf([&](const ResultListModel::RowView&) {
        if (++calls == 3) {
            throw std::runtime_error("stop");
        }
        return true;
    }),
                 std::runtime_error);
    ASSERT_EQ(model.rowCount(), 4);  // two removed, the rest kept in order
    EXPECT_EQ(model.Path(0), "/b/1");
    EXPECT_EQ(model.Path(3), "/t/2");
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

}  // namespace
