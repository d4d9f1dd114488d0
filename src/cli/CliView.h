#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "SearchView.h"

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
    CliView(SearchRequest request, std::FILE* out, std::FILE* err, bool liveProgress,
            bool keepPairs = false);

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
    void ClearResults() override {
        pairNumber_ = 0;
        pairs_.clear();
    }
    void AddDuplicatePair(const ListedFile& base, std::uint64_t size,
                          const ListedFile& target) override;
    void NoteUnreadable(const std::string& path, const std::string& reason) override;

    // Ends the progress line and, with counters, writes the four counters.
    void Finish(bool counters = true);

    const std::vector<ListedPair>& Pairs() const { return pairs_; }

  private:
    void DrawProgress();
    void ClearProgress();

    SearchRequest request_;
    std::FILE* out_;
    std::FILE* err_;
    bool liveProgress_;
    bool keepPairs_;
    std::vector<ListedPair> pairs_;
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

// Writes backslash, tab, newline and carriage return as \\ \t \n \r, every other
// byte below 0x20 and 0x7F as \xHH (two lower-case hex digits), and every other
// byte as it is: a name can never drive the terminal.
void AppendEscapedPath(std::string& out, const std::string& path);

}  // namespace pairsift::cli
