#include "results/PairList.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ListedFiles.h"

namespace {

using pairsift::AppliedOutcomes;
using pairsift::BatchTargets;
using pairsift::DeletionOutcome;
using pairsift::DeletionVerdict;
using pairsift::ListedRowKey;
using pairsift::PairList;
using pairsift::test::PathOnly;
using Outcomes = std::vector<std::optional<DeletionOutcome>>;
using Strings = std::vector<std::string>;

// Pairs /b/i and /t/i for i in 1..count, of size i.
PairList ListOf(int count) {
    PairList list;
    for (int i = 1; i <= count; ++i) {
        list.AddPair(PathOnly("/b/" + std::to_string(i)), static_cast<std::uint64_t>(i),
                     PathOnly("/t/" + std::to_string(i)));
    }
    return list;
}

std::vector<std::string> Paths(const PairList& list) {
    std::vector<std::string> paths;
    for (std::size_t row = 0; row < list.Rows(); ++row) {
        paths.push_back(list.File(row).path);
    }
    return paths;
}

// The batch takes every row with an empty caption, in row order, each with its
// partner as the file it must equal: target rows, and base rows the user emptied;
// a target row the user gave a caption is left out.
TEST(PairList, TargetsAreTheRowsWithAnEmptyCaption) {
    PairList list = ListOf(3);
    list.SetCaption(2, "");   // base /b/2
    list.SetCaption(3, "x");  // target /t/2
    const BatchTargets targets = list.TargetPairs();
    std::vector<std::string> seen;
    for (const pairsift::BatchPair& pair : targets.pairs) {
        seen.push_back(pair.target.path + ">" + pair.base.path + ":" + std::to_string(pair.size));
    }
    EXPECT_EQ(seen, (Strings{"/t/1>/b/1:1", "/b/2>/t/2:2", "/t/3>/b/3:3"}));
    ASSERT_EQ(targets.rows.size(), 3U);
    EXPECT_FALSE(targets.rows[0].base);
    EXPECT_TRUE(targets.rows[1].base);
    EXPECT_EQ(targets.rows[1].pair, targets.rows[0].pair + 1);
}

// Outcomes reach their rows by pair, not by place: rows removed or brought in
// meanwhile shift nothing. Gone files leave the list, kept ones are marked with
// why, stopped ones and rows the batch did not reach stay as they were.
TEST(PairList, OutcomesFindTheirRowsAfterTheListChanged) {
    PairList list = ListOf(4);
    const BatchTargets targets = list.TargetPairs();              // /t/1 .. /t/4
    ASSERT_EQ(list.RemoveRow(0), std::optional<std::size_t>(0));  // /b/1: /t/1 now alone
    ASSERT_EQ(list.RemoveRow(2), std::optional<std::size_t>(1));  // /t/2 gone meanwhile...
    ASSERT_EQ(list.RemoveRow(1), std::nullopt);                   // ...and then /b/2
    const DeletionOutcome kept{DeletionVerdict::Failed, 13, true};
    const Outcomes outcomes{DeletionOutcome{DeletionVerdict::AlreadyGone},
                            DeletionOutcome{DeletionVerdict::Deleted}, kept,
                            DeletionOutcome{DeletionVerdict::Stopped}};
    std::size_t rowsBefore = 0;
    const AppliedOutcomes applied =
        list.ApplyOutcomes(targets.rows, outcomes, [&] { rowsBefore = list.Rows(); });
    EXPECT_EQ(rowsBefore, 5U);  // told while the list was still whole
    EXPECT_TRUE(applied.removed);
    EXPECT_TRUE(applied.kept);
    EXPECT_EQ(applied.newRow, (std::vector<int>{-1, 0, 1, 2, 3}));
    EXPECT_EQ(Paths(list), (Strings{"/b/3", "/t/3", "/b/4", "/t/4"}));
    EXPECT_FALSE(list.KeptOutcome(0));
    ASSERT_TRUE(list.KeptOutcome(1));
    EXPECT_EQ(list.KeptOutcome(1)->verdict, DeletionVerdict::Failed);
    EXPECT_EQ(list.KeptOutcome(1)->error, 13);
    EXPECT_TRUE(list.KeptOutcome(1)->aboutCopy);
    EXPECT_FALSE(list.KeptOutcome(3));  // stopped at: not kept
    EXPECT_FALSE(list.Lone(1));
}

// Fewer outcomes than rows (a batch that failed part way) settle only the rows
// reached; with nothing removed, nobody is told of a removal.
TEST(PairList, ABatchCutShortSettlesOnlyTheRowsItReached) {
    PairList list = ListOf(3);
    const BatchTargets targets = list.TargetPairs();
    bool told = false;
    const AppliedOutcomes applied =
        list.ApplyOutcomes(targets.rows, Outcomes{DeletionOutcome{DeletionVerdict::ContentsDiffer}},
                           [&] { told = true; });
    EXPECT_FALSE(told);
    EXPECT_FALSE(applied.removed);
    EXPECT_TRUE(applied.kept);
    EXPECT_EQ(list.Rows(), 6U);
    EXPECT_TRUE(list.KeptOutcome(1));
    EXPECT_FALSE(list.KeptOutcome(3));
}

// A pair's id is never given again, also after Clear: outcomes and an undo meant
// for the cleared list touch nothing of the new one.
TEST(PairList, IdsOfAClearedListReachNothing) {
    PairList list = ListOf(2);
    const BatchTargets old = list.TargetPairs();
    list.Clear();
    EXPECT_EQ(list.LargestSize(), 0U);
    list.AddPair(PathOnly("/b/new"), 5, PathOnly("/t/new"));
    list.AddPair(PathOnly("/b/new2"), 6, PathOnly("/t/new2"));
    const BatchTargets now = list.TargetPairs();
    for (const ListedRowKey& key : now.rows) {
        for (const ListedRowKey& stale : old.rows) {
            EXPECT_NE(key.pair, stale.pair);
        }
    }
    const Outcomes deleted(old.rows.size(), DeletionOutcome{DeletionVerdict::Deleted});
    EXPECT_FALSE(list.ApplyOutcomes(old.rows, deleted).removed);
    ASSERT_TRUE(list.ApplyOutcomes(now.rows, Outcomes{deleted[0]}).removed);
    EXPECT_FALSE(list.BringBack(old.rows));
    EXPECT_EQ(Paths(list), (Strings{"/b/new", "/b/new2", "/t/new2"}));
}

// A row's key finds it wherever the list has moved it since, and nothing once
// it is gone or its list was cleared.
TEST(PairList, ARowsKeyFindsItAfterTheListChanged) {
    PairList list = ListOf(3);
    const ListedRowKey target2 = list.KeyOf(3);
    const ListedRowKey base3 = list.KeyOf(4);
    list.RemoveRow(0);
    list.AddPair(PathOnly("/b/9"), 9, PathOnly("/t/9"));
    EXPECT_EQ(list.RowOf(target2), std::optional<std::size_t>(2));
    EXPECT_EQ(list.RowOf(base3), std::optional<std::size_t>(3));
    list.RemoveRow(2);
    EXPECT_EQ(list.RowOf(target2), std::nullopt);
    list.Clear();
    list.AddPair(PathOnly("/b/n"), 1, PathOnly("/t/n"));
    list.AddPair(PathOnly("/b/m"), 1, PathOnly("/t/m"));
    EXPECT_EQ(list.RowOf(base3), std::nullopt);
}

// An undo lists its rows again next to their partners, a base row before its
// target and with its number back; a pair with no row left comes back at the
// end; rows still listed are passed over.
TEST(PairList, BroughtBackRowsStandNextToTheirPartners) {
    PairList list = ListOf(4);
    const BatchTargets targets = list.TargetPairs();
    list.SetCaption(2, "");  // /b/2 becomes a target too
    const ListedRowKey base2 = list.TargetPairs().rows[1];
    ASSERT_TRUE(base2.base);
    list.RemoveRow(7);  // /t/4
    list.RemoveRow(6);  // /b/4
    list.RemoveRow(3);  // /t/2
    list.RemoveRow(2);  // /b/2
    list.RemoveRow(1);  // /t/1
    EXPECT_TRUE(list.Lone(0));
    bool told = false;
    EXPECT_TRUE(list.BringBack({targets.rows[3], base2, targets.rows[0], targets.rows[2],
                                ListedRowKey{base2.pair + 2, true}},
                               [&] { told = list.Rows() == 3; }));
    EXPECT_TRUE(told);
    EXPECT_EQ(Paths(list), (Strings{"/b/1", "/t/1", "/b/3", "/t/3", "/b/2", "/b/4", "/t/4"}));
    EXPECT_EQ(list.Caption(4), "2");
    EXPECT_EQ(list.Caption(5), "4");
    EXPECT_FALSE(list.Lone(0));
    EXPECT_TRUE(list.Lone(4));  // /t/2 was not asked back
    EXPECT_FALSE(list.BringBack({targets.rows[0]}, [] { FAIL() << "nothing came back"; }));
}

// A row standing alone is no pair any more: the list to save has only pairs
// listed whole, in the order of their first rows, each with why its target was
// kept.
TEST(PairList, ListedPairsAreThePairsListedWhole) {
    PairList list = ListOf(3);
    const BatchTargets targets = list.TargetPairs();
    list.ApplyOutcomes(targets.rows, Outcomes{std::nullopt, std::nullopt,
                                              DeletionOutcome{DeletionVerdict::TooRecent}});
    list.RemoveRow(0);
    const std::vector<pairsift::ListedPair> pairs = list.ListedPairs();
    ASSERT_EQ(pairs.size(), 2U);
    EXPECT_EQ(pairs[0].base->path, "/b/2");
    EXPECT_EQ(pairs[0].size, 2U);
    EXPECT_FALSE(pairs[0].kept);
    EXPECT_EQ(pairs[1].target->path, "/t/3");
    ASSERT_TRUE(pairs[1].kept);
    EXPECT_EQ(pairs[1].kept->verdict, DeletionVerdict::TooRecent);
}

// Pairs handed over in blocks list exactly as the same pairs one by one: the
// same numbers (removed rows shift later ones), ids, sizes, lone and kept rows,
// across blocks, an empty block and a Clear.
TEST(PairList, PairsInBlocksListAsPairsOneByOne) {
    const auto pairsFrom = [](int first, int count) {
        std::vector<pairsift::FoundPair> pairs;
        for (int i = first; i < first + count; ++i) {
            pairs.push_back(pairsift::FoundPair{PathOnly("/b/" + std::to_string(i)),
                                                static_cast<std::uint64_t>(i),
                                                PathOnly("/t/" + std::to_string(i))});
        }
        return pairs;
    };
    const auto picture = [](const PairList& list) {
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < list.Rows(); ++row) {
            const std::optional<DeletionOutcome> kept = list.KeptOutcome(row);
            rows.push_back(
                list.Caption(row) + "|" + list.File(row).path + "|" +
                std::to_string(list.Size(row)) + (list.Lone(row) ? "|lone" : "") +
                (kept ? "|kept " + std::to_string(static_cast<int>(kept->verdict)) : ""));
        }
        for (const ListedRowKey& key : list.TargetPairs().rows) {
            rows.push_back("id " + std::to_string(key.pair) + (key.base ? " base" : ""));
        }
        rows.push_back("largest " + std::to_string(list.LargestSize()));
        return rows;
    };
    PairList single;
    PairList blocks;
    const auto add = [&](int first, int count) {
        for (pairsift::FoundPair& pair : pairsFrom(first, count)) {
            single.AddPair(pair.base, pair.size, pair.target);
        }
        blocks.AddPairs(pairsFrom(first, count));
    };
    const auto both = [&](const std::function<void(PairList&)>& step) {
        step(single);
        step(blocks);
        EXPECT_EQ(picture(blocks), picture(single));
    };
    add(1, 3);
    both([](PairList& list) {
        const BatchTargets targets = list.TargetPairs();
        list.ApplyOutcomes(targets.rows, Outcomes{DeletionOutcome{DeletionVerdict::TooRecent},
                                                  DeletionOutcome{DeletionVerdict::Deleted}});
    });
    both([](PairList& list) { list.RemoveRow(0); });  // /b/1
    add(4, 0);
    add(4, 3);
    both([](PairList& list) { list.RemoveRow(3); });  // /b/4
    add(7, 2);
    ASSERT_EQ(picture(blocks), picture(single));
    EXPECT_EQ(blocks.Caption(blocks.Rows() - 4), "6");  // pair 7, three rows gone before it
    both([](PairList& list) { list.Clear(); });
    add(9, 2);
    EXPECT_EQ(picture(blocks), picture(single));
    EXPECT_EQ(blocks.Caption(2), "2");
}

}  // namespace

