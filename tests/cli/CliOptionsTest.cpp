/*
 * Tests pairsift-cli's option parser and its usage text. Parsed and Filters run ParseCliOptions
 * and turn its result into one line, or into "error: " plus the message, so each table row states
 * the whole outcome. ParseTable covers flags, folders and the options that exclude one another.
 * SizesPatternsAndFormats covers size bounds, exclude patterns, output formats and progress. The
 * usage tests check examples, exit statuses, the engine's categories, the kept reasons and an
 * 80-column limit; the README test compares the README's table of reasons with the same set of
 * reasons taken from kVerdictTexts.
 */
#include "CliOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "deletion/VerdictTexts.h"

namespace pairsift::cli {
namespace {

// What a parse gave, as one line, so that a table row states all of it.
std::string Parsed(const std::vector<std::string>& args) {
    // ParseCliOptions reports a failure by returning no options and leaving the message in error.
    std::string error;
    const auto options = ParseCliOptions(args, error);
    if (!options) {
        // A failed parse shows only its message, so a row cannot pass on a partial result.
        return "error: " + error;
    }
    const SearchRequest& r = options->request;
    std::string out;
    // A flag appears as a word only when set, so rows with default settings stay short.
    out += options->showHelp ? "help " : "";
    out += options->showVersion ? "version " : "";
    out += options->deleteCopies ? "delete " : "";
    out += options->trash ? "trash " : "";
    out += options->dedupe ? "dedupe " : "";
    out += options->hardlink ? "hardlink " : "";
    out += r.verifyContents ? "verify " : "";
    out += r.followLinks ? "follow " : "";
    // The thread count appears only when it differs from kDefaultIoThreads; for example
    // "--io-threads 1" adds "io1 ".
    out += options->ioThreads != kDefaultIoThreads ? "io" + std::to_string(options->ioThreads) + " "
                                                   : "";
    // One letter per kind, upper case when on: Image, Video, Audio, Zip archive, Matching
    // extension. With no options this gives "IVaZM", so audio is the only kind off by default;
    // "--audio --no-video --no-zip --no-match-ext" gives "IvAzm".
    out += std::string(r.image ? "I" : "i") + (r.video ? "V" : "v") + (r.audio ? "A" : "a") +
           (r.archive ? "Z" : "z") + (r.sameExtensionOnly ? "M" : "m");
    // The brackets make empty values and trailing spaces visible, such as the default "exe msi "
    // and the empty target.
    out +=
        " ext[" + r.userExtensions + "] base[" + r.baseFolder + "] target[" + r.targetFolder + "]";
    return out;
}

// Any two of the three options produce this same message, whatever their order or whatever else is
// given.
constexpr const char* kExclusive =
    "error: --delete, --dedupe and --hardlink exclude one another: each says what becomes of "
    "the copies";

// The rows also fix some edge cases. "--ext" takes the next argument even when it looks like an
// option. The last of --image and --no-image wins. "--" makes "-dash" and "--help" folders, and
// "-" alone is a folder. An unknown option is an error even after --help.
TEST(CliOptions, ParseTable) {
    const struct {
        std::vector<std::string> args;
        std::string parsed;
    } cases[] = {
        {{"b"}, "IVaZM ext[exe msi ] base[b] target[]"},
        {{"b", "t"}, "IVaZM ext[exe msi ] base[b] target[t]"},
        {{"--ext=jpg png", "b"}, "IVaZM ext[jpg png] base[b] target[]"},
        {{"--ext=", "b"}, "IVaZM ext[] base[b] target[]"},
        {{"--ext", "--audio", "b"}, "IVaZM ext[--audio] base[b] target[]"},
        {{"--no-image", "--image", "--no-image", "b"}, "iVaZM ext[exe msi ] base[b] target[]"},
        {{"--audio", "--no-video", "--no-zip", "--no-match-ext", "b"},
         "IvAzm ext[exe msi ] base[b] target[]"},
        {{"--delete", "--verify", "--follow-links", "b"},
         "delete verify follow IVaZM ext[exe msi ] base[b] target[]"},
        {{"--trash", "--delete", "b"}, "delete trash IVaZM ext[exe msi ] base[b] target[]"},
        {{"--trash", "b"}, "error: --trash goes with --delete: it says where deleted copies go"},
        {{"--dedupe", "b", "t"}, "dedupe IVaZM ext[exe msi ] base[b] target[t]"},
        {{"--hardlink", "b"}, "hardlink IVaZM ext[exe msi ] base[b] target[]"},
        {{"--dedupe", "--trash", "b"},
         "error: --trash goes with --delete: it says where deleted copies go"},
        {{"--hardlink", "--delete", "b"}, kExclusive},
        {{"--dedupe", "--hardlink", "b"}, kExclusive},
        {{"--delete", "--trash", "--dedupe", "b"}, kExclusive},
        {{"--", "-dash", "--help"}, "IVaZM ext[exe msi ] base[-dash] target[--help]"},
        {{"-", "b"}, "IVaZM ext[exe msi ] base[-] target[b]"},
        {{"-h"}, "help IVaZM ext[exe msi ] base[] target[]"},
        {{"b", "--help", "--bogus"}, "error: unknown option: --bogus"},
        {{"--version", "x", "y", "z"}, "version IVaZM ext[exe msi ] base[] target[]"},
        {{"--bogus", "b"}, "error: unknown option: --bogus"},
        {{"-x", "b"}, "error: unknown option: -x"},
        {{"--ext"}, "error: --ext needs a value"},
        {{"--io-threads", "1", "b"}, "io1 IVaZM ext[exe msi ] base[b] target[]"},
        {{"--io-threads=256", "b"}, "io256 IVaZM ext[exe msi ] base[b] target[]"},
        {{"--io-threads=0", "b"}, "error: --io-threads takes a whole number from 1 to 256: 0"},
        {{"--io-threads", "x", "b"}, "error: --io-threads takes a whole number from 1 to 256: x"},
        {{"--io-threads=1000", "b"},
         "error: --io-threads takes a whole number from 1 to 256: 1000"},
        {{"--io-threads"}, "error: --io-threads needs a value"},
        {{}, "error: BASE is missing"},
        {{"a", "b", "c"}, "error: too many folders"},
    };
    // Each argument is shown in brackets so that a failing row shows empty and spaced arguments
    // exactly.
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += "[" + a + "]";
        }
        EXPECT_EQ(Parsed(c.args), c.parsed) << shown;
    }
}

