/*
 * Builds the report for a format; Text, and any value outside the enumeration, falls through to
 * the plain text report.
 */
#include "OutputFormat.h"

#include "report/PairCsv.h"
#include "report/PairJson.h"
#include "report/PairText.h"

namespace pairsift::cli {

std::unique_ptr<PairReport> MakePairReport(OutputFormat format) {
    switch (format) {
        case OutputFormat::Csv:
            return std::make_unique<PairCsv>();
        case OutputFormat::Json:
            return std::make_unique<PairJson>();
        case OutputFormat::Text:
            break;
    }
    return std::make_unique<PairText>();
}

}  // namespace pairsift::cli
