/*
 * Runs pairsift-cli on targets with awkward name bytes and checks four things. CSV and JSON-lines
 * output must read back through Python's csv and json modules to the exact bytes. The progress
 * line must appear only on a terminal, leaving just the pairs and counters on screen.
 * ProgressLine::Fit must cut text to the terminal width, and bash completion must match the option
 * table. Hex lets expected and Python-printed bytes compare as plain text, AwkwardTree builds the
 * files, Screen replays terminal output and OnTerminal runs the CLI under script(1). Where
 * python3, script or bash-completion is missing a test skips, in two tests only after the checks
 * that need none of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CliOption.h"
#include "CliOptions.h"
#include "CliRun.h"
#include "CsvReader.h"
#include "ProgressLine.h"
#include "Shell.h"
#include "TempDir.h"
#include "core/SearchTexts.h"

namespace pairsift {
namespace {

using test::PatternBytes;
using test::RunCli;
using test::RunShell;
using test::ShellQuoted;
using test::TempDir;

// Each byte becomes two lowercase hex digits, high nibble first, so "\xff" gives "ff", the same
// form Python's bytes.hex() prints; the cast to unsigned char keeps bytes from 0x80 up from
// shifting as negative values.
std::string Hex(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

// A base file and target copies under every kind of awkward name; returns the
// targets' paths in the order they are listed (byte order of their names).
std::vector<std::string> AwkwardTree(const TempDir& dir) {
    // One content for the base and every target, so each target pairs with the single base.
    const std::string bytes = PatternBytes(3000);
    dir.Write("b/a.jpg", bytes);
    std::string low;  // every byte from 0x01 to 0x7F but "/"
    std::string high;
    // Starts at 1 because a file name cannot hold NUL, and skips '/' because it separates path
    // parts; that leaves 126 bytes, of which the name uses the first 120.
    for (int c = 1; c < 0x80; ++c) {
        low += c == '/' ? std::string() : std::string(1, static_cast<char>(c));
    }
    // All 128 bytes from 0x80 to 0xFF, split below at 120 into two names of 120 and 8 bytes before
    // ".jpg".
    for (int c = 0x80; c < 0x100; ++c) {
        high += static_cast<char>(c);
    }
    // Quotes, commas, CR and LF test CSV quoting; the bytes after "bad", the encoded surrogate and
    // the cut sequence after "cut" are not valid UTF-8.
    std::vector<std::string> names = {"comma,name.jpg",
                                      "say \"hi\".jpg",
                                      "new\nline.jpg",
                                      "cr\r\nlf.jpg",
                                      " lead and trail .jpg",
                                      "tab\tx.jpg",
                                      "back\\slash.jpg",
                                      "사진.jpg",
                                      "bad\xff\xfe\x80.jpg",
                                      "surrogate\xed\xa0\x80.jpg",
                                      "cut\xe2\x82.jpg",
                                      low.substr(0, 120) + ".jpg",
                                      high.substr(0, 120) + ".jpg",
                                      high.substr(120) + ".jpg"};
    std::vector<std::string> targets;
    for (const auto& name : names) {
        targets.push_back(dir.Write("t/" + name, bytes));
    }
    // All paths share the prefix up to "t/", so sorting whole paths orders them by name;
    // std::string compares chars as unsigned, which is byte order.
    std::sort(targets.begin(), targets.end());
    return targets;
}

TEST(CliOutput, CsvReadsBackToTheBytes) {
    TempDir dir;
    const std::vector<std::string> targets = AwkwardTree(dir);
    const std::string base = dir / "b/a.jpg";
    // The pairs are read afterwards from dir / "pairs", while the counters are checked on r.err.
    const test::CliResult r = RunCli(dir, {"--format", "csv", dir / "b", dir / "t"}, dir / "pairs");
    ASSERT_EQ(r.status, 0) << r.err;
    // A header row, then one row per target numbered from 1, each paired with the one base of 3000
    // bytes.
    test::CsvRows expected = {{"number", "size", "base", "target"}};
    for (std::size_t i = 0; i < targets.size(); ++i) {
        expected.push_back({std::to_string(i + 1), "3000", base, targets[i]});
    }
    EXPECT_EQ(test::ParseCsv(test::Slurp(dir / "pairs")), expected);
    // The counters stay on stderr, as text.
    EXPECT_NE(r.err.find(std::string(texts::kFoundPrefix) + std::to_string(targets.size())),
              std::string::npos);

    if (!test::HasProgram("python3")) {
        GTEST_SKIP() << "python3 is missing: the CSV was not read back by Python's csv module";
    }
    // surrogateescape turns the invalid bytes into lone surrogates and back into the same bytes;
    // newline='' lets csv keep quoted CR and LF inside fields, and strict=True makes bad quoting
    // raise, failing the status check.
    const std::string program =
        "import csv, io, sys\n"
        "text = open(sys.argv[1], 'rb').read().decode('utf-8', 'surrogateescape')\n"
        "for row in csv.reader(io.StringIO(text, newline=''), strict=True):\n"
        "    print(' '.join(f.encode('utf-8', 'surrogateescape').hex() for f in row))\n";
    const test::ShellResult python =
        RunShell("python3 -c " + ShellQuoted(program) + " " + ShellQuoted(dir / "pairs"));
    ASSERT_EQ(python.status, 0);
    std::string hexRows;
    for (const auto& row : expected) {
        // The header row is hexed too, since Python prints every row it reads.
        hexRows += Hex(row[0]) + " " + Hex(row[1]) + " " + Hex(row[2]) + " " + Hex(row[3]) + "\n";
    }
    EXPECT_EQ(python.out, hexRows);
}

TEST(CliOutput, JsonLinesReadBackToTheBytes) {
    // Skipped at once, because only the Python reader checks the JSON.
    if (!test::HasProgram("python3")) {
        GTEST_SKIP() << "python3 is missing: nothing independent to read the JSON back";
    }
    TempDir dir;
    const std::vector<std::string> targets = AwkwardTree(dir);
    const std::string base = dir / "b/a.jpg";
    const test::CliResult r = RunCli(dir, {"--format=json", dir / "b", dir / "t"}, dir / "pairs");
    ASSERT_EQ(r.status, 0) << r.err;
    // Each line on its own, strictly (no NaN, no duplicate keys), paths through
    // surrogateescape, as os.fsencode gives them back.
    const std::string program =
        "import json, sys\n"
        "def pairs(items):\n"
        "    keys = [k for k, _ in items]\n"
        "    assert len(keys) == len(set(keys))\n"
        "    return dict(items)\n"
        "def bad(text):\n"
        "    raise ValueError(text)\n"
        "for line in open(sys.argv[1], 'rb').read().split(b'\\n')[:-1]:\n"
        "    o = json.loads(line, object_pairs_hook=pairs, parse_constant=bad)\n"
        "    b = o['base'].encode('utf-8', 'surrogateescape')\n"
        "    t = o['target'].encode('utf-8', 'surrogateescape')\n"
        "    print(','.join(sorted(o)), o['number'], o['size'], b.hex(), t.hex())\n";
    // The program rejects duplicate keys through object_pairs_hook and NaN or Infinity through
    // parse_constant, and sorted(o) must print exactly four keys, so no extra field passes.
    const test::ShellResult python =
        RunShell("python3 -c " + ShellQuoted(program) + " " + ShellQuoted(dir / "pairs"));
    // On failure the raw output is shown to see which line did not parse.
    ASSERT_EQ(python.status, 0) << test::Slurp(dir / "pairs");
    std::string expected;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        expected += "base,number,size,target " + std::to_string(i + 1) + " 3000 " + Hex(base) +
                    " " + Hex(targets[i]) + "\n";
    }
    EXPECT_EQ(python.out, expected);
    EXPECT_NE(r.err.find(std::string(texts::kFoundPrefix) + std::to_string(targets.size())),
              std::string::npos);
}

// What a terminal shows after the bytes: "\r" goes to the line's start, "ESC[K"
// clears to its end.
std::vector<std::string> Screen(const std::string& bytes) {
    // The cursor is the column in the last line; a plain byte overwrites at the cursor or appends.
    // For "abc\rX\x1b[K": "abc" leaves the cursor at 3, "\r" moves it to 0, "X" gives "Xbc", and
    // ESC[K cuts to "X". A final "\n" leaves a last empty line.
    std::vector<std::string> lines(1);
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string& line = lines.back();
        if (bytes.compare(i, 3, "\x1b[K") == 0) {
            line.resize(std::min(line.size(), cursor));
            // Together with the loop's increment this skips all three bytes of ESC[K.
            i += 2;
        } else if (bytes[i] == '\r') {
            cursor = 0;
        } else if (bytes[i] == '\n') {
            lines.emplace_back();
            cursor = 0;
        } else {
            if (cursor < line.size()) {
                line[cursor] = bytes[i];
            } else {
                line += bytes[i];
            }
            ++cursor;
        }
    }
    return lines;
}

// pairsift-cli on a pseudo-terminal (stdout and stderr both), as script(1) runs it.
test::ShellResult OnTerminal(const std::vector<std::string>& args) {
    std::string command = ShellQuoted(PAIRSIFT_CLI_PATH);
    for (const auto& arg : args) {
        command += " " + ShellQuoted(arg);
    }
    // -q drops script's own messages, -e returns the command's exit status and -c runs it; the
    // typescript goes to /dev/null, and the output captured is what the pseudo-terminal showed.
    return RunShell("script -qec " + ShellQuoted(command) + " /dev/null </dev/null");
}

TEST(CliOutput, ProgressOnlyOnATerminal) {
    TempDir dir;
    // A base and two copies give two pairs and 40,000 bytes found.
    const std::string bytes = PatternBytes(20000);
    dir.Write("b/a.jpg", bytes);
    dir.Write("t/c1.jpg", bytes);
    dir.Write("t/c2.jpg", bytes);
    const std::string b = dir / "b";
    const std::string t = dir / "t";
    std::vector<std::string> screen;
    // Each pair shows as number, size, base and target separated by tabs, followed by the four
    // counter lines.
    for (const std::string copy : {"1", "2"}) {
        screen.push_back(copy + "\t20000\t" + b + "/a.jpg\t" + t + "/c" + copy + ".jpg");
    }
    for (const std::string counter :
         {"기준 파일수: 1", "목적 파일수: 2", "찾은 갯수: 2", "파일 용량: 40,000"}) {
        screen.push_back(counter);
    }

    // Not a terminal: not a byte of it.
    const test::CliResult piped = RunCli(dir, {b, t});
    EXPECT_EQ(piped.status, 0);
    // With stderr piped there is neither a carriage return nor an ESC.
    EXPECT_EQ(piped.err.find_first_of("\r\x1b"), std::string::npos) << piped.err;

    if (!test::HasProgram("script")) {
        GTEST_SKIP() << "script (util-linux) is missing: no pseudo-terminal to run on";
    }
    // On a terminal the line is drawn, and what stays on the screen is the pairs
    // and the counters alone: the line was cleared before each of them.
    const test::ShellResult shown = OnTerminal({b, t});
    EXPECT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find(std::string("\r\x1b[K") + texts::kStatusListing), std::string::npos)
        << shown.out;
    // The empty last entry comes from the newline that ends the output.
    std::vector<std::string> lines = screen;
    lines.emplace_back();
    EXPECT_EQ(Screen(shown.out), lines) << shown.out;

    // With --no-progress there is no escape at all, yet the screen ends the same.
    const test::ShellResult quiet = OnTerminal({"--no-progress", b, t});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out.find('\x1b'), std::string::npos) << quiet.out;
    EXPECT_EQ(Screen(quiet.out), lines);

    // The deletion shows the bytes proven, and clears the line before its totals.
    const test::ShellResult deleting = OnTerminal({"--delete", b, t});
    EXPECT_EQ(deleting.status, 0) << deleting.out;
    // 40,000 bytes divided by 1024 is 39.06, shown as 39.1 KiB.
    EXPECT_NE(deleting.out.find("\r\x1b[Kdeleting: 0 B of 39.1 KiB proven (0%)"), std::string::npos)
        << deleting.out;
    // The empty last entry is dropped so the two deletion counters and a new empty line follow the
    // others.
    lines.pop_back();
    lines.insert(lines.end(), {"삭제한 파일수: 2", "남긴 파일수: 0", ""});
    EXPECT_EQ(Screen(deleting.out), lines) << deleting.out;
    EXPECT_FALSE(std::filesystem::exists(t + "/c1.jpg"));
}

// The progress line never wraps: it fits the terminal less one column, counting
// Hangul as two columns and never cutting a character.
TEST(CliOutput, TheProgressLineFitsTheTerminal) {
    // Columns 0 leaves the text whole; otherwise it fits in columns minus one. With 6 columns, 5
    // fit, so "files: 12345" becomes "files" and "파일 비교" becomes "파일 " (2+2+1). With 4 columns
    // only one Hangul syllable of two columns fits in 3, and with 5 both do. In the last case
    // "\xff" and the cut "\xea" take a column each, so a, \xff and \xea fill 3 columns.
    const struct {
        std::string text;
        int columns;
        std::string fitted;
    } cases[] = {
        {"files: 12345", 0, "files: 12345"},  // width unknown
        {"files: 12345", 80, "files: 12345"},
        {"files: 12345", 6, "files"},
        {"ab", 1, ""},
        {"파일 비교 작업 중...", 6, "파일 "},
        {"파일", 4, "파"},
        {"파일", 5, "파일"},
        {"a\xc3\xa9"
         "b",
         3, "a\xc3\xa9"},                    // é is one column, two bytes
        {"a\xff\xea\xb0z", 4, "a\xff\xea"},  // a byte that is not UTF-8 takes a column
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::ProgressLine::Fit(c.text, c.columns), c.fitted)
            << c.text << " " << c.columns;
    }
}

TEST(CliOutput, BashCompletionComesFromTheOptionTable) {
    // Sourced before the completion script in the bash run below.
    const std::string helpers = "/usr/share/bash-completion/bash_completion";
    if (!std::filesystem::exists(helpers) || !test::HasProgram("bash")) {
        GTEST_SKIP() << "bash-completion is missing: the completion cannot be tried";
    }
    TempDir dir;
    // A folder whose name has a space, and a file that must not be offered where a folder is.
    dir.MakeDir("sub folder");
    dir.Write("file.jpg", "x");
    // Each call completes its line as bash would: words split at blanks, "=" a
    // word of its own.
    const std::string script = "source " + ShellQuoted(helpers) + "\n" + "source " +
                               ShellQuoted(PAIRSIFT_COMPLETION_PATH) + "\n" + "cd " +
                               ShellQuoted(dir.Path()) + R"(
complete -p pairsift-cli >/dev/null || exit 3
comp() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    local line=${1//=/ = }
    read -ra COMP_WORDS <<<"$line"
    [[ $1 == *" " || $1 == *"=" ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _pairsift_cli
    local IFS='|'
    echo "$1 -> ${COMPREPLY[*]}"
}
comp "pairsift-cli --form"
comp "pairsift-cli --fo"
comp "pairsift-cli --format "
comp "pairsift-cli --format c"
comp "pairsift-cli --format=j"
comp "pairsift-cli --exclude "
comp "pairsift-cli --min-size "
comp "pairsift-cli --verify=x"
comp "pairsift-cli "
comp "pairsift-cli --no-image s"
comp "pairsift-cli -- -"
comp "pairsift-cli -"
)";
    // stderr is merged so any bash error shows in the failure message; the script exits 3 if no
    // completion is registered for pairsift-cli.
    const test::ShellResult r = RunShell("bash -c " + ShellQuoted(script) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    // The last call lists every option; its output is split off here and checked separately, and
    // everything before it is compared as a whole.
    const std::string lastLine = "pairsift-cli - -> ";
    const std::size_t at = r.out.find(lastLine);
    ASSERT_NE(at, std::string::npos) << r.out;
    // "--fo" matches two options, an option taking free text or a number offers nothing, and after
    // "--" a "-" offers nothing.
    EXPECT_EQ(r.out.substr(0, at),
              "pairsift-cli --form -> --format\n"
              "pairsift-cli --fo -> --follow-links|--format\n"
              "pairsift-cli --format  -> text|csv|json\n"
              "pairsift-cli --format c -> csv\n"
              "pairsift-cli --format=j -> json\n"
              "pairsift-cli --exclude  -> \n"
              "pairsift-cli --min-size  -> \n"
              "pairsift-cli --verify=x -> \n"
              "pairsift-cli  -> sub folder\n"
              "pairsift-cli --no-image s -> sub folder\n"
              "pairsift-cli -- - -> \n");

    // Every option offered is one the parser takes, and every option it takes
    // (but the hidden one) is offered.
    std::string offered = r.out.substr(at + lastLine.size());
    // Drops echo's newline and ends the list with "|" so the loop takes the last option too.
    offered.pop_back();
    offered += "|";
    for (std::size_t start = 0, end; (end = offered.find('|', start)) != std::string::npos;
         start = end + 1) {
        const std::string option = offered.substr(start, end - start);
        std::string error;
        // Each option gets a value and a positional argument; only an "unknown option" error
        // counts, so a rejected value still passes.
        cli::ParseCliOptions({option, "value", "b"}, error);
        EXPECT_FALSE(error.starts_with("unknown option")) << option;
    }
    for (const cli::CliOption& option : cli::kCliOptions) {
        const std::string spelled = "|--" + std::string(option.name) + "|";
        // The bars on both sides keep one option from matching inside another, as --form would
        // inside --format.
        EXPECT_EQ(("|" + offered).find(spelled) != std::string::npos, !option.hidden) << spelled;
    }
}

}  // namespace
}  // namespace pairsift