// The filters and the output's options, as one line.
std::string Filters(const std::vector<std::string>& args) {
    // On failure this helper takes the same error path as Parsed.
    std::string error;
    const auto options = ParseCliOptions(args, error);
    if (!options) {
        return "error: " + error;
    }
    const SearchRequest& r = options->request;
    // The bounds print as min..max in bytes; with no bounds given, max is 18446744073709551615
    // (2^64-1).
    std::string out = std::to_string(r.minSize) + ".." + std::to_string(r.maxSize);
    for (const auto& pattern : r.excludes) {
        out += " x[" + pattern + "]";
    }
    // The format is shown by indexing kOutputFormatNames with the enum's value.
    out += std::string(" ") + std::string(kOutputFormatNames[static_cast<int>(options->format)]);
    // "quiet" marks progress turned off, as --no-progress does.
    out += options->progress ? "" : " quiet";
    return out;
}

TEST(CliOptions, SizesPatternsAndFormats) {
    // The largest 64-bit unsigned value, which is also the default upper bound.
    const std::string most = "18446744073709551615";
    // The message for patterns holding ".", ".." or "//" as a path step, which no path below the
    // named folders contains.
    const std::string misspelt =
        "patterns match paths below BASE and TARGET, which hold no '.', '..' or '//': write "
        "cache/x, not ./cache/x";
    // The size errors end with the rejected text, so each row appends its own argument.
    const std::string sizeError =
        " takes a whole number of bytes, or a number with K, M, G or T (KiB, MiB, GiB, TiB): ";
    const struct {
        std::vector<std::string> args;
        std::string parsed;
    } cases[] = {
        {{"b"}, "0.." + most + " text"},
        {{"--min-size", "0", "--max-size=0", "b"}, "0..0 text"},
        {{"--min-size=1k", "--max-size", "1K", "b"}, "1024..1024 text"},
        {{"--min-size=2KiB", "--max-size=3kib", "b"}, "2048..3072 text"},
        {{"--min-size=5m", "--max-size=1MiB", "b"},
         "error: --min-size 5m is above --max-size 1MiB"},
        {{"--min-size=7M", "--max-size=2g", "b"}, "7340032..2147483648 text"},
        {{"--max-size=1GIB", "b"}, "0..1073741824 text"},
        {{"--max-size=3t", "b"}, "0..3298534883328 text"},
        {{"--min-size=1TiB", "b"}, "1099511627776.." + most + " text"},
        {{"--min-size=007", "b"}, "7.." + most + " text"},
        // 2^64-1 is the largest size; one more, in bytes or by a suffix, is too large.
        {{"--min-size=" + most, "b"}, most + ".." + most + " text"},
        {{"--min-size=18446744073709551616", "b"},
         "error: --min-size is more than 18446744073709551615 bytes (2^64-1): "
         "18446744073709551616"},
        {{"--max-size=16777215T", "b"}, "0..18446742974197923840 text"},
        {{"--max-size=16777216T", "b"},
         "error: --max-size is more than 18446744073709551615 bytes (2^64-1): 16777216T"},
        {{"--max-size=99999999999999999999999K", "b"},
         "error: --max-size is more than 18446744073709551615 bytes (2^64-1): "
         "99999999999999999999999K"},
        {{"--min-size=", "b"}, "error: --min-size" + sizeError},
        // A fraction goes with a unit only, and what it asks for is rounded down to bytes.
        {{"--min-size=1.5G", "--max-size=2.5m", "b"},
         "error: --min-size 1.5G is above --max-size 2.5m"},
        {{"--min-size=0.1K", "--max-size=2.5MiB", "b"}, "102..2621440 text"},
        {{"--max-size=16777215.99999999999999999999T", "b"}, "0.." + most + " text"},
        // Exactly one byte, and a trace less: digits past the 19th still count.
        {{"--min-size=0.0000000000009094947017729282379150390625T", "b"}, "1.." + most + " text"},
        {{"--min-size=0.00000000000090949470177292823791503906249T", "b"}, "0.." + most + " text"},
        {{"--min-size=1.5", "b"}, "error: --min-size" + sizeError + "1.5"},
        {{"--min-size=1.K", "b"}, "error: --min-size" + sizeError + "1.K"},
        {{"--min-size=.5K", "b"}, "error: --min-size" + sizeError + ".5K"},
        {{"--min-size=1.5.5K", "b"}, "error: --min-size" + sizeError + "1.5.5K"},
        {{"--min-size=-1", "b"}, "error: --min-size" + sizeError + "-1"},
        {{"--min-size", "1 K", "b"}, "error: --min-size" + sizeError + "1 K"},
        {{"--max-size=K", "b"}, "error: --max-size" + sizeError + "K"},
        {{"--max-size=1KB", "b"}, "error: --max-size" + sizeError + "1KB"},
        {{"--max-size=1Ki", "b"}, "error: --max-size" + sizeError + "1Ki"},
        {{"--max-size=1P", "b"}, "error: --max-size" + sizeError + "1P"},
        {{"--max-size=0x10", "b"}, "error: --max-size" + sizeError + "0x10"},
        {{"--min-size"}, "error: --min-size needs a value"},
        {{"--exclude", ".git", "--exclude=*.part", "--exclude", "cache/*", "b"},
         "0.." + most + " x[.git] x[*.part] x[cache/*] text"},
        {{"--exclude", "--format", "b"}, "0.." + most + " x[--format] text"},
        {{"--exclude=", "b"}, "error: --exclude needs a pattern: an empty one would match nothing"},
        {{"--exclude", "", "b"},
         "error: --exclude needs a pattern: an empty one would match nothing"},
        // Spellings that could never match a path below the named folders.
        {{"--exclude", "/cache/", "--exclude", "a\\\\", "b"},
         "0.." + most + " x[/cache/] x[a\\\\] text"},
        {{"--exclude", "./cache", "b"}, "error: --exclude ./cache: " + misspelt},
        {{"--exclude", "cache//x", "b"}, "error: --exclude cache//x: " + misspelt},
        {{"--exclude", "cache/./x", "b"}, "error: --exclude cache/./x: " + misspelt},
        {{"--exclude", "a/../b", "b"}, "error: --exclude a/../b: " + misspelt},
        {{"--exclude", "//", "b"},
         "error: --exclude //: a pattern of slashes alone matches nothing"},
        {{"--exclude", "foo\\", "b"},
         "error: --exclude foo\\: a pattern cannot end in a lone '\\': write '\\\\' for a "
         "backslash"},
        {{"--format", "csv", "b"}, "0.." + most + " csv"},
        {{"--format=json", "--no-progress", "b"}, "0.." + most + " json quiet"},
        {{"--format=text", "b"}, "0.." + most + " text"},
        {{"--format", "JSON", "b"}, "error: --format takes text, csv or json: JSON"},
        {{"--format=", "b"}, "error: --format takes text, csv or json: "},
        {{"--format"}, "error: --format needs a value"},
        {{"--no-progress=yes", "b"}, "error: --no-progress takes no value: --no-progress=yes"},
        {{"--verify=1", "b"}, "error: --verify takes no value: --verify=1"},
        {{"--image=1", "b"}, "error: unknown option: --image=1"},
        {{"--no-verify", "b"}, "error: unknown option: --no-verify"},
        {{"--completion", "zsh"}, "error: --completion takes bash: zsh"},
    };
    // This loop works like the one in ParseTable: each argument in brackets, then the one-line
    // result is compared.
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += "[" + a + "]";
        }
        EXPECT_EQ(Filters(c.args), c.parsed) << shown;
    }
}

