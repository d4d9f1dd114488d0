/*
 * Shows a batch's byte progress as a bar of fine steps and appears only once the batch has run for
 * the delay, by a timer or on a report. Cancelling requests the shared stop before closing, and
 * every later show checks the stop first.
 */
#include "BatchDeletionDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "UiTexts.h"

namespace {

// Fine enough that a compare of one large file moves the bar many times over.
constexpr int kSteps = 1000;

}  // namespace

BatchDeletionDialog::BatchDeletionDialog(QWidget* owner, std::stop_source stop,
                                         std::chrono::milliseconds showAfter)
    : QDialog(owner),
      stop_(std::move(stop)),
      showAfter_(showAfter),
      started_(std::chrono::steady_clock::now()) {
    setObjectName(QStringLiteral("BatchDeleteProgress"));
    setWindowTitle(QStringLiteral("Pairsift"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setMinimumWidth(420);  // room for the text and the caption
    text_ = new QLabel(QString::fromUtf8(ui_texts::kBatchDeleting), this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, kSteps);
    bar_->setTextVisible(false);
    auto* cancel = new QPushButton(QString::fromUtf8(ui_texts::kCancel), this);
    cancel->setObjectName(QStringLiteral("BatchCancel"));
    connect(cancel, &QPushButton::clicked, this, &BatchDeletionDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    // Shown also while the batch waits for the disk and reports nothing.
    QTimer::singleShot(showAfter_, this, [this] {
        if (!stop_.stop_requested() && !isVisible()) {
            show();
        }
    });
}

void BatchDeletionDialog::Report(std::uint64_t doneBytes, std::uint64_t totalBytes) {
    if (stop_.stop_requested()) {
        return;  // closed for good: neither shown nor moved again
    }
    // Taken as a ratio in long double, so neither integer division nor an overflowing product
    // spoils it: 3 of 4 bytes gives 750. Done above total is held to the full bar, and a total of
    // zero shows the bar full.
    const int step =
        totalBytes == 0
            ? kSteps
            : static_cast<int>(static_cast<long double>(std::min(doneBytes, totalBytes)) /
                               static_cast<long double>(totalBytes) * kSteps);
    bar_->setValue(step);
    // A report after the delay shows it too, without waiting for the timer.
    if (!isVisible() && std::chrono::steady_clock::now() - started_ >= showAfter_) {
        show();
    }
}

void BatchDeletionDialog::reject() {
    // The stop comes first, so no later report or timer shows it again.
    stop_.request_stop();
    QDialog::reject();
}

void BatchDeletionDialog::SetText(const QString& text) {
    text_->setText(text);
}