// Each row as "path#caption", in row order.
Strings Shown(const PairList& list) {
    Strings shown;
    for (std::size_t row = 0; row < list.Rows(); ++row) {
        shown.push_back(list.File(row).path + "#" + list.Caption(row));
    }
    return shown;
}

// Sizes 3, 1, 3, 2 (two pairs of one size keep the order they were found in),
// base paths not in the order of sizes; a pair's rows stay together, base first,
// with their numbers, and "found" brings the check's order back.
TEST(PairList, PairsSortWithTheirRowsTogether) {
    const auto listed = [] {
        PairList list;
        const std::pair<const char*, std::uint64_t> pairs[] = {
            {"/b/c", 3}, {"/b/a", 1}, {"/b/d", 3}, {"/b/b", 2}};
        for (const auto& [base, size] : pairs) {
            list.AddPair(PathOnly(base), size, PathOnly(std::string(base) + "t"));
        }
        return list;
    };
    const struct {
        pairsift::PairOrder order;
        Strings shown;
    } cases[] = {
        {pairsift::PairOrder::SizeDescending,
         {"/b/c#1", "/b/ct#", "/b/d#3", "/b/dt#", "/b/b#4", "/b/bt#", "/b/a#2", "/b/at#"}},
        {pairsift::PairOrder::SizeAscending,
         {"/b/a#2", "/b/at#", "/b/b#4", "/b/bt#", "/b/c#1", "/b/ct#", "/b/d#3", "/b/dt#"}},
        {pairsift::PairOrder::BasePath,
         {"/b/a#2", "/b/at#", "/b/b#4", "/b/bt#", "/b/c#1", "/b/ct#", "/b/d#3", "/b/dt#"}},
    };
    for (const auto& c : cases) {
        PairList list = listed();
        const Strings found = Shown(list);
        const std::vector<int> moved = list.SortPairs(c.order);
        EXPECT_EQ(Shown(list), c.shown);
        // Each former row is found at its new place.
        for (std::size_t row = 0; row < found.size(); ++row) {
            EXPECT_EQ(Shown(list)[static_cast<std::size_t>(moved[row])], found[row]);
        }
        list.SortPairs(pairsift::PairOrder::Found);
        EXPECT_EQ(Shown(list), found);
    }
}

