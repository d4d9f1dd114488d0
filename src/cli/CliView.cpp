#include "CliView.h"

#include <utility>

#include "SearchTexts.h"
#include "TextUtils.h"

namespace pairsift::cli {

void AppendEscapedPath(std::string& out, const std::string& path) {
    for (const char c : path) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

CliView::CliView(SearchRequest request, std::FILE* out, std::FILE* err, bool liveProgress,
                 bool keepPairs)
    : request_(std::move(request)),
      out_(out),
      err_(err),
      liveProgress_(liveProgress),
      keepPairs_(keepPairs) {}

void CliView::SetStatus(const std::string& text) {
    status_ = text;
    DrawProgress();
}

void CliView::SetCompareProgress(const std::string& text) {
    progress_ = text;
}

void CliView::Yield() {
    DrawProgress();
}

void CliView::Warn(const std::string& text) {
    if (progressShown_) {
        std::fputs("\r\x1b[K", err_);
        progressShown_ = false;
    }
    std::fprintf(err_, "%s\n", text.c_str());
}

void CliView::ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                         std::uint64_t totalBytes) {
    baseCount_ = baseCount;
    targetCount_ = targetCount;
    found_ = found;
    totalBytes_ = totalBytes;
}

void CliView::AddDuplicatePair(const ListedFile& base, std::uint64_t size,
                               const ListedFile& target) {
    if (keepPairs_) {
        pairs_.push_back(ListedPair{base, target});
    }
    const std::string& basePath = base.path;
    const std::string& targetPath = target.path;
    ++pairNumber_;
    line_.clear();
    line_ += std::to_string(pairNumber_);
    line_ += '\t';
    line_ += std::to_string(size);
    line_ += '\t';
    AppendEscapedPath(line_, basePath);
    line_ += '\t';
    AppendEscapedPath(line_, targetPath);
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), out_);
}

void CliView::DrawProgress() {
    if (!liveProgress_) {
        return;
    }
    std::fprintf(err_, "\r\x1b[K%s %s  %s%lld", status_.c_str(), progress_.c_str(),
                 texts::kFoundPrefix, static_cast<long long>(found_));
    std::fflush(err_);
    progressShown_ = true;
}

void CliView::Finish() {
    if (progressShown_) {
        std::fputs("\r\x1b[K", err_);
        progressShown_ = false;
    }
    std::fprintf(err_, "%s%lld\n%s%lld\n%s%lld\n%s%s\n", texts::kBaseCountPrefix,
                 static_cast<long long>(baseCount_), texts::kTargetCountPrefix,
                 static_cast<long long>(targetCount_), texts::kFoundPrefix,
                 static_cast<long long>(found_), texts::kTotalSizePrefix,
                 FormatGrouped(totalBytes_).c_str());
}

}  // namespace pairsift::cli
