#include "CheckSession.h"

#include <exception>
#include <utility>

#include "TFormMain.h"
#include "core/SearchTexts.h"

CheckSession::CheckSession(TFormMain& window, std::shared_ptr<WindowLink> link,
                           pairsift::SearchRequest request,
                           std::shared_ptr<const std::atomic<bool>> sameExtensionOnly)
    : window_(window),
      link_(std::move(link)),
      request_(std::move(request)),
      sameExtensionOnly_(std::move(sameExtensionOnly)) {}

void CheckSession::Run(const Runner& runner, std::stop_token stop) {
    pairsift::SearchOutcome outcome = pairsift::SearchOutcome::Completed;
    std::optional<QString> failure;
    try {
        outcome = runner(*this, std::move(stop));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QString();
    }
    // What the check reported before a failure still shows.
    Queue([outcome, failure](TFormMain& window) { window.FinishCheck(outcome, failure); });
    Send();
}

void CheckSession::SetTargetFolderText(const std::string& text) {
    Queue([text](TFormMain& window) { window.SetTargetFolderText(text); });
    Send();
}

void CheckSession::SetStatus(const std::string& text) {
    Queue([text](TFormMain& window) { window.SetStatus(text); });
    if (text == pairsift::texts::kStatusListing && !walkOver_) {
        // The walk begins: its figure shows from the start, also while the first
        // folder is still being read.
        listed_ = 0;
    }
    SendIfDue();
}

void CheckSession::SetCompareProgress(const std::string& text) {
    // The walk is over; its figure would overwrite this text.
    walkOver_ = true;
    listed_.reset();
    Queue([text](TFormMain& window) { window.SetCompareProgress(text); });
    SendIfDue();
}

void CheckSession::Warn(const std::string& text) {
    // The box runs its own event loop on the window's thread: the calls sent
    // before it are shown behind it, and it never holds the check.
    Queue([text](TFormMain& window) { window.Warn(text); });
    Send();
}

void CheckSession::ShowListedCount(std::uint64_t files) {
    if (!walkOver_ && files != listedSent_) {
        listed_ = files;
    }
    SendIfDue();
}

void CheckSession::ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                              std::uint64_t totalBytes) {
    Queue([=](TFormMain& window) { window.ShowCounts(baseCount, targetCount, found, totalBytes); });
    SendIfDue();
}

void CheckSession::ClearResults() {
    Queue([](TFormMain& window) { window.ClearResults(); });
    SendIfDue();
}

void CheckSession::AddDuplicatePair(const pairsift::ListedFile& base, std::uint64_t size,
                                    const pairsift::ListedFile& target) {
    pairs_.push_back(pairsift::FoundPair{base, size, target});
    SendIfDue();
}

void CheckSession::NoteUnreadable(const std::string& path, const std::string& reason) {
    Queue([path, reason](TFormMain& window) { window.NoteUnreadable(path, reason); });
    SendIfDue();
}

void CheckSession::NoteLeftover(const std::string& path, pairsift::LeftoverCause cause, int error) {
    Queue([path, cause, error](TFormMain& window) { window.NoteLeftover(path, cause, error); });
    SendIfDue();
}

void CheckSession::Queue(Call call) {
    TakePairs();  // what was found before this call comes before it
    calls_.push_back(std::move(call));
}

void CheckSession::TakePairs() {
    if (pairs_.empty()) {
        return;
    }
    calls_.push_back([pairs = std::move(pairs_)](TFormMain& window) mutable {
        window.AddFoundPairs(std::move(pairs));
    });
    pairs_.clear();
}

void CheckSession::SendIfDue() {
    if (Clock::now() - lastSent_ >= kSendInterval) {
        Send();
    }
}

void CheckSession::Send() {
    lastSent_ = Clock::now();
    TakePairs();
    if (listed_) {
        // Ahead of what waits: the walk's figure is older than a box or the end
        // queued since, which would otherwise be shown over by it.
        calls_.insert(calls_.begin(),
                      [files = *listed_](TFormMain& window) { window.ShowListedCount(files); });
        listedSent_ = *listed_;
        listed_.reset();
    }
    if (calls_.empty()) {
        return;
    }
    link_->Post([&window = window_, calls = std::move(calls_)] {
        for (const Call& call : calls) {
            call(window);
        }
    });
    calls_.clear();
}
