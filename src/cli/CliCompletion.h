#pragma once

#include <string>

namespace pairsift::cli {

// The bash completion script of pairsift-cli, made from the option table, so the
// shell offers exactly the options the parser takes: options after "-", the
// words an option's value may be (--format), nothing for a free value, and
// folders for BASE and TARGET. It uses the bash-completion package's helpers.
std::string BashCompletion();

}  // namespace pairsift::cli
