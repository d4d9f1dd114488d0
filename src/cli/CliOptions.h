#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FindDuplicates.h"
#include "SearchRequest.h"

namespace pairsift::cli {

struct CliOptions {
    SearchRequest request;
    // After the check, delete each listed target copy that is proven a copy.
    bool deleteCopies = false;
    // With deleteCopies: move them to the Trash instead.
    bool trash = false;
    // Folders listed and samples read at once; 1 reads one after another.
    unsigned ioThreads = kDefaultIoThreads;
    bool showHelp = false;
    bool showVersion = false;
};

// Returns nullopt and fills error on a usage error.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error);

// The usage text of --help, its extension lists taken from the engine.
std::string UsageText();

}  // namespace pairsift::cli