TEST(CliOptions, UsageShowsExamplesFormatsAndExitStatus) {
    // The help text checked here is the one "--help" prints.
    const std::string usage = UsageText();
    for (const char* text :
         {"--exclude .git", "--exclude '*.part'", "--exclude 'cache/*'", "--min-size SIZE",
          "--max-size SIZE", "--format FORMAT", "--no-progress", "number,size,base,target",
          "{\"number\":1,\"size\":20000,\"base\":\"...\",\"target\":\"...\"}", "\\udcXX",
          "\n  1      a folder or file could not be read", "\n  128+N  "}) {
        // Each fragment must appear somewhere in the text: option spellings, the CSV and JSON
        // shapes, the escape form, and the exit-status rows.
        EXPECT_NE(usage.find(text), std::string::npos) << text;
    }
    // The parser knows --completion, yet the help text must never mention it.
    EXPECT_EQ(usage.find("--completion"), std::string::npos);
    // Every line fits 80 columns, counted in characters.
    std::size_t start = 0;
    // The loop walks the lines that end in '\n'; any text after the last newline is not measured.
    for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = usage.substr(start, end - start);
        // Only bytes that do not start with the bits 10 are counted, so a multi-byte UTF-8
        // character counts once; a three-byte Hangul syllable counts as one column.
        const auto characters = std::count_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        EXPECT_LE(characters, 80) << line;
    }
}

