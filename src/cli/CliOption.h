// The command line's options, written once: the parser, the usage text and the
// bash completion are all made from this table (the kinds of file come from the
// engine's kFileCategories, which are switched the same way).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "OutputFormat.h"
#include "core/SearchRequest.h"

namespace pairsift::cli {

enum class OptionId : std::uint8_t {
    Ext,
    MatchExt,
    FollowLinks,
    Verify,
    MinSize,
    MaxSize,
    Exclude,
    Format,
    NoProgress,
    Delete,
    Trash,
    Dedupe,
    HardLink,
    IoThreads,
    Help,
    Version,
    EndOfOptions,
    Completion,
};

struct CliOption {
    OptionId id;
    // Without its leading "--"; empty for "--" itself.
    std::string_view name;
    // The value's name in the usage text; empty for an option that takes none.
    // A value comes as the next argument or after "=".
    std::string_view value = {};
    // Lines of the usage text; those after the first are indented under it.
    std::string_view help = {};
    // A switch of the request: --NAME sets it, and with negatable --no-NAME
    // clears it; the usage marks the request's default with "*".
    bool SearchRequest::*flag = nullptr;
    bool negatable = false;
    // The words the value may be, completed by the shell; empty: any text.
    std::span<const std::string_view> words = {};
    // A one-letter spelling, as "-h".
    std::string_view letter = {};
    // Left out of the usage text and the completion.
    bool hidden = false;
};

inline constexpr std::array<std::string_view, 1> kCompletionShells{"bash"};

inline constexpr std::array kCliOptions{
    CliOption{.id = OptionId::Ext,
              .name = "ext",
              .value = "TEXT",
              .help = "further extensions, separated by blanks\n"
                      "(default \"exe msi \")"},
    CliOption{.id = OptionId::MatchExt,
              .name = "match-ext",
              .help = "compare only files of the same extension",
              .flag = &SearchRequest::sameExtensionOnly,
              .negatable = true},
    CliOption{.id = OptionId::FollowLinks,
              .name = "follow-links",
              .help = "list files behind links and enter linked folders\n"
                      "below BASE and TARGET (off: links are passed by)",
              .flag = &SearchRequest::followLinks},
    CliOption{.id = OptionId::Verify,
              .name = "verify",
              .help = "count a pair only once its two files were compared\n"
                      "from start to end",
              .flag = &SearchRequest::verifyContents},
    CliOption{.id = OptionId::MinSize,
              .name = "min-size",
              .value = "SIZE",
              .help = "take only files of at least SIZE bytes: a whole\n"
                      "number with an optional K, M, G or T (or KiB, MiB,\n"
                      "GiB, TiB; powers of 1024, any case), with a unit\n"
                      "a fraction too, rounded down: 100K, 2MiB, 1g, 2.5M"},
    CliOption{.id = OptionId::MaxSize,
              .name = "max-size",
              .value = "SIZE",
              .help = "take only files of at most SIZE bytes (as above);\n"
                      "a file outside the bounds is neither paired nor\n"
                      "counted"},
    CliOption{.id = OptionId::Exclude,
              .name = "exclude",
              .value = "PATTERN",
              .help = "leave out, below BASE and TARGET, each entry whose\n"
                      "name matches the shell pattern (* ? [...]), or,\n"
                      "for a pattern with a '/', whose path below the\n"
                      "named folder does; a folder left out is not\n"
                      "entered. May be given again"},
    CliOption{.id = OptionId::Format,
              .name = "format",
              .value = "FORMAT",
              .help = "how pairs are written: text (default), csv or json\n"
                      "(see Output)",
              .words = kOutputFormatNames},
    CliOption{.id = OptionId::NoProgress,
              .name = "no-progress",
              .help = "no live progress line on stderr, even on a terminal"},
    CliOption{.id = OptionId::Delete,
              .name = "delete",
              .help = "after the check, delete each listed TARGET-side\n"
                      "file, each only once it is proven at that moment\n"
                      "to hold the same bytes as its BASE-side file (see\n"
                      "below)"},
    CliOption{.id = OptionId::Trash,
              .name = "trash",
              .help = "with --delete: move those files to the Trash\n"
                      "(restorable from any file manager) instead;\n"
                      "without --delete it is a usage error"},
    CliOption{.id = OptionId::Dedupe,
              .name = "dedupe",
              .help = "after the check, make each listed TARGET-side file\n"
                      "share its data with its BASE-side file, once it is\n"
                      "proven as for --delete and the kernel has compared\n"
                      "the bytes again: both names stay, and a later write\n"
                      "to either stays its own (copy on write). Only where\n"
                      "the file system shares data (btrfs, XFS)"},
    CliOption{.id = OptionId::HardLink,
              .name = "hardlink",
              .help = "after the check, replace each listed TARGET-side\n"
                      "file by a hard link to its BASE-side file, once it\n"
                      "is proven as for --delete, where both lie on one\n"
                      "file system and have one owner, group, mode,\n"
                      "access list and file capabilities.\n"
                      "The two names are then one file: a change to one\n"
                      "name is a change to both. --delete, --dedupe and\n"
                      "--hardlink exclude one another"},
    CliOption{.id = OptionId::IoThreads,
              .name = "io-threads",
              .value = "N",
              .help = "folders listed and samples read at once, 1 to 256\n"
                      "(default @IO@; 1 reads one after another)"},
    CliOption{.id = OptionId::Help, .name = "help", .help = "show this text", .letter = "h"},
    CliOption{.id = OptionId::Version, .name = "version", .help = "show the version"},
    CliOption{.id = OptionId::EndOfOptions,
              .name = "",
              .help = "what follows is BASE and TARGET, even if it\n"
                      "begins with '-'"},
    // Prints the completion script the build installs.
    CliOption{.id = OptionId::Completion,
              .name = "completion",
              .value = "SHELL",
              .words = kCompletionShells,
              .hidden = true},
};

}  // namespace pairsift::cli
