// A view that records every call as one line of text, so a test can check the
// exact texts, counts and order of what a check showed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/SearchView.h"

namespace pairsift::test {

// One reported pair as plain text, compared field by field by the defaulted ==, so a test can
// compare a whole vector of them at once.
struct ReportedPair {
    std::string base;
    std::uint64_t size;
    std::string target;
    friend bool operator==(const ReportedPair&, const ReportedPair&) = default;
};

class RecordingView : public SearchView {
  public:
    // What ReadRequest hands back; SetTargetFolderText writes into its targetFolder, so a later
    // ReadRequest sees the text set there.
    SearchRequest request;
    std::vector<std::string> calls;
    std::vector<ReportedPair> pairs;
    // The files of each pair as they came, for what a deletion needs of them.
    std::vector<std::pair<ListedFile, ListedFile>> listed;
    // Runs inside each Yield, as a window's handlers would.
    std::function<void(RecordingView&)> onYield;

    SearchRequest ReadRequest() override {
        calls.push_back("ReadRequest");
        return request;
    }
    // Answers from request without recording a call, so it never shows up in calls.
    bool ReadSameExtensionOnly() override { return request.sameExtensionOnly; }
    void SetTargetFolderText(const std::string& text) override {
        request.targetFolder = text;
        calls.push_back("SetTargetFolderText " + text);
    }
    void SetStatus(const std::string& text) override { calls.push_back("SetStatus " + text); }
    void RepaintWindow() override { calls.push_back("RepaintWindow"); }
    void RepaintStatus() override { calls.push_back("RepaintStatus"); }
    void SetCompareProgress(const std::string& text) override {
        calls.push_back("SetCompareProgress " + text);
    }
    // The "Yield" line is recorded before onYield runs, so any calls the handler makes come after
    // it in calls.
    void Yield() override {
        calls.push_back("Yield");
        if (onYield) {
            onYield(*this);
        }
    }
    void Warn(const std::string& text) override { calls.push_back("Warn " + text); }
    void ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                    std::uint64_t totalBytes) override {
        calls.push_back("ShowCounts " + std::to_string(baseCount) + " " +
                        std::to_string(targetCount) + " " + std::to_string(found) + " " +
                        std::to_string(totalBytes));
    }
    // Empties pairs and listed too, so they hold only what came after the last clear, while calls
    // keeps everything.
    void ClearResults() override {
        calls.push_back("ClearResults");
        pairs.clear();
        listed.clear();
    }
    // pairs and listed grow together, so entry i of each describes the same pair.
    void AddDuplicatePair(const ListedFile& base, std::uint64_t size,
                          const ListedFile& target) override {
        calls.push_back("AddDuplicatePair " + base.path + " " + std::to_string(size) + " " +
                        target.path);
        pairs.push_back({base.path, size, target.path});
        listed.push_back({base, target});
    }

    void NoteUnreadable(const std::string& path, const std::string& reason) override {
        // Recorded as "NoteUnreadable path: reason".
        calls.push_back("NoteUnreadable " + path + ": " + reason);
    }

    // Matches whole lines exactly: Called("Yield") finds a "Yield" line, but a call that carries
    // text must be given with its full text.
    bool Called(const std::string& call) const {
        for (const auto& c : calls) {
            if (c == call) {
                return true;
            }
        }
        return false;
    }
    // Walks from the newest line back, so LastCall("SetStatus ") gives the latest status line; it
    // returns empty when no line starts with prefix.
    std::string LastCall(const std::string& prefix) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->starts_with(prefix)) {
                return *it;
            }
        }
        return {};
    }
};

}  // namespace pairsift::test
