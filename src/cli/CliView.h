#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "SearchView.h"

namespace pairsift::cli {

// Shows a check on the terminal: pairs on stdout, progress and counters on stderr.
class CliView final : public SearchView {
  public:
    CliView(SearchRequest request, std::FILE* out, std::FILE* err, bool liveProgress);

    SearchRequest ReadRequest() override { return request_; }
    bool ReadSameExtensionOnly() override { return request_.sameExtensionOnly; }
    void SetTargetFolderText(const std::string& text) override { request_.targetFolder = text; }
    void SetStatus(const std::string& text) override;
    void RepaintWindow() override {}
    void RepaintStatus() override {}
    void SetCompareProgress(const std::string& text) override;
    void Yield() override;
    void Warn(const std::string& text) override;
    void ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                    std::uint64_t totalBytes) override;
    void ClearResults() override { pairNumber_ = 0; }
    void AddDuplicatePair(const std::string& basePath, std::uint64_t size,
                          const std::string& targetPath) override;

    // Ends the progress line and writes the four counters.
    void Finish();

  private:
    void DrawProgress();

    SearchRequest request_;
    std::FILE* out_;
    std::FILE* err_;
    bool liveProgress_;
    bool progressShown_ = false;
    std::string status_;
    std::string progress_;
    std::string line_;
    std::int64_t pairNumber_ = 0;
    std::int64_t baseCount_ = 0;
    std::int64_t targetCount_ = 0;
    std::int64_t found_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// Writes backslash, tab, newline and carriage return as \\ \t \n \r; every other
// byte as it is.
void AppendEscapedPath(std::string& out, const std::string& path);

}  // namespace pairsift::cli
