/*
 * Relays a duplicate search's callbacks to the terminal. Each pair is formatted by the report into
 * the reusable line_ buffer and written to out. Status, listed counts and compare progress are
 * merged into one progress line on err, redrawn only when ProgressLine says it is due. Warnings
 * and notes clear that line before printing, so the two never run together. Begin writes the
 * header before the first pair; Finish clears the line and prints the four counters stored by
 * ShowCounts. A failed pair write throws std::system_error.
 */
#include "CliView.h"

#include <system_error>
#include <utility>

#include "core/SearchTexts.h"
#include "platform/FileOps.h"
#include "report/PairText.h"
#include "text/TextUtils.h"

namespace pairsift::cli {

CliView::CliView(SearchRequest request, std::FILE* out, ProgressLine& progress, std::FILE* err,
                 OutputFormat format, bool keepPairs)
    : request_(std::move(request)),
      out_(out),
      progress_(progress),
      err_(err),
      report_(MakePairReport(format)),
      keepPairs_(keepPairs) {}

void CliView::SetStatus(const std::string& text) {
    status_ = text;
    // A status change redraws at once (if due), while compare progress is only stored and waits
    // for the next Yield or status.
    DrawProgress();
}

void CliView::SetCompareProgress(const std::string& text) {
    // From the first compare on, the line counts pairs instead of listed files.
    comparing_ = true;
    compareProgress_ = text;
}

void CliView::Yield() {
    DrawProgress();
}

void CliView::Warn(const std::string& text) {
    progress_.Clear();
    std::fprintf(err_, "%s\n", text.c_str());
}

void CliView::NoteUnreadable(const std::string& path, const std::string& reason) {
    // Counted towards UnreadableCount, which only grows: ClearResults does not reset it.
    ++unreadable_;
    progress_.Clear();
    // assign rather than append: line_ still holds the last pair or note, and reusing it keeps its
    // capacity.
    line_.assign("pairsift-cli: cannot read ");
    AppendEscapedPath(line_, path);
    line_.append(": ").append(reason).push_back('\n');
    std::fwrite(line_.data(), 1, line_.size(), err_);
}

void CliView::NoteLeftover(const std::string& path, LeftoverCause cause, int error) {
    ++unreadable_;  // a file still hidden behind a leading dot fails the run
    progress_.Clear();
    line_.assign("pairsift-cli: cannot put back ");
    AppendEscapedPath(line_, path);
    line_.append(": ").append(LeftoverReason(cause, error)).push_back('\n');
    std::fwrite(line_.data(), 1, line_.size(), err_);
}

void CliView::ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                         std::uint64_t totalBytes) {
    baseCount_ = baseCount;
    targetCount_ = targetCount;
    found_ = found;
    totalBytes_ = totalBytes;
}

void CliView::Begin() {
    line_.clear();
    report_->AppendHeader(line_);
    Write(out_);
}

void CliView::AddDuplicatePair(const ListedFile& base, std::uint64_t size,
                               const ListedFile& target) {
    if (keepPairs_) {
        pairs_.push_back(ListedPair{base, target, size});
    }
    // Counted even without keepPairs, from 0 after ClearResults: the third pair reported is
    // numbered 3, and the progress line shows the same count.
    ++pairNumber_;
    line_.clear();
    report_->AppendPair(
        line_, PairRow{static_cast<std::uint64_t>(pairNumber_), size, base.path, target.path, {}});
    progress_.BeforeOutput();
    Write(out_);
}

void CliView::Write(std::FILE* to) {
    if (const auto wrote = platform::WriteToStream(to, line_); !wrote) {
        // Pairs that cannot be written make the check pointless: stop it here.
        throw std::system_error(wrote.error(), std::generic_category(), "writing the pairs");
    }
}

void CliView::DrawProgress() {
    if (!progress_.Due()) {
        return;
    }
    std::string text = status_;
    if (comparing_) {
        // Reads as status, one space, compare progress, two spaces, the found prefix and the pairs
        // so far, grouped by FormatGrouped.
        text.append(" ").append(compareProgress_).append("  ").append(texts::kFoundPrefix);
        text.append(FormatGrouped(static_cast<std::uint64_t>(pairNumber_)));
    } else {
        // Before the first compare, the line shows the listed-file count that ShowListedCount last
        // stored.
        text.append(" ").append(FormatGrouped(listed_)).append(" files");
    }
    progress_.Show(text);
}

void CliView::Finish(bool counters) {
    progress_.Clear();
    if (!counters) {
        return;
    }
    // The counters are those ShowCounts stored last, or zero if it was never called; the int64
    // values are cast to long long to match %lld.
    std::fprintf(err_, "%s%lld\n%s%lld\n%s%lld\n%s%s\n", texts::kBaseCountPrefix,
                 static_cast<long long>(baseCount_), texts::kTargetCountPrefix,
                 static_cast<long long>(targetCount_), texts::kFoundPrefix,
                 static_cast<long long>(found_), texts::kTotalSizePrefix,
                 FormatGrouped(totalBytes_).c_str());
}

}  // namespace pairsift::cli
