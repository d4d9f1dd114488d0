#include "deletion/ChosenFiles.h"

#include <set>

#include "deletion/DeletionRule.h"

namespace pairsift {

ChosenResult DeleteChosenFiles(const std::vector<ChosenFile>& files, DeletionMode mode,
                               std::stop_token stop) {
    ChosenResult result;
    result.outcomes.resize(files.size());
    // By identity: two rows may name one file by different paths. A set: every
    // row of a long list may be chosen at once.
    std::set<FileIdentity> taken;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (stop.stop_requested()) {
            break;
        }
        const ChosenFile& chosen = files[i];
        const bool partnerTaken = taken.contains(chosen.partner.identity) &&
                                  chosen.partner.identity != chosen.file.identity;
        const DeletionOutcome outcome =
            partnerTaken ? DeleteProvenCopy(chosen.file, chosen.partner, {}, mode, stop, nullptr,
                                            &result.removedInstead)
                         : DeleteListedFile(chosen.file, mode, &result.removedInstead);
        result.outcomes[i] = outcome;
        if (outcome.Gone()) {
            taken.insert(chosen.file.identity);
        }
        if (outcome.verdict == DeletionVerdict::OtherRemoved) {
            break;
        }
    }
    return result;
}

}  // namespace pairsift
