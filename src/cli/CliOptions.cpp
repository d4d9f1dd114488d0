#include "CliOptions.h"

#include <algorithm>
#include <string_view>

#include "FileCategory.h"
#include "ReaderThresholds.h"

namespace pairsift::cli {

namespace {

constexpr const char* kUsageRest =
    "  --ext TEXT                 further extensions, separated by blanks (\"exe msi \")\n"
    "  --match-ext* / --no-match-ext\n"
    "                             compare only files of the same extension\n"
    "  --follow-links             list files behind links and enter linked folders\n"
    "                             below BASE and TARGET (off: links are passed by)\n"
    "  --verify                   count a pair only once its two files were compared\n"
    "                             from start to end\n"
    "  --delete                   after the check, delete each listed TARGET-side file,\n"
    "                             each only once it is proven at that moment to hold\n"
    "                             the same bytes as its BASE-side file (see below)\n"
    "  --trash                    with --delete: move those files to the Trash\n"
    "                             (restorable from any file manager) instead;\n"
    "                             without --delete it is a usage error\n"
    "  --io-threads N             folders listed and samples read at once, 1 to 256\n"
    "                             (default @IO@; 1 reads one after another)\n"
    "  --help, --version\n"
    "  --                         what follows is BASE and TARGET, even if it\n"
    "                             begins with '-'\n"
    "\n"
    "Output: one line per pair: NUMBER<TAB>SIZE<TAB>BASE PATH<TAB>TARGET PATH, with\n"
    "backslash, tab, newline and carriage return in paths written as \\\\ \\t \\n \\r,\n"
    "every other byte below 0x20 and 0x7F as \\xHH (two lower-case hex digits).\n"
    "The four counters follow on stderr. A folder or file that cannot be read is\n"
    "left out and named on stderr as 'pairsift-cli: cannot read PATH: REASON'.\n"
    "\n"
    "With --delete, a file is deleted only while both files of its pair are reached\n"
    "from the named folders through real folders (no links), are the files listed,\n"
    "are two different files, and hold the same bytes. Each file kept is named on\n"
    "stderr after the counters as 'pairsift-cli: kept PATH: REASON', then come\n"
    "'삭제한 파일수: N' (files deleted by this run) and '남긴 파일수: M' (files kept).\n"
    "Reasons: contents differ; changed since the check; its copy is gone; the same\n"
    "file as its copy; reached through a link; no Trash can be used on its file\n"
    "system; cannot read its copy BASE: ERROR; or the system's error.\n"
    "\n"
    "Exit status: 0 the check ran to its end (and no deletion failed for a system\n"
    "error), 2 a notice or a usage error ended it, 1 any other failure; 128 and the\n"
    "signal's number when SIGINT, SIGTERM, SIGHUP or SIGQUIT cut it short (130, 143,\n"
    "129, 131; the pairs found so far stay written). A signal that comes once all\n"
    "is done changes nothing; one ignored at the start stays ignored.\n";

}  // namespace

namespace {

// One usage line a category: "  --image* / --no-image      pictures (jpg bmp ...)",
// the default marked.
std::string CategoryLines() {
    const SearchRequest defaults;
    std::string lines;
    for (const FileCategory& category : kFileCategories) {
        const bool on = defaults.*category.wanted;
        std::string options = "--";
        options.append(category.option).append(on ? "* / --no-" : " / --no-");
        options.append(category.option).append(on ? "" : "*");
        options.resize(std::max<std::size_t>(options.size() + 1, 27), ' ');
        lines.append("  ").append(options).append(category.meaning).append(" (");
        for (const char* ext : category.extensions) {
            lines.append(ext + 1).append(ext == category.extensions.back() ? ")\n" : " ");
        }
    }
    return lines;
}

std::string WithDefaultThreads(std::string text) {
    const std::size_t at = text.find("@IO@");
    return text.replace(at, 4, std::to_string(kDefaultIoThreads));
}

// The category an --NAME or --no-NAME option switches, if any.
const FileCategory* CategoryOption(std::string_view arg) {
    if (!arg.starts_with("--")) {
        return nullptr;
    }
    arg.remove_prefix(2);
    if (arg.starts_with("no-")) {
        arg.remove_prefix(3);
    }
    for (const FileCategory& category : kFileCategories) {
        if (arg == category.option) {
            return &category;
        }
    }
    return nullptr;
}

bool ParseCount(const std::string& text, unsigned& count) {
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int value = std::stoi(text);
    if (value < 1 || value > 256) {
        return false;
    }
    count = static_cast<unsigned>(value);
    return true;
}

}  // namespace

std::string UsageText() {
    return std::string(
               "Usage: pairsift-cli [options] BASE [TARGET]\n"
               "Lists the files under TARGET that have a copy under BASE, as pairs of equal\n"
               "size and equal content sample. Without TARGET (or with TARGET equal to BASE)\n"
               "the duplicates inside BASE are listed, each group once.\n"
               "\n"
               "Options (defaults marked *):\n") +
           CategoryLines() + WithDefaultThreads(kUsageRest);
}

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args,
                                          std::string& error) {
    CliOptions options;
    SearchRequest& request = options.request;
    std::vector<std::string> positional;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
        } else if (arg == "--version") {
            options.showVersion = true;
        } else if (const FileCategory* category = CategoryOption(arg)) {
            request.*category->wanted = !arg.starts_with("--no-");
        } else if (arg == "--match-ext" || arg == "--no-match-ext") {
            request.sameExtensionOnly = arg == "--match-ext";
        } else if (arg == "--follow-links") {
            request.followLinks = true;
        } else if (arg == "--verify") {
            request.verifyContents = true;
        } else if (arg == "--delete") {
            options.deleteCopies = true;
        } else if (arg == "--trash") {
            options.trash = true;
        } else if (arg == "--io-threads" || arg.starts_with("--io-threads=")) {
            std::string value;
            if (arg == "--io-threads") {
                if (i + 1 >= args.size()) {
                    error = "--io-threads needs a value";
                    return std::nullopt;
                }
                value = args[++i];
            } else {
                value = arg.substr(13);
            }
            if (!ParseCount(value, options.ioThreads)) {
                error = "--io-threads takes a whole number from 1 to 256: " + value;
                return std::nullopt;
            }
        } else if (arg == "--ext") {
            if (i + 1 >= args.size()) {
                error = "--ext needs a value";
                return std::nullopt;
            }
            request.userExtensions = args[++i];
        } else if (arg.starts_with("--ext=")) {
            request.userExtensions = arg.substr(6);
        } else {
            error = "unknown option: " + arg;
            return std::nullopt;
        }
    }
    if (options.showHelp || options.showVersion) {
        return options;
    }
    if (options.trash && !options.deleteCopies) {
        error = "--trash goes with --delete: it says where deleted copies go";
        return std::nullopt;
    }
    if (positional.empty() || positional.size() > 2) {
        error = positional.empty() ? "BASE is missing" : "too many folders";
        return std::nullopt;
    }
    request.baseFolder = positional[0];
    if (positional.size() == 2) {
        request.targetFolder = positional[1];
    }
    return options;
}

}  // namespace pairsift::cli
