// The command line's option parser on any arguments (split at NUL bytes),
// against a plain model of where BASE and TARGET come from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "FuzzCheck.h"

// Splits the input at each NUL byte into arguments, so "a\0b" gives {"a", "b"} and "a\0" gives
// {"a", ""}.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    // Only non-empty input adds the last piece, so empty input yields no arguments rather than one
    // empty argument.
    if (size > 0) {
        args.push_back(current);
    }

    std::string error;
    const auto options = pairsift::cli::ParseCliOptions(args, error);
    if (!options) {
        // A rejected command line must always come with a message.
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // The folders, found the plain way: what no option takes, "--" ending options.
    std::vector<std::string> positional;
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!ended && a == "--") {
            ended = true;
        } else if (!ended &&
                   (a == "--ext" || a == "--io-threads" || a == "--min-size" || a == "--max-size" ||
                    a == "--exclude" || a == "--format" || a == "--completion")) {
            // Skips the value that follows an option taking one.
            ++i;
        } else if (ended || a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
        }
    }
    // Help, version and completion need no folders, so the folder model is not checked for them.
    if (options->showHelp || options->showVersion || !options->completion.empty()) {
        return 0;
    }
    FUZZ_CHECK(!positional.empty() && positional.size() <= 2);
    FUZZ_CHECK(options->request.baseFolder == positional[0]);
    FUZZ_CHECK(options->request.targetFolder == (positional.size() == 2 ? positional[1] : ""));
    FUZZ_CHECK(options->request.minSize <= options->request.maxSize);
    for (const std::string& pattern : options->request.excludes) {
        FUZZ_CHECK(!pattern.empty());
    }
    return 0;
}
