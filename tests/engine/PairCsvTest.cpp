#include "PairCsv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CsvReader.h"
#include "TempDir.h"

namespace pairsift {
namespace {

using test::ParseCsv;
using test::Slurp;
using test::TempDir;
using Rows = test::CsvRows;

// Paths as awkward as a file system allows, and the reasons a batch gives.
const std::vector<std::string> kAwkward = {
    "/p/plain.jpg",
    "/p/comma,name.jpg",
    "/p/say \"hi\".jpg",
    "\"",
    "/p/new\nline.jpg",
    "/p/cr\rname.jpg",
    "/p/crlf\r\n.jpg",
    " /p/leading blank.jpg",
    "/p/trailing blank.jpg ",
    "/p/tab\tinside.jpg\t",
    "/p/not utf-8 \xff\xfe\x80.jpg",
    "/p/사진.jpg",
    "",
};

// The document for the awkward paths: each path once as a base, once as a target
// and once as the kept reason.
std::string AwkwardDocument(bool keptColumn, Rows& expected) {
    const PairCsv csv(keptColumn);
    std::string out;
    csv.AppendHeader(out);
    expected = {keptColumn ? Rows::value_type{"number", "size", "base", "target", "kept"}
                           : Rows::value_type{"number", "size", "base", "target"}};
    for (std::size_t i = 0; i < kAwkward.size(); ++i) {
        const std::string& target = kAwkward[(i + 1) % kAwkward.size()];
        const std::string& kept = kAwkward[(i + 2) % kAwkward.size()];
        const std::uint64_t size = std::uint64_t{1} << (i * 5);
        csv.AppendRow(out, {i + 1, size, kAwkward[i], target, kept});
        expected.push_back({std::to_string(i + 1), std::to_string(size), kAwkward[i], target});
        if (keptColumn) {
            expected.back().push_back(kept);
        }
    }
    return out;
}

TEST(PairCsv, FieldsAreQuotedOnlyWhereTheyMustBe) {
    const struct {
        std::string field;
        std::string written;
    } cases[] = {
        {"/p/a.jpg", "/p/a.jpg"},
        {"", ""},
        {"/p/a,b.jpg", "\"/p/a,b.jpg\""},
        {"/p/say \"hi\".jpg", "\"/p/say \"\"hi\"\".jpg\""},
        {"/p/a\nb", "\"/p/a\nb\""},
        {"/p/a\rb", "\"/p/a\rb\""},
        {" /p", "\" /p\""},
        {"/p ", "\"/p \""},
        {"/p/a b.jpg", "/p/a b.jpg"},
        {"/p/\xff.jpg", "/p/\xff.jpg"},
        {"contents differ", "contents differ"},
    };
    for (const auto& c : cases) {
        std::string out;
        PairCsv::AppendField(out, c.field);
        EXPECT_EQ(out, c.written) << c.field;
    }

    std::string doc;
    const PairCsv withKept(true);
    withKept.AppendHeader(doc);
    withKept.AppendRow(doc, {1, 3000, "/b/a.jpg", "/t/c,d.jpg", ""});
    withKept.AppendRow(doc, {2, 18446744073709551615U, "/b/a.jpg", "/t/e.jpg", "contents differ"});
    EXPECT_EQ(doc,
              "number,size,base,target,kept\r\n"
              "1,3000,/b/a.jpg,\"/t/c,d.jpg\",\r\n"
              "2,18446744073709551615,/b/a.jpg,/t/e.jpg,contents differ\r\n");
}

TEST(PairCsv, AwkwardPathsReadBackAsTheirBytes) {
    for (const bool keptColumn : {false, true}) {
        Rows expected;
        const std::string doc = AwkwardDocument(keptColumn, expected);
        EXPECT_EQ(ParseCsv(doc), expected) << keptColumn;
    }
}

// The reader scripts meet most: Python's csv module, reading the bytes back as
// they were (surrogateescape keeps what is not UTF-8).
TEST(PairCsv, PythonsCsvModuleReadsItBack) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    TempDir dir;
    Rows expected;
    const std::string csvPath = dir.Write("pairs.csv", AwkwardDocument(true, expected));
    const std::string script = dir.Write(
        "read.py",
        "import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8', errors='surrogateescape') as f:\n"
        "    for row in csv.reader(f):\n"
        "        print(' '.join(x.encode('utf-8', 'surrogateescape').hex() or '-' for x in "
        "row))\n");
    const std::string out = dir / "read.out";
    ASSERT_EQ(std::system(("python3 " + script + " " + csvPath + " > " + out).c_str()), 0);
    std::string wanted;
    for (const auto& row : expected) {
        std::string line;
        for (const std::string& field : row) {
            static constexpr char kHex[] = "0123456789abcdef";
            std::string hex;
            for (const char c : field) {
                hex += kHex[static_cast<unsigned char>(c) >> 4];
                hex += kHex[static_cast<unsigned char>(c) & 0xF];
            }
            line += (line.empty() ? "" : " ") + (hex.empty() ? "-" : hex);
        }
        wanted += line + "\n";
    }
    EXPECT_EQ(Slurp(out), wanted);
}

}  // namespace
}  // namespace pairsift
