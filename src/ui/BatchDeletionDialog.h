#pragma once

#include <QDialog>

#include <chrono>
#include <cstdint>
#include <stop_token>

class QLabel;
class QProgressBar;

// The progress window of a batch delete, which runs on a thread of its own and
// reports here through queued calls. It shows once the batch has run half a
// second. 취소, Esc and its close box stop the batch at once; once stopped it hides
// and never shows again.
// Not modal: the batch blocks every other window's input itself (BatchInputBlock),
// and the main window's close box must still reach the main window.
class BatchDeletionDialog final : public QDialog {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kShowAfter{500};

    explicit BatchDeletionDialog(QWidget* owner, std::stop_source stop = {},
                                 std::chrono::milliseconds showAfter = kShowAfter);

    // What it says is being done, where that is not deleting.
    void SetText(const QString& text);

    // Bytes of targets done of all.
    void Report(std::uint64_t doneBytes, std::uint64_t totalBytes);

  public slots:
    void reject() override;

  private:
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
    std::stop_source stop_;
    std::chrono::milliseconds showAfter_;
    std::chrono::steady_clock::time_point started_;
};
