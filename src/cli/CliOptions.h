#pragma once

#include <optional>
#include <string>
#include <vector>

#include "OutputFormat.h"
#include "check/FindDuplicates.h"
#include "core/SearchRequest.h"

namespace pairsift::cli {

struct CliOptions {
    SearchRequest request;
    OutputFormat format = OutputFormat::Text;
    // The live progress line on stderr, where that is a terminal.
    bool progress = true;
    // After the check, delete each listed target copy that is proven a copy.
    bool deleteCopies = false;
    // With deleteCopies: move them to the Trash instead.
    bool trash = false;
    // After the check, each proven target copy keeps its name: its data shared
    // with its base (dedupe), or its name made a hard link of its base.
    bool dedupe = false;
    bool hardlink = false;
    // Folders listed and samples read at once; 1 reads one after another.
    unsigned ioThreads = kDefaultIoThreads;
    bool showHelp = false;
    bool showVersion = false;
    // The shell whose completion script to print, if asked for.
    std::string completion;
};

// Whether the check is followed by an action on the target copies.
inline bool ActsOnCopies(const CliOptions& options) {
    return options.deleteCopies || options.dedupe || options.hardlink;
}

// Returns nullopt and fills error on a usage error.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error);

// The usage text of --help, its extension lists taken from the engine.
std::string UsageText();

}  // namespace pairsift::cli
