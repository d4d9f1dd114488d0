/*
 * Tests DeleteChosenFiles on real files under base/ and target/ in a temporary folder. Each case
 * hands over rows of file and partner, then checks one outcome per row, matched by index, and
 * which files are left on disk. The verdicts show the rules: a row whose partner an earlier row
 * deleted gets CopyGone and its file stays, and a file already deleted by an earlier row gets
 * AlreadyGone. A stop requested before the call leaves the outcome empty and the file in place.
 */
#include "deletion/ChosenFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ListedFiles.h"
#include "TempDir.h"

namespace pairsift {
namespace {

using test::ListedUnder;
using test::PatternBytes;
using test::TempDir;

// Several files chosen at once: each goes on the user's word, but a file whose
// partner this deletion took stays, so no pair loses both files; the rows are
// the pairs a, b (two pairs of their own) and x with two copies y and z.
TEST(ChosenFiles, NoChoiceTakesBothFilesOfAPair) {
    using V = DeletionVerdict;
    // Rows are handed over in this order; verdicts[i] is the expected verdict of row i, and
    // staying names the files that must still exist afterwards.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> chosen;  // file, partner
        std::vector<V> verdicts;
        std::vector<const char*> staying;
    } cases[] = {
        {"a base and a target of different pairs",
         {{"base/a", "target/a"}, {"target/b", "base/b"}},
         {V::Deleted, V::Deleted},
         {"target/a", "base/b"}},
        {"both files of one pair, base first",
         {{"base/a", "target/a"}, {"target/a", "base/a"}},
         {V::Deleted, V::CopyGone},
         {"target/a"}},
        {"both files of one pair, target first",
         {{"target/a", "base/a"}, {"base/a", "target/a"}},
         {V::Deleted, V::CopyGone},
         {"base/a"}},
        {"a base and both of its copies",
         {{"base/x", "target/y"}, {"target/y", "base/x"}, {"target/z", "base/x"}},
         {V::Deleted, V::CopyGone, V::CopyGone},
         {"target/y", "target/z"}},
        {"one file on two rows",
         {{"base/x", "target/y"}, {"base/x", "target/z"}},
         {V::Deleted, V::AlreadyGone},
         {"target/y", "target/z"}},
        {"a chain: y the copy of x and the base of z, every row chosen",
         {{"base/x", "target/y"},
          {"target/y", "base/x"},
          {"target/y", "target/z"},
          {"target/z", "target/y"}},
         {V::Deleted, V::CopyGone, V::Deleted, V::CopyGone},
         {"target/z"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string base = dir.MakeDir("base");
        const std::string target = dir.MakeDir("target");
        std::map<std::string, std::string> path;
        // Each base gets 9000 pattern bytes plus its own letter, so a, b and x differ from one
        // another.
        for (const char* name : {"a", "b", "x"}) {
            const std::string bytes = PatternBytes(9000) + name;
            path[std::string("base/") + name] = dir.Write(std::string("base/") + name, bytes);
        }
        // A target ends with its base's letter: y and z both end in "x", so they are copies of x
        // and of each other, which the chain case relies on.
        for (const auto& [name, of] : {std::pair{"a", "a"}, {"b", "b"}, {"y", "x"}, {"z", "x"}}) {
            path[std::string("target/") + name] =
                dir.Write(std::string("target/") + name, PatternBytes(9000) + of);
        }
        // A name starting with "base" is listed under the base folder and any other name under the
        // target folder; path.at throws on a name the map lacks.
        const auto listed = [&](const std::string& name) {
            return ListedUnder(name.starts_with("base") ? base : target, path.at(name));
        };
        std::vector<ChosenFile> chosen;
        for (const auto& [file, partner] : c.chosen) {
            chosen.push_back(ChosenFile{listed(file), listed(partner)});
        }
        // No stop token is passed, so every row should get an outcome; the size check comes first
        // so the loop never indexes past the end.
        const ChosenResult result = DeleteChosenFiles(chosen, DeletionMode::Delete);
        ASSERT_EQ(result.outcomes.size(), c.verdicts.size()) << c.what;
        for (std::size_t i = 0; i < c.verdicts.size(); ++i) {
            ASSERT_TRUE(result.outcomes[i].has_value()) << c.what;
            EXPECT_EQ(result.outcomes[i]->verdict, c.verdicts[i]) << c.what << " #" << i;
        }
        for (const char* name : c.staying) {
            EXPECT_TRUE(std::filesystem::exists(path.at(name))) << c.what << ": " << name;
        }
        // Each chosen file must exist exactly when staying names it. A file chosen on two rows is
        // checked twice.
        for (const auto& [file, partner] : c.chosen) {
            bool stays = false;
            for (const char* name : c.staying) {
                stays = stays || std::string(name) == file;
            }
            EXPECT_EQ(std::filesystem::exists(path.at(file)), stays) << c.what << ": " << file;
        }
    }
}

// A stop before the first file leaves every file and outcome untouched.
TEST(ChosenFiles, AStopLeavesTheRestUntouched) {
    TempDir dir;
    const std::string base = dir.MakeDir("base");
    const std::string target = dir.MakeDir("target");
    const std::string a = dir.Write("base/a", PatternBytes(100));
    const std::string b = dir.Write("target/a", PatternBytes(100));
    // The stop is requested before the call, so the single row gets no outcome.
    std::stop_source stop;
    stop.request_stop();
    const ChosenResult result =
        DeleteChosenFiles({ChosenFile{ListedUnder(base, a), ListedUnder(target, b)}},
                          DeletionMode::Delete, stop.get_token());
    ASSERT_EQ(result.outcomes.size(), 1U);
    EXPECT_FALSE(result.outcomes[0].has_value());
    EXPECT_TRUE(std::filesystem::exists(a));
}

}  // namespace
}  // namespace pairsift
