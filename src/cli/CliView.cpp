#include "CliView.h"

#include <cerrno>
#include <system_error>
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
            default: {
                const auto u = static_cast<unsigned char>(c);
                if (u < 0x20 || u == 0x7F) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\x";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += c;
                }
            }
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
    ClearProgress();
    std::fprintf(err_, "%s\n", text.c_str());
}

void CliView::NoteUnreadable(const std::string& path, const std::string& reason) {
    ClearProgress();
    line_.assign("pairsift-cli: cannot read ");
    AppendEscapedPath(line_, path);
    line_.append(": ").append(reason).push_back('\n');
    std::fwrite(line_.data(), 1, line_.size(), err_);
}

void CliView::ClearProgress() {
    if (progressShown_) {
        std::fputs("\r\x1b[K", err_);
        progressShown_ = false;
    }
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
        pairs_.push_back(ListedPair{base, target, size});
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
    if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size() || std::ferror(out_)) {
        // Pairs that cannot be written make the check pointless: stop it here.
        throw std::system_error(errno, std::generic_category(), "writing the pairs");
    }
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

void CliView::Finish(bool counters) {
    ClearProgress();
    if (!counters) {
        return;
    }
    std::fprintf(err_, "%s%lld\n%s%lld\n%s%lld\n%s%s\n", texts::kBaseCountPrefix,
                 static_cast<long long>(baseCount_), texts::kTargetCountPrefix,
                 static_cast<long long>(targetCount_), texts::kFoundPrefix,
                 static_cast<long long>(found_), texts::kTotalSizePrefix,
                 FormatGrouped(totalBytes_).c_str());
}

}  // namespace pairsift::cli