TEST(CliOptions, UsageListsTheEnginesCategories) {
    const std::string usage = UsageText();
    // Each category's extensions must appear exactly as written, in this order and in parentheses.
    for (const char* words :
         {"(jpg bmp png jpeg gif tif tiff wmf ai)", "(avi wmv mp4 mkv mpg mpeg asf flk rm)",
          "(mp3 wma ogg wav flac ape)", "(zip rar alz cab tar z)"}) {
        EXPECT_NE(usage.find(words), std::string::npos) << words;
    }
}

// The reasons a file is kept, as a reader finds them: the engine's texts, with
// the bare system's error under the README's words for it.
std::set<std::string> KeptReasonTexts() {
    // The set collapses duplicate reasons into one entry.
    std::set<std::string> reasons;
    for (const VerdictText& text : kVerdictTexts) {
        // Entries with an empty meaning are left out, as they are in the usage test below.
        if (!text.meaning.empty()) {
            // "ERROR" stands for the bare system message, so it is compared under the README's
            // wording instead.
            reasons.insert(text.reason == "ERROR" ? "the system's error"
                                                  : std::string(text.reason));
        }
    }
    return reasons;
}

TEST(CliOptions, UsageListsEveryReasonAFileIsKept) {
    const std::string usage = UsageText();
    // Each reason with a meaning must open an indented line of the usage text.
    for (const VerdictText& text : kVerdictTexts) {
        if (text.meaning.empty()) {
            continue;
        }
        const std::string entry = "\n  " + std::string(text.reason);
        const std::size_t at = usage.find(entry);
        ASSERT_NE(at, std::string::npos) << text.reason;
        // The whole reason, followed by its meaning on the line or the next one.
        const char next = usage[at + entry.size()];
        EXPECT_TRUE(next == ' ' || next == '\n') << text.reason;
        // Only the meaning's first 20 characters are searched for, starting at the reason, because
        // the text may wrap the meaning onto the next line.
        EXPECT_NE(usage.find(text.meaning.substr(0, 20), at), std::string::npos) << text.reason;
    }
}

