#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "WindowLink.h"
#include "check/FindDuplicates.h"
#include "core/FoundPair.h"
#include "core/SearchRequest.h"
#include "core/SearchView.h"

class TFormMain;

// The view a check reports through on its own thread. It answers the request from
// what the window showed when the check started and the same-extension switch from
// what the window sets now; everything else goes to the window as queued calls,
// the found pairs in blocks, so that neither thread ever waits for the other.
class CheckSession final : public pairsift::SearchView {
  public:
    using Runner = std::function<pairsift::SearchOutcome(pairsift::SearchView&, std::stop_token)>;

    // window is reached only through link, on its own thread.
    CheckSession(TFormMain& window, std::shared_ptr<WindowLink> link,
                 pairsift::SearchRequest request,
                 std::shared_ptr<const std::atomic<bool>> sameExtensionOnly);

    // On the check's thread: runs the check, then tells the window how it ended.
    void Run(const Runner& runner, std::stop_token stop);

    // pairsift::SearchView
    pairsift::SearchRequest ReadRequest() override { return request_; }
    bool ReadSameExtensionOnly() override { return sameExtensionOnly_->load(); }
    void SetTargetFolderText(const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void RepaintWindow() override { Send(); }
    void RepaintStatus() override { Send(); }
    void SetCompareProgress(const std::string& text) override;
    // The window's thread is free: only what waits is sent when due.
    void Yield() override { SendIfDue(); }
    void Warn(const std::string& text) override;
    void ShowListedCount(std::uint64_t files) override;
    void ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                    std::uint64_t totalBytes) override;
    void ClearResults() override;
    void AddDuplicatePair(const pairsift::ListedFile& base, std::uint64_t size,
                          const pairsift::ListedFile& target) override;
    void NoteUnreadable(const std::string& path, const std::string& reason) override;
    void NoteLeftover(const std::string& path, pairsift::LeftoverCause cause, int error) override;

    // How often what waits is sent to the window: often enough that rows and
    // figures seem to follow the check, seldom enough that the window paints
    // blocks, not single rows.
    static constexpr auto kSendInterval = std::chrono::milliseconds(30);

  private:
    using Call = std::function<void(TFormMain&)>;
    using Clock = std::chrono::steady_clock;

    void Queue(Call call);
    void TakePairs();
    void SendIfDue();
    void Send();

    TFormMain& window_;
    std::shared_ptr<WindowLink> link_;
    const pairsift::SearchRequest request_;
    std::shared_ptr<const std::atomic<bool>> sameExtensionOnly_;
    std::vector<pairsift::FoundPair> pairs_;
    std::vector<Call> calls_;
    // The walk's figure: the latest not yet sent, and the last sent.
    std::optional<std::uint64_t> listed_;
    std::uint64_t listedSent_ = 0;
    bool walkOver_ = false;
    Clock::time_point lastSent_ = Clock::now();
};
