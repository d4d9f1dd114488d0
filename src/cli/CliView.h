#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "OutputFormat.h"
#include "ProgressLine.h"
#include "core/SearchView.h"
#include "report/PairReport.h"

namespace pairsift::cli {

// Shows a check on the terminal: pairs on stdout, progress and counters on stderr.
class CliView final : public SearchView {
  public:
    struct ListedPair {
        ListedFile base;
        ListedFile target;
        std::uint64_t size = 0;
    };

    // With keepPairs the pairs are also kept, for deleting afterwards.
    CliView(SearchRequest request, std::FILE* out, ProgressLine& progress, std::FILE* err,
            OutputFormat format = OutputFormat::Text, bool keepPairs = false);

    SearchRequest ReadRequest() override { return request_; }
    bool ReadSameExtensionOnly() override { return request_.sameExtensionOnly; }
    void SetTargetFolderText(const std::string& text) override { request_.targetFolder = text; }
    void SetStatus(const std::string& text) override;
    void RepaintWindow() override {}
    void RepaintStatus() override {}
    void SetCompareProgress(const std::string& text) override;
    void Yield() override;
    void Warn(const std::string& text) override;
    void ShowListedCount(std::uint64_t files) override { listed_ = files; }
    void ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                    std::uint64_t totalBytes) override;
    void ClearResults() override {
        pairNumber_ = 0;
        pairs_.clear();
    }
    void AddDuplicatePair(const ListedFile& base, std::uint64_t size,
                          const ListedFile& target) override;
    void NoteUnreadable(const std::string& path, const std::string& reason) override;
    void NoteLeftover(const std::string& path, LeftoverCause cause, int error) override;

    // Writes what stands before the first pair (the CSV header).
    void Begin();
    // Ends the progress line and, with counters, writes the four counters.
    void Finish(bool counters = true);

    const std::vector<ListedPair>& Pairs() const { return pairs_; }
    // How many folders and files the check had to leave out, unread, or could not
    // put back under their own names.
    std::size_t UnreadableCount() const { return unreadable_; }

  private:
    void DrawProgress();
    void Write(std::FILE* to);

    SearchRequest request_;
    std::FILE* out_;
    ProgressLine& progress_;
    std::FILE* err_;
    std::unique_ptr<const PairReport> report_;
    bool keepPairs_;
    std::vector<ListedPair> pairs_;
    bool comparing_ = false;
    std::string status_;
    std::string compareProgress_;
    std::string line_;
    std::uint64_t listed_ = 0;
    std::size_t unreadable_ = 0;
    std::int64_t pairNumber_ = 0;
    std::int64_t baseCount_ = 0;
    std::int64_t targetCount_ = 0;
    std::int64_t found_ = 0;
    std::uint64_t totalBytes_ = 0;
};

}  // namespace pairsift::cli
