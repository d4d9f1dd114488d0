#include "CliDeletion.h"

#include <string>

#include "DeletionRule.h"

namespace pairsift::cli {

DeletionCounts DeleteTargetCopies(const std::vector<CliView::ListedPair>& pairs, std::FILE* err,
                                  Disposal disposal) {
    DeletionCounts counts;
    std::string line;
    for (const auto& pair : pairs) {
        const RemovalOutcome outcome = DeleteProvenCopy(pair.target, pair.base, {}, disposal);
        if (outcome.verdict == RemovalVerdict::Deleted) {
            ++counts.deleted;
        }
        if (outcome.Removed()) {
            continue;  // a target listed twice is gone at its second pair
        }
        ++counts.kept;
        if (outcome.SystemFailure()) {
            ++counts.failed;
        }
        line.assign("pairsift-cli: kept ");
        AppendEscapedPath(line, pair.target.path);
        std::string copy;
        if (outcome.aboutCopy) {
            AppendEscapedPath(copy, pair.base.path);
        }
        line.append(": ").append(ReasonText(outcome, copy)).push_back('\n');
        std::fwrite(line.data(), 1, line.size(), err);
    }
    std::fprintf(err, "삭제한 파일수: %zu\n남긴 파일수: %zu\n", counts.deleted, counts.kept);
    return counts;
}

}  // namespace pairsift::cli
