#include "report/PairCsv.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <optional>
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
std::string AwkwardDocument(bool keptColumn, Rows& expected,
                            PairCsv::Paths paths = PairCsv::Paths::AsBytes) {
    const PairCsv csv(keptColumn, paths);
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

// The reader's side of PairCsv::Paths::Utf8, written apart from the writer:
// "\\" and "\xHH" back to their bytes; nullopt for what the writer never writes.
std::optional<std::string> Utf8PathBytes(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
        } else if (text.compare(i, 2, "\\\\") == 0) {
            bytes += '\\';
            ++i;
        } else if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// Whether the C library's own decoder takes all of text as UTF-8 (and none of
// the old forms past U+10FFFF); nullopt without a C.UTF-8 locale.
std::optional<bool> CLibrarySaysUtf8(const std::string& text) {
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (utf8 == locale_t{}) {
        return std::nullopt;
    }
    const locale_t before = uselocale(utf8);  // this thread alone
    bool valid = true;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size() && valid;) {
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
        valid = n != static_cast<std::size_t>(-1) && n != static_cast<std::size_t>(-2) &&
                static_cast<std::uint32_t>(wc) <= 0x10FFFF;
        i += n == 0 ? 1 : n;
    }
    uselocale(before);
    freelocale(utf8);
    return valid;
}

TEST(PairCsv, Utf8PathsEscapeWhatIsNotUtf8AndTheBackslash) {
    const struct {
        std::string path;
        std::string written;
    } cases[] = {
        {"/p/사진.jpg", "/p/사진.jpg"},
        {"/p/café ñ.jpg", "/p/café ñ.jpg"},
        {"/p/\xbb\xe7\xc1\xf8.jpg", "/p/\\xbb\\xe7\\xc1\\xf8.jpg"},  // 사진 in EUC-KR
        {"/p/a\\b.jpg", "/p/a\\\\b.jpg"},
        {"/p/\\xff.jpg", "/p/\\\\xff.jpg"},  // a name that only looks escaped
        {"/p/\\\xff", "/p/\\\\\\xff"},
        {"\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},  // overlong, a surrogate
        {"\xe2\x82", "\\xe2\\x82"},                             // cut short
        {"\xe2\x82\xac\xac", "\xe2\x82\xac\\xac"},              // one continuation too many
        {"/p/tab\tand\x7f", "/p/tab\tand\x7f"},                 // CSV quotes what it must
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PairCsv::Utf8Path(c.path), c.written) << c.path;
        EXPECT_EQ(Utf8PathBytes(c.written), c.path) << c.path;
    }
}

// Each path and reason comes back as its bytes, from a document that is UTF-8
// throughout.
TEST(PairCsv, Utf8PathsReadBackAsTheirBytes) {
    for (const bool keptColumn : {false, true}) {
        Rows expected;
        const std::string doc = AwkwardDocument(keptColumn, expected, PairCsv::Paths::Utf8);
        if (const auto valid = CLibrarySaysUtf8(doc)) {
            EXPECT_TRUE(*valid) << doc;
        }
        Rows read = ParseCsv(doc);
        ASSERT_EQ(read.size(), expected.size());
        for (std::size_t row = 1; row < read.size(); ++row) {
            for (std::size_t column = 2; column < read[row].size(); ++column) {
                const auto bytes = Utf8PathBytes(read[row][column]);
                ASSERT_TRUE(bytes.has_value()) << read[row][column];
                read[row][column] = *bytes;
            }
        }
        EXPECT_EQ(read, expected) << keptColumn;
    }
    // The bytes' own document is not UTF-8: what the escaping is for.
    Rows ignored;
    EXPECT_EQ(CLibrarySaysUtf8(AwkwardDocument(true, ignored)).value_or(false), false);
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

    // With UTF-8 paths a strict reader takes it, and a regular expression gives
    // each path's bytes back.
    const std::string utf8Csv =
        dir.Write("utf8.csv", AwkwardDocument(true, expected, PairCsv::Paths::Utf8));
    const std::string strict = dir.Write(
        "strict.py",
        "import csv, re, sys\n"
        "def path_bytes(text):\n"
        "    return re.sub(rb'\\\\(\\\\|x[0-9a-f]{2})', lambda m: b'\\\\' if m[1] == b'\\\\' "
        "else bytes([int(m[1][1:], 16)]), text.encode('utf-8'))\n"
        "with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:\n"
        "    for i, row in enumerate(csv.reader(f)):\n"
        "        row = [path_bytes(x) if i > 0 and j > 1 else x.encode('utf-8') "
        "for j, x in enumerate(row)]\n"
        "        print(' '.join(x.hex() or '-' for x in row))\n");
    ASSERT_EQ(std::system(("python3 " + strict + " " + utf8Csv + " > " + out).c_str()), 0);
    EXPECT_EQ(Slurp(out), wanted);
}

}  // namespace
}  // namespace pairsift