// The README's table of reasons lists every reason the engine gives, and none
// it does not.
TEST(CliOptions, ReadmeListsTheReasonsAFileIsKept) {
    // PAIRSIFT_SOURCE_DIR is a macro given at build time; the test reads the README from the
    // source tree.
    std::ifstream readme(PAIRSIFT_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << PAIRSIFT_SOURCE_DIR "/README.md";
    std::string line;
    // Lines are skipped up to the heading; if the file ends first, the stream fails and the next
    // assertion reports it.
    while (std::getline(readme, line) && !line.starts_with("The reasons a file is kept")) {
    }
    ASSERT_TRUE(readme) << "no table of reasons";
    std::set<std::string> rows;
    bool inTable = false;
    // The table starts at the first "| " line after the heading, and the first line that is not a
    // row ends it.
    while (std::getline(readme, line)) {
        if (!line.starts_with("| ")) {
            if (inTable) {
                break;
            }
            continue;
        }
        inTable = true;
        // Only the first cell is taken, the text between "| " and the next " |".
        std::string cell = line.substr(2, line.find(" |", 2) - 2);
        // The header row and the separator row are skipped.
        if (cell == "reason" || cell == "---") {
            continue;  // the head
        }
        // Backticks around a reason are removed; a cell of two characters or fewer is kept as
        // written.
        if (cell.size() > 2 && cell.front() == '`' && cell.back() == '`') {
            cell = cell.substr(1, cell.size() - 2);
        }
        // A reason listed twice fails here, because the set would otherwise hide the repeat.
        EXPECT_TRUE(rows.insert(cell).second) << "twice: " << cell;
    }
    // The table must hold exactly the engine's reasons, with none missing and none extra.
    EXPECT_EQ(rows, KeptReasonTexts());
}

}  // namespace
}  // namespace pairsift::cli