// A sorted list stays sorted as pairs come (in blocks or one by one, during a
// check) and as an undo brings rows back; what the batch and the saved list take
// follows the order shown; a lone row sorts with its pair; a cleared list is
// listed as found again.
TEST(PairList, ASortedListKeepsItsOrder) {
    PairList list = ListOf(3);
    list.RemoveRow(2);  // base /b/2: its target stands alone
    list.SortPairs(pairsift::PairOrder::SizeDescending);
    EXPECT_EQ(Paths(list), (Strings{"/b/3", "/t/3", "/t/2", "/b/1", "/t/1"}));
    std::vector<pairsift::FoundPair> block;
    block.push_back({PathOnly("/b/9"), 9, PathOnly("/t/9")});
    block.push_back({PathOnly("/b/0"), 2, PathOnly("/t/0")});
    list.AddPairs(std::move(block));
    list.AddPair(PathOnly("/b/5"), 5, PathOnly("/t/5"));
    EXPECT_EQ(Paths(list), (Strings{"/b/9", "/t/9", "/b/5", "/t/5", "/b/3", "/t/3", "/t/2", "/b/0",
                                    "/t/0", "/b/1", "/t/1"}));
    std::vector<std::string> batch;
    for (const pairsift::BatchPair& pair : list.TargetPairs().pairs) {
        batch.push_back(pair.target.path);
    }
    EXPECT_EQ(batch, (Strings{"/t/9", "/t/5", "/t/3", "/t/2", "/t/0", "/t/1"}));
    std::vector<std::string> saved;
    for (const pairsift::ListedPair& pair : list.ListedPairs()) {
        saved.push_back(pair.base->path);
    }
    EXPECT_EQ(saved, (Strings{"/b/9", "/b/5", "/b/3", "/b/0", "/b/1"}));

    // Both rows of /b/9 and /b/1 go; the undo lists them again in their places.
    const ListedRowKey nine = list.KeyOf(0);
    const ListedRowKey one = list.KeyOf(9);
    list.RemoveRow(10);
    list.RemoveRow(9);
    list.RemoveRow(1);
    list.RemoveRow(0);
    list.BringBack({nine, {nine.pair, false}, one, {one.pair, false}});
    EXPECT_EQ(Paths(list), (Strings{"/b/9", "/t/9", "/b/5", "/t/5", "/b/3", "/t/3", "/t/2", "/b/0",
                                    "/t/0", "/b/1", "/t/1"}));

    list.Clear();
    EXPECT_EQ(list.Order(), pairsift::PairOrder::Found);
    list.AddPair(PathOnly("/b/x"), 1, PathOnly("/t/x"));
    list.AddPair(PathOnly("/b/y"), 7, PathOnly("/t/y"));
    EXPECT_EQ(Paths(list), (Strings{"/b/x", "/t/x", "/b/y", "/t/y"}));
}

// Chosen rows, given in any order and more than once, are taken in row order,
// each with its partner.
TEST(PairList, ChosenRowsComeInRowOrderWithTheirPartners) {
    PairList list = ListOf(2);
    const pairsift::ChosenRows chosen = list.Chosen({3, 0, 3});
    std::vector<std::string> seen;
    for (const pairsift::ChosenFile& file : chosen.files) {
        seen.push_back(file.file.path + ">" + file.partner.path);
    }
    EXPECT_EQ(seen, (Strings{"/b/1>/t/1", "/t/2>/b/2"}));
    ASSERT_EQ(chosen.rows.size(), 2U);
    EXPECT_TRUE(chosen.rows[0].base);
    EXPECT_FALSE(chosen.rows[1].base);
}
