#include "BatchDeletionDialog.h"

#include <QApplication>

#include "UiTexts.h"

namespace {

constexpr int kSteps = 10000;
constexpr auto kAnswerInterval = std::chrono::milliseconds(30);

}  // namespace

BatchDeletionDialog::BatchDeletionDialog(QWidget* owner)
    : QProgressDialog(QString::fromUtf8(ui_texts::kBatchDeleting),
                      QString::fromUtf8(ui_texts::kCancel), 0, kSteps, owner) {
    setObjectName(QStringLiteral("BatchDeleteProgress"));
    setWindowTitle(QStringLiteral("Pairsift"));
    setMinimumWidth(420);  // room for the text and the caption
    setWindowModality(Qt::ApplicationModal);
    setMinimumDuration(500);
    setAutoClose(false);
    setAutoReset(false);
}

bool BatchDeletionDialog::Canceled() {
    return wasCanceled();
}

void BatchDeletionDialog::Report(std::uint64_t doneBytes, std::uint64_t totalBytes) {
    // Answering input every few dozen milliseconds keeps the window and the cancel
    // button alive through a compare of many gigabytes.
    const auto now = std::chrono::steady_clock::now();
    if (doneBytes != 0 && now - lastAnswer_ < kAnswerInterval) {
        return;
    }
    lastAnswer_ = now;
    const double share =
        totalBytes == 0 ? 0.0 : static_cast<double>(doneBytes) / static_cast<double>(totalBytes);
    setValue(static_cast<int>(share * kSteps));
    QApplication::processEvents();
}
