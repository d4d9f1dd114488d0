// One row of a pair list, packed: with its pair's files kept once per pair, a row
// costs a few dozen bytes beyond its path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "deletion/DeletionOutcome.h"

namespace pairsift {

struct ListedRow {
    // The caption is the pair number on base rows and empty on target rows until
    // the user edits it; only edited rows pay for a text of their own.
    std::unique_ptr<std::string> edited;
    std::uint32_t number = 0;  // 0: empty
    std::uint32_t pair = 0;    // the pair's place in its list
    bool isBase = false;
    // Why the last batch kept the file (kNotKept: it did not), in the padding.
    std::uint8_t keptVerdict = kNotKept;
    bool keptAboutCopy = false;
    bool keptKeepsName = false;
    std::int32_t keptError = 0;

    static constexpr std::uint8_t kNotKept = 0xFF;

    std::string Caption() const {
        if (edited) {
            return *edited;
        }
        return number == 0 ? std::string() : std::to_string(number);
    }
    std::optional<DeletionOutcome> Kept() const {
        if (keptVerdict == kNotKept) {
            return std::nullopt;
        }
        return DeletionOutcome{static_cast<DeletionVerdict>(keptVerdict), keptError, keptAboutCopy,
                               keptKeepsName};
    }
    void MarkKept(const DeletionOutcome& outcome) {
        keptVerdict = static_cast<std::uint8_t>(outcome.verdict);
        keptError = outcome.error;
        keptAboutCopy = outcome.aboutCopy;
        keptKeepsName = outcome.keepsName;
    }
};

}  // namespace pairsift
