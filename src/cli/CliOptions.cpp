/*
 * Builds the usage text and parses the command line, both from kCliOptions, kFileCategories and
 * the engine's kVerdictTexts. UsageText joins fixed prose with entries made from those tables, all
 * laid out by AppendUsageEntry. ParseCliOptions walks the arguments: each is taken as positional,
 * as a category switch (TakeCategory), or as a table option. A table option is found by
 * ReadOption, which uses TableOption and fetches its value, and applied by ApplyOption, which sets
 * the request's flag or runs the option's effect from kOptionEffects. Completed then checks how
 * the options go together and takes BASE and TARGET. A static_assert keeps kOptionEffects matched
 * to kCliOptions.
 */
#include "CliOptions.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "CliOption.h"
#include "core/FileCategory.h"
#include "core/ReaderThresholds.h"
#include "deletion/VerdictTexts.h"
#include "text/ByteSize.h"
#include "text/PatternSpelling.h"

namespace pairsift::cli {

namespace {

// Help text starts at this column. An options spelling longer than 26 characters puts its help on
// the next line, because two leading blanks, the spelling and at least one blank must fit before
// the column.
constexpr std::size_t kHelpColumn = 29;
// Reason texts are wrapped to 79 - 29 = 50 characters, so they end by column 79 once indented to
// the help column.
constexpr std::size_t kUsageWidth = 79;

// This comes first in UsageText, ahead of the category and option entries.
constexpr const char* kUsageHead =
    "Usage: pairsift-cli [options] BASE [TARGET]\n"
    "Lists the files under TARGET that have a copy under BASE, as pairs of equal\n"
    "size and equal content sample. Without TARGET (or with TARGET equal to BASE)\n"
    "the duplicates inside BASE are listed, each group once.\n"
    "\n"
    "Options (defaults marked *):\n";

// This comes after the option entries and leads into the reason entries from ReasonLines, so it
// must end with the line that introduces them.
constexpr const char* kUsageRest =
    "\n"
    "Output: with --format text (the default), one line per pair:\n"
    "NUMBER<TAB>SIZE<TAB>BASE PATH<TAB>TARGET PATH, with backslash, tab, newline\n"
    "and carriage return in paths written as \\\\ \\t \\n \\r, every other byte below\n"
    "0x20 and 0x7F as \\xHH (two lower-case hex digits), and so each byte of a C1\n"
    "control (U+0080..U+009F) or a bidi override or isolate (U+202A..U+202E,\n"
    "U+2066..U+2069), and each byte 0x80..0x9F that is not part of valid UTF-8.\n"
    "With --format csv: RFC 4180 CSV, a header row number,size,base,target, then\n"
    "one row per pair, CRLF line ends, paths as their bytes (quoted where needed).\n"
    "With --format json: JSON Lines, one object per pair and line,\n"
    "{\"number\":1,\"size\":20000,\"base\":\"...\",\"target\":\"...\"}; strings as\n"
    "RFC 8259 has them, and each byte of a path that is not part of valid UTF-8\n"
    "written as \\udcXX (Python's os.fsencode gives the bytes back).\n"
    "In every format the four counters follow on stderr as text. A folder or file\n"
    "that cannot be read is left out and named on stderr as\n"
    "'pairsift-cli: cannot read PATH: REASON'. On a terminal, stderr shows a\n"
    "progress line while the check and the deletion run (see --no-progress).\n"
    "\n"
    "With --delete, a file is deleted only while both files of its pair are reached\n"
    "from the named folders through real folders (no links), are the files listed,\n"
    "are two different files, and hold the same bytes. Each file kept is named on\n"
    "stderr after the counters as 'pairsift-cli: kept PATH: REASON', then come\n"
    "'삭제한 파일수: N' (files deleted by this run) and '남긴 파일수: M' (files kept).\n"
    "--dedupe and --hardlink prove each file as --delete does and name the files\n"
    "kept alike; their counters end with '남긴 파일수: M', then '공간을 공유한\n"
    "파일수: N' (files sharing their data now, or already) or '하드 링크로 바꾼\n"
    "파일수: N', and '되찾은 용량: B' (the bytes those files held, grouped).\n"
    "After --hardlink the two names are one file: a change to one is a change to\n"
    "both. --dedupe keeps two files that share their data until either is written.\n"
    "\n"
    "Reasons a file is kept (BASE is the path of the base file, ERROR the system's\n"
    "error):\n";

// This is the last part of UsageText and follows the reason entries.
constexpr const char* kUsageEnd =
    "\n"
    "Exit status:\n"
    "  0      the check ran to its end, every folder and file was read, and no\n"
    "         deletion failed for a system error\n"
    "  1      a folder or file could not be read and was left out (reported once\n"
    "         all the output is written and the deletions done), a deletion\n"
    "         failed for a system error, a file was kept because its data could\n"
    "         not be shared or its name not linked there, or any other failure\n"
    "  2      a notice or a usage error ended it\n"
    "  128+N  signal N cut it short: 130 SIGINT, 143 SIGTERM, 129 SIGHUP, 131\n"
    "         SIGQUIT; the pairs found so far stay written. A signal that comes\n"
    "         once all is done changes nothing; one ignored at the start stays\n"
    "         ignored.\n"
    "  141    the reader of stdout or stderr has gone (| head): SIGPIPE ended it\n"
    "\n"
    "Examples:\n"
    "  pairsift-cli --exclude .git ~/src /media/backup/src\n"
    "                             leave out every folder (or file) named .git\n"
    "  pairsift-cli --exclude '*.part' ~/Downloads\n"
    "                             leave out unfinished downloads\n"
    "  pairsift-cli --exclude 'cache/*' --min-size 1M ~/Pictures /media/old\n"
    "                             leave out what lies in the folder cache at the top\n"
    "                             of either tree, and files below 1 MiB\n"
    "  pairsift-cli --format csv ~/Pictures /media/old > pairs.csv\n"
    "                             the pairs as CSV, for a spreadsheet\n";

// "  OPTIONS" padded to the help column, or on a line of its own when too long,
// then the help's lines, each later one indented to the column.
void AppendUsageEntry(std::string& text, std::string options, std::string_view help) {
    text.append("  ").append(options);
    // Example: "--ext TEXT" is 10 characters, so 29 - 2 - 10 = 17 blanks follow it and its help
    // starts at column 29. Any spelling of up to 26 characters leaves at least one blank.
    if (options.size() + 3 > kHelpColumn) {
        text.push_back('\n');
        text.append(kHelpColumn, ' ');
    } else {
        text.append(kHelpColumn - 2 - options.size(), ' ');
    }
    // The loop runs while start <= size, so an empty help still gives one line, and a help ending
    // in '\n' gives a final indented empty line.
    for (std::size_t start = 0; start <= help.size();) {
        const std::size_t end = std::min(help.find('\n', start), help.size());
        // Only the lines after the first need the indent, since the first line already sits at the
        // column.
        if (start > 0) {
            text.append(kHelpColumn, ' ');
        }
        text.append(help.substr(start, end - start)).push_back('\n');
        // When find reports npos, end is the size, so start moves past the size and the loop ends.
        start = end + 1;
    }
}

// text broken at blanks into lines of at most width characters.
std::string Wrapped(std::string_view text, std::size_t width) {
    std::string lines;
    std::size_t lineStart = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        // lines.size() - lineStart is the length of the current line. Adding a blank and the next
        // word must stay within width, or the word starts a new line. A single word longer than
        // width still goes whole onto a line of its own.
        if (start > 0 && lines.size() - lineStart + 1 + (end - start) > width) {
            lines.push_back('\n');
            lineStart = lines.size();
        } else if (start > 0) {
            lines.push_back(' ');
        }
        lines.append(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One usage entry a reason a file is kept, from the engine's table.
std::string ReasonLines() {
    std::string lines;
    // Verdicts with an empty meaning get no entry in the usage text.
    for (const VerdictText& text : kVerdictTexts) {
        if (!text.meaning.empty()) {
            AppendUsageEntry(lines, std::string(text.reason),
                             Wrapped(text.meaning, kUsageWidth - kHelpColumn));
        }
    }
    return lines;
}

// "--NAME* / --no-NAME" with the default marked.
std::string SwitchPair(std::string_view name, bool on) {
    // Example: ("match-ext", true) gives "--match-ext* / --no-match-ext", and with false the star
    // moves to "--no-match-ext*".
    std::string options = "--";
    options.append(name).append(on ? "* / --no-" : " / --no-");
    options.append(name).append(on ? "" : "*");
    return options;
}

// One usage entry a category: "--image* / --no-image      pictures (jpg bmp ...)".
std::string CategoryLines() {
    // A default-built request supplies the defaults, so the stars follow SearchRequest's own
    // initial values.
    const SearchRequest defaults;
    std::string lines;
    for (const FileCategory& category : kFileCategories) {
        std::string help(category.meaning);
        help.append(" (");
        for (const char* ext : category.extensions) {
            // ext + 1 drops each extension's first character, its leading dot in the "(jpg bmp
            // ...)" form shown above.
            help.append(ext + 1).append(ext == category.extensions.back() ? ")" : " ");
        }
        AppendUsageEntry(lines, SwitchPair(category.option, defaults.*category.wanted), help);
    }
    return lines;
}

std::string OptionLines() {
    const SearchRequest defaults;
    std::string lines;
    for (const CliOption& option : kCliOptions) {
        if (option.hidden) {
            continue;
        }
        std::string options;
        if (option.negatable) {
            // A negatable option must have a flag, since its default is read through option.flag
            // here.
            options = SwitchPair(option.name, defaults.*option.flag);
        } else {
            options.append("--").append(option.name);
            if (!option.value.empty()) {
                options.append(" ").append(option.value);
            }
            if (!option.letter.empty()) {
                options.append(", -").append(option.letter);
            }
        }
        std::string help(option.help);
        // Only the first "@IO@" is replaced, with the compiled-in default thread count.
        if (const std::size_t at = help.find("@IO@"); at != std::string::npos) {
            help.replace(at, 4, std::to_string(kDefaultIoThreads));
        }
        AppendUsageEntry(lines, options, help);
    }
    return lines;
}

// The category an --NAME or --no-NAME option switches, if any.
const FileCategory* CategoryOption(std::string_view name) {
    for (const FileCategory& category : kFileCategories) {
        if (name == category.option) {
            return &category;
        }
    }
    return nullptr;
}

// The table's option spelled arg (without its "=VALUE"); negated tells of --no-.
const CliOption* TableOption(std::string_view arg, bool& negated) {
    // A one-letter spelling matches only the exact two-character argument "-" plus the letter, for
    // example "-h".
    negated = false;
    for (const CliOption& option : kCliOptions) {
        if (!option.letter.empty() && arg.size() == 2 && arg[0] == '-' &&
            arg.substr(1) == option.letter) {
            return &option;
        }
    }
    if (!arg.starts_with("--")) {
        return nullptr;
    }
    arg.remove_prefix(2);
    // The "--" entry has an empty name, so the bare argument "--" matches it once its prefix is
    // removed.
    for (const CliOption& option : kCliOptions) {
        if (arg == option.name) {
            return &option;
        }
        // "--no-NAME" is taken only for negatable options. An option whose own name begins with
        // "no-", like no-progress, is matched whole by the test just above.
        if (option.negatable && arg.starts_with("no-") && arg.substr(3) == option.name) {
            negated = true;
            return &option;
        }
    }
    return nullptr;
}

bool ParseCount(const std::string& text, unsigned& count) {
    // Three digits at most keeps std::stoi away from overflow. The digit check rejects signs,
    // blanks and any other character, so "007" gives 7 while "0" and "+5" fail.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int value = std::stoi(text);
    if (value < 1 || value > 256) {
        return false;
    }
    // count changes only on success, so a bad value leaves the earlier setting in place.
    count = static_cast<unsigned>(value);
    return true;
}

bool TakeSize(const std::string& option, const std::string& value, std::uint64_t& size,
              std::string& error) {
    switch (ParseByteSize(value, size)) {
        case ByteSizeError::None:
            return true;
        case ByteSizeError::Malformed:
            error = option +
                    " takes a whole number of bytes, or a number with K, M, G or T "
                    "(KiB, MiB, GiB, TiB): " +
                    value;
            return false;
        case ByteSizeError::TooLarge:
            error = option + " is more than 18446744073709551615 bytes (2^64-1): " + value;
            return false;
    }
    // Reached only for a value outside the enum's listed cases.
    return false;
}

}  // namespace

std::string UsageText() {
    // The order of these pieces is the order in which they appear in the printed usage.
    return std::string(kUsageHead) + CategoryLines() + OptionLines() + kUsageRest + ReasonLines() +
           kUsageEnd;
}

namespace {

// Why a pattern could never match a path below the named folders, or nothing
// when it can.
const char* PatternFaultText(PatternFault fault) {
    switch (fault) {
        case PatternFault::None:
            return nullptr;
        case PatternFault::SlashesAlone:
            return "a pattern of slashes alone matches nothing";
        case PatternFault::DotOrEmptyPart:
            return "patterns match paths below BASE and TARGET, which hold no '.', '..' or "
                   "'//': write cache/x, not ./cache/x";
        case PatternFault::LoneBackslash:
            return "a pattern cannot end in a lone '\\': write '\\\\' for a backslash";
    }
    return nullptr;
}

// What the parse has gathered beyond the options themselves.
struct Parsed {
    CliOptions options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    // The bounds as given, for the message when they cross.
    std::string minText;
    std::string maxText;
};

// An option's effect on the parse: spelled is how it was written (without
// "=VALUE"), value its value or empty. False, with error set, on a usage error.
using OptionEffect = bool (*)(Parsed& parsed, const std::string& spelled, const std::string& value,
                              std::string& error);

bool TakeMinSize(Parsed& parsed, const std::string& spelled, const std::string& value,
                 std::string& error) {
    // The text is kept even if parsing fails, but parsing stops at that error anyway. It is read
    // only for the crossed-bounds message.
    parsed.minText = value;
    return TakeSize(spelled, value, parsed.options.request.minSize, error);
}

bool TakeMaxSize(Parsed& parsed, const std::string& spelled, const std::string& value,
                 std::string& error) {
    parsed.maxText = value;
    return TakeSize(spelled, value, parsed.options.request.maxSize, error);
}

bool TakeExclude(Parsed& parsed, const std::string& /*spelled*/, const std::string& value,
                 std::string& error) {
    // An empty pattern is checked before MisspeltPattern, so it gets its own message.
    if (value.empty()) {
        error = "--exclude needs a pattern: an empty one would match nothing";
        return false;
    }
    if (const char* wrong = PatternFaultText(MisspeltPattern(value))) {
        error = "--exclude " + value + ": " + wrong;
        return false;
    }
    // Each --exclude adds one pattern, and the patterns keep their command-line order.
    parsed.options.request.excludes.push_back(value);
    return true;
}

bool TakeFormat(Parsed& parsed, const std::string& /*spelled*/, const std::string& value,
                std::string& error) {
    const auto* name = std::find(kOutputFormatNames.begin(), kOutputFormatNames.end(), value);
    if (name == kOutputFormatNames.end()) {
        error = "--format takes text, csv or json: " + value;
        return false;
    }
    // The position in kOutputFormatNames becomes the OutputFormat value, so that list must keep
    // the enum's order.
    parsed.options.format = static_cast<OutputFormat>(name - kOutputFormatNames.begin());
    return true;
}

bool TakeIoThreads(Parsed& parsed, const std::string& /*spelled*/, const std::string& value,
                   std::string& error) {
    if (!ParseCount(value, parsed.options.ioThreads)) {
        error = "--io-threads takes a whole number from 1 to 256: " + value;
        return false;
    }
    return true;
}

bool TakeCompletion(Parsed& parsed, const std::string& /*spelled*/, const std::string& value,
                    std::string& error) {
    if (std::find(kCompletionShells.begin(), kCompletionShells.end(), value) ==
        kCompletionShells.end()) {
        error = "--completion takes bash: " + value;
        return false;
    }
    parsed.options.completion = value;
    return true;
}

// What each option of the table does; the switches of the request are set by the
// table's flag instead.
constexpr std::pair<OptionId, OptionEffect> kOptionEffects[] = {
    {OptionId::Ext,
     [](Parsed& parsed, const std::string&, const std::string& value, std::string&) {
         // Assignment rather than appending, so a repeated --ext keeps only its last text.
         parsed.options.request.userExtensions = value;
         return true;
     }},
    {OptionId::MinSize, TakeMinSize},
    {OptionId::MaxSize, TakeMaxSize},
    {OptionId::Exclude, TakeExclude},
    {OptionId::Format, TakeFormat},
    {OptionId::NoProgress,
     [](Parsed& parsed, const std::string&, const std::string&, std::string&) {
         parsed.options.progress = false;
         return true;
     }},
    {OptionId::Delete,
     [](Parsed& parsed, const std::string&, const std::string&, std::string&) {
         parsed.options.deleteCopies = true;
         return true;
     }},
    {OptionId::Trash,
     [](Parsed& parsed, const std::string&, const std::string&, std::string&) {
         parsed.options.trash = true;
         return true;
     }},
    {OptionId::Dedupe,
     [](Parsed& parsed, const std::string&, const std::string&, std::string&) {
         parsed.options.dedupe = true;
         return true;
     }},
    {OptionId::HardLink,
     [](Parsed& parsed, const std::string&, const std::string&, std::string&) {
         parsed.options.hardlink = true;
         return true;
     }},
    {OptionId::IoThreads, TakeIoThreads},
    {OptionId::Help,
     [](Parsed& parsed, const std::string&, const std::string&, std::string&) {
         parsed.options.showHelp = true;
         return true;
     }},
    {OptionId::Version,
     [](Parsed& parsed, const std::string&, const std::string&, std::string&) {
         parsed.options.showVersion = true;
         return true;
     }},
    {OptionId::EndOfOptions,
     [](Parsed& parsed, const std::string&, const std::string&, std::string&) {
         // From here on every argument is positional, even ones beginning with '-'.
         parsed.optionsEnded = true;
         return true;
     }},
    {OptionId::Completion, TakeCompletion},
};

// Every option of the table either switches the request or has an effect here.
constexpr bool EveryOptionHasAnEffect() {
    for (const CliOption& option : kCliOptions) {
        const bool listed =
            std::any_of(std::begin(kOptionEffects), std::end(kOptionEffects),
                        [&](const auto& effect) { return effect.first == option.id; });
        // Each option must have exactly one of a flag or an effect: a flag option listed here, or
        // a flagless option missing here, fails the check.
        if (listed == (option.flag != nullptr)) {
            return false;
        }
    }
    return true;
}
// Checked at compile time. An option added to the table without a flag or an effect breaks the
// build, and ApplyOption's search can never come back empty.
static_assert(EveryOptionHasAnEffect());

// An --NAME or --no-NAME of a category, switched in request; false for any other
// argument.
bool TakeCategory(const std::string& arg, SearchRequest& request) {
    // "--image=x" is refused here and reaches ReadOption, which treats it as a table option.
    // Categories are tried before the table, so a category name would hide a table option of the
    // same name.
    if (!arg.starts_with("--") || arg.find('=') != std::string::npos) {
        return false;
    }
    const bool negated = arg.starts_with("--no-");
    const FileCategory* category = CategoryOption(std::string_view(arg).substr(negated ? 5 : 2));
    if (category == nullptr) {
        return false;
    }
    // --NAME turns the category on and --no-NAME turns it off. A later switch overrides an earlier
    // one.
    request.*category->wanted = !negated;
    return true;
}

// One option as written, with its value.
struct OptionArg {
    const CliOption* option = nullptr;
    bool negated = false;
    // Without its "=VALUE".
    std::string spelled;
    std::string value;
};

// The option args[i] names, with its value, taken from after its "=" or from the
// next argument (then i moves on to it); nullopt, with error set, on a usage error.
std::optional<OptionArg> ReadOption(const std::vector<std::string>& args, std::size_t& i,
                                    std::string& error) {
    const std::string& arg = args[i];
    // "=" splits only "--" spellings, so "-h=x" is looked up whole and comes back as an unknown
    // option.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    OptionArg read;
    read.spelled = arg.substr(0, equals);
    read.option = TableOption(read.spelled, read.negated);
    if (read.option == nullptr) {
        error = "unknown option: " + arg;
        return std::nullopt;
    }
    if (read.option->value.empty()) {
        if (equals != std::string::npos) {
            error = read.spelled + " takes no value: " + arg;
            return std::nullopt;
        }
    } else if (equals != std::string::npos) {
        read.value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
        // The next argument is taken as the value whatever it looks like: "--format --help" gives
        // --format the value "--help". i moves onto it so the main loop skips it.
        read.value = args[++i];
    } else {
        // An option that needs a value but is the last argument is a usage error.
        error = read.spelled + " needs a value";
        return std::nullopt;
    }
    return read;
}

bool ApplyOption(const OptionArg& read, Parsed& parsed, std::string& error) {
    if (read.option->flag != nullptr) {
        // --NAME sets the flag and --no-NAME clears it. Flag options never reach kOptionEffects.
        parsed.options.request.*read.option->flag = !read.negated;
        return true;
    }
    const auto* effect =
        std::find_if(std::begin(kOptionEffects), std::end(kOptionEffects),
                     [&](const auto& entry) { return entry.first == read.option->id; });
    // The static_assert guarantees that effect points inside kOptionEffects here.
    return effect->second(parsed, read.spelled, read.value, error);
}

// The checks of the command line as a whole, and the folders taken from it.
std::optional<CliOptions> Completed(Parsed& parsed, std::string& error) {
    CliOptions& options = parsed.options;
    // Help, version and completion skip every later check, so they work even without BASE.
    if (options.showHelp || options.showVersion || !options.completion.empty()) {
        return options;
    }
    // bool converts to 0 or 1, so the sum counts how many of the three modes were given.
    if (int{options.deleteCopies} + int{options.dedupe} + int{options.hardlink} > 1) {
        error =
            "--delete, --dedupe and --hardlink exclude one another: each says what becomes "
            "of the copies";
        return std::nullopt;
    }
    if (options.trash && !options.deleteCopies) {
        error = "--trash goes with --delete: it says where deleted copies go";
        return std::nullopt;
    }
    // The bounds are compared only after every argument is read, so their order on the command
    // line does not matter.
    if (options.request.minSize > options.request.maxSize) {
        error = "--min-size " + parsed.minText + " is above --max-size " + parsed.maxText;
        return std::nullopt;
    }
    const std::vector<std::string>& positional = parsed.positional;
    if (positional.empty() || positional.size() > 2) {
        error = positional.empty() ? "BASE is missing" : "too many folders";
        return std::nullopt;
    }
    options.request.baseFolder = positional[0];
    if (positional.size() == 2) {
        // With one folder, targetFolder keeps its default, which the usage text describes as
        // searching BASE alone.
        options.request.targetFolder = positional[1];
    }
    return options;
}

}  // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args,
                                          std::string& error) {
    Parsed parsed;
    // ReadOption may advance i past an option's value, so the loop's ++i then moves to the
    // argument after it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "" and "-" are positional because they are shorter than two characters. After "--", so
        // is every argument, a second "--" included.
        if (parsed.optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (TakeCategory(arg, parsed.options.request)) {
            continue;
        }
        const std::optional<OptionArg> read = ReadOption(args, i, error);
        // Parsing stops at the first usage error, and error already holds its message.
        if (!read || !ApplyOption(*read, parsed, error)) {
            return std::nullopt;
        }
    }
    return Completed(parsed, error);
}

}  // namespace pairsift::cli
