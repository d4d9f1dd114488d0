#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CliCompletion.h"
#include "CliDeletion.h"
#include "CliOptions.h"
#include "CliView.h"
#include "SignalStop.h"
#include "Version.h"
#include "check/FindDuplicates.h"
#include "platform/Platform.h"

namespace {

constexpr int kExitCompleted = 0;
constexpr int kExitFailure = 1;
constexpr int kExitWarned = 2;

// The check and the deletion, stopped early by stop; stopped tells whether it was.
// A check that had to leave folders or files out still writes all it found and
// does its deletions, then fails, as find and du do.
int Check(const pairsift::cli::CliOptions& options, const std::stop_token& stop, bool& stopped) {
    using namespace pairsift;
    // On a terminal stdout is line-buffered (see Run), so each pair can clear the
    // progress line before it is written.
    cli::ProgressLine progress(stderr, options.progress && platform::IsTerminal(STDERR_FILENO),
                               platform::IsTerminal(STDOUT_FILENO));
    cli::CliView view(options.request, stdout, progress, stderr, options.format,
                      cli::ActsOnCopies(options));
    SearchTuning tuning;
    tuning.ioThreads = options.ioThreads;
    tuning.stop = stop;
    view.Begin();
    const SearchOutcome outcome = FindDuplicates(view, tuning);
    stopped = outcome == SearchOutcome::Stopped;
    // The pairs written so far stay written, a stopped check's too.
    if (std::fflush(stdout) != 0) {
        std::perror("pairsift-cli: writing the pairs");
        return kExitFailure;
    }
    // A stopped check's counters would count part of the trees: none are written.
    view.Finish(!stopped);
    if (outcome != SearchOutcome::Completed) {
        return kExitWarned;
    }
    const int complete = view.UnreadableCount() > 0 ? kExitFailure : kExitCompleted;
    if (!cli::ActsOnCopies(options)) {
        return complete;
    }
    const DeletionMode mode = options.dedupe     ? DeletionMode::Share
                              : options.hardlink ? DeletionMode::Link
                              : options.trash    ? DeletionMode::Trash
                                                 : DeletionMode::Delete;
    const cli::DeletionCounts counts =
        cli::DeleteTargetCopies(view.Pairs(), stderr, progress, mode, stop);
    stopped = counts.stopped;
    return counts.failed > 0 ? kExitFailure : complete;
}

int Run(int argc, char** argv) {
    using namespace pairsift;
    try {
        std::string error;
        const auto options =
            cli::ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc), error);
        if (!options) {
            std::fprintf(stderr, "pairsift-cli: %s\n\n%s", error.c_str(), cli::UsageText().c_str());
            return kExitWarned;
        }
        if (options->showHelp || options->showVersion || !options->completion.empty()) {
            const std::string text = options->showHelp ? cli::UsageText()
                                     : options->showVersion
                                         ? std::string("pairsift-cli ") + kVersion + "\n"
                                         : cli::BashCompletion();
            std::fputs(text.c_str(), stdout);
            if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
                std::perror("pairsift-cli: writing the help");
                return kExitFailure;
            }
            return kExitCompleted;
        }
        // Pairs can run to millions of lines: write them in large blocks, but for
        // a terminal, where each line is to be seen when found.
        static char outBuffer[1 << 16];
        if (!platform::IsTerminal(STDOUT_FILENO)) {
            std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
        }

        // Before the check starts any thread, so that none of them takes a signal.
        const cli::SignalStop signals;
        bool stopped = false;
        const int status = Check(*options, signals.Token(), stopped);
        return signals.ExitStatus(status, stopped, stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pairsift-cli: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "pairsift-cli: unexpected failure\n");
    }
    return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    pairsift::platform::KeepAllocatorPoolsFew();
    const int status = Run(argc, argv);
    // Counters and kept files that never reached stderr make a run that cannot be
    // trusted to have said what it did.
    if (status == kExitCompleted && (std::fflush(stderr) != 0 || std::ferror(stderr) != 0)) {
        return kExitFailure;
    }
    return status;
}
