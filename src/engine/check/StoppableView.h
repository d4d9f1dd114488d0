/*
 * Guards a SearchView with the check's stop token. Each override forwards to the wrapped view
 * through Open, which throws CheckStopped once the stop is requested. The exception unwinds
 * whatever step the check was in, and FindDuplicates catches it and returns Stopped.
 */
#pragma once

#include <stop_token>
#include <string>

#include "core/CheckStopped.h"
#include "core/SearchView.h"

namespace pairsift {

// Passes each call on to the view until the check's stop is requested; from then
// on every call throws CheckStopped instead, so a stopped check never reaches the
// view again, whichever step it was in.
class StoppableView : public SearchView {
  public:
    // Holds a reference, so the wrapped view must outlive this wrapper.
    StoppableView(SearchView& view, std::stop_token stop) : view_(view), stop_(std::move(stop)) {}

    SearchRequest ReadRequest() override { return Open().ReadRequest(); }
    bool ReadSameExtensionOnly() override { return Open().ReadSameExtensionOnly(); }
    void SetTargetFolderText(const std::string& text) override { Open().SetTargetFolderText(text); }
    void SetStatus(const std::string& text) override { Open().SetStatus(text); }
    void RepaintWindow() override { Open().RepaintWindow(); }
    void RepaintStatus() override { Open().RepaintStatus(); }
    void SetCompareProgress(const std::string& text) override { Open().SetCompareProgress(text); }
    void Yield() override { Open().Yield(); }
    void Warn(const std::string& text) override { Open().Warn(text); }
    void ShowListedCount(std::uint64_t files) override { Open().ShowListedCount(files); }
    void ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                    std::uint64_t totalBytes) override {
        Open().ShowCounts(baseCount, targetCount, found, totalBytes);
    }
    void ClearResults() override { Open().ClearResults(); }
    void NoteUnreadable(const std::string& path, const std::string& reason) override {
        Open().NoteUnreadable(path, reason);
    }
    void NoteLeftover(const std::string& path, LeftoverCause cause, int error) override {
        Open().NoteLeftover(path, cause, error);
    }
    void AddDuplicatePair(const ListedFile& base, std::uint64_t size,
                          const ListedFile& target) override {
        Open().AddDuplicatePair(base, size, target);
    }

  private:
    // The token is checked before each call, not during it. A stop requested while a call runs
    // lets that call finish, and the next call throws. A check stopped before its first call
    // reaches the view not at all.
    SearchView& Open() {
        if (stop_.stop_requested()) {
            throw CheckStopped();
        }
        return view_;
    }

    SearchView& view_;
    // A copied stop_token shares its stop state with the source it came from.
    std::stop_token stop_;
};

}  // namespace pairsift
