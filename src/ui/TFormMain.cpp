#include "TFormMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "AdvancedSettings.h"
#include "BatchDeletionDialog.h"
#include "BatchDeletionRun.h"
#include "BatchInputBlock.h"
#include "FolderDrop.h"
#include "FolderOpener.h"
#include "FolderProbe.h"
#include "KeptReasons.h"
#include "ListCsvSaver.h"
#include "MessageBoxes.h"
#include "OffWindow.h"
#include "QueuedBatchProgress.h"
#include "ResultListModel.h"
#include "RunningWork.h"
#include "TFormHelp.h"
#include "ThumbnailTip.h"
#include "TipKeys.h"
#include "UiFonts.h"
#include "UiFormat.h"
#include "UiTexts.h"
#include "Version.h"
#include "check/FindDuplicates.h"
#include "core/SearchTexts.h"
#include "deletion/ChosenFiles.h"
#include "deletion/DeletionRule.h"

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Paths travel as the system's bytes; the edits show them decoded.
std::string PathBytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

std::optional<QString> PickFolder(const QString& seed) {
    // A seed that is no folder gives the home folder: with no start folder the
    // dialog would open where the last picker was, and a quick choice would put
    // the other folder's name into this edit.
    // Asked off the window's thread: a seed on a share that hangs is passed by.
    const QString start =
        !seed.isEmpty() && FolderProbe::IsFolder(seed).value_or(false) ? seed : QDir::homePath();
    const QString chosen = QFileDialog::getExistingDirectory(
        nullptr, QString::fromUtf8(ui_texts::kPickFolder), start,
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(chosen);
}

std::optional<QString> PickListFile(QWidget* owner) {
    const QString chosen = QFileDialog::getSaveFileName(
        owner, QString::fromUtf8(ui_texts::kSaveListCaption),
        QDir::home().filePath(QString::fromUtf8(ui_texts::kSaveListDefaultName)),
        QString::fromUtf8(ui_texts::kSaveListFilter));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

// Why a single file was kept, and what was removed instead of it, if anything.
QString NotDeletedText(const std::string& path, const pairsift::DeletionOutcome& outcome,
                       const std::string& removedInstead) {
    const QString name = PathText(path.substr(path.rfind('/') + 1));
    QString text = QString::fromUtf8(ui_texts::kFileNotDeleted) + QLatin1Char('\n') + name +
                   QStringLiteral(": ") + NotDeletedReason(outcome);
    if (!removedInstead.empty()) {
        text += QLatin1Char('\n') + QString::fromUtf8(ui_texts::kRemovedInsteadPrefix) +
                PathText(removedInstead);
    }
    return text;
}

}  // namespace

TFormMain::TFormMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QString::fromUtf8(ui_texts::kMainCaptionPrefix) +
                   QString::fromLatin1(pairsift::kShortVersion));
    setWindowIcon(QIcon(QStringLiteral(":/pairsift.png")));
    setFont(GulimFont(12));
    CreateControls();
    ConnectHandlers();
    FitToOpeningScreen();
    folderPicker_ = PickFolder;
    savePicker_ = [this] { return PickListFile(this); };
    checkRunner_ = [](pairsift::SearchView& view, std::stop_token stop) {
        pairsift::SearchTuning tuning;
        // The session sends what waits at each yield: rows found before a long
        // wait for the disk still show.
        tuning.yieldInterval = CheckSession::kSendInterval;
        tuning.stop = std::move(stop);
        return pairsift::FindDuplicates(view, tuning);
    };
    FormCreate();
}

TFormMain::~TFormMain() {
    // A check still running is left to end on its own thread; it reaches no
    // window any more.
    if (checkStop_) {
        checkStop_->request_stop();
    }
    for (const auto& link : {checkLink_, batchLink_, undoLink_, errandLink_}) {
        if (link) {
            link->Cut();
        }
    }
    if (batchStop_) {
        batchStop_->request_stop();
    }
    undoStop_.request_stop();
    chosenStop_.request_stop();
}

void TFormMain::ConnectHandlers() {
    connect(BStart, &QPushButton::clicked, this, &TFormMain::BStartClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFormMain::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFormMain::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFormMain::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TFormMain::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TFormMain::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TFormMain::SpeedButton6Click);
    connect(BListClear, &QPushButton::clicked, this, &TFormMain::BListClearClick);
    connect(BDelete, &QPushButton::clicked, this, &TFormMain::BDeleteClick);
    connect(N1, &QAction::triggered, this, &TFormMain::N1Click);
    connect(N2, &QAction::triggered, this, &TFormMain::N2Click);
    connect(NUndoBatch, &QAction::triggered, this, &TFormMain::UndoBatchClick);
    connect(NShareCopies, &QAction::triggered, this, &TFormMain::ShareCopiesClick);
    connect(NLinkCopies, &QAction::triggered, this, &TFormMain::LinkCopiesClick);
    connect(NSaveList, &QAction::triggered, this, &TFormMain::SaveListClick);
    connect(NOpenFolder, &QAction::triggered, this, &TFormMain::NOpenFolderClick);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TFormMain::ListHeaderClick);
    // A list sorted while a check adds to it moves its rows in one layout change.
    connect(model_, &QAbstractItemModel::layoutChanged, this, &TFormMain::FitSizeColumn);
    // A cleared list is listed as found again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (model_->Order() == pairsift::PairOrder::Found) {
            ListView1->header()->setSortIndicatorShown(false);
        }
    });
    connect(BAdvanced, &QToolButton::toggled, this, [this](bool shown) {
        BAdvanced->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
        advanced_->setVisible(shown);
        // Settings out of sight still shape the check: the toggle says so.
        BAdvanced->setText(QString::fromUtf8(!shown && advanced_->InUse()
                                                 ? ui_texts::kAdvancedButtonInUse
                                                 : ui_texts::kAdvancedButton));
        // The list gives way; a screen too small for both scrolls.
        LayoutRegions();
    });
    // A running check reads the switch for each candidate pair.
    connect(CBCompareMatchExt, &QCheckBox::toggled, this,
            [this](bool on) { sameExtensionOnly_->store(on); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TFormMain::FitSizeColumn);
    connect(model_, &QAbstractItemModel::modelReset, this, &TFormMain::FitSizeColumn);
    // Esc stops a running check; F1 opens the help; Enter in a folder edit starts
    // a check as the start button does.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, this, &TFormMain::StopCheck);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        // As the help button: also while a check runs.
        if (!BatchRunning()) {
            SpeedButton3Click();
        }
    });
    new FolderDrop(EditStdFolder, EditTargetFolder);
    new ThumbnailTip(
        *ListView1, [this](int row) { return model_->Path(row); }, this);
    for (QLineEdit* edit : {EditStdFolder, EditTargetFolder}) {
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (!Busy()) {
                BStartClick();
            }
        });
    }
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos));
    });
}

void TFormMain::FormCreate() {
    SetLabelText(LCompare, QString());
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutRegions();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (batchStop_) {
        // Taken as 취소: the batch stops at its next step, the file in hand finished
        // or put back; the program waits for that, briefly, before it ends.
        batchStop_->request_stop();
        closeRequested_ = true;
        if (batchDialog_) {
            batchDialog_->hide();
        }
        batchBlock_.reset();
    }
    if (undoLink_) {
        // The file in hand goes back, the rest stay in the Trash: left at the
        // program's end, a file could be caught under its private name.
        undoStop_.request_stop();
        closeRequested_ = true;
    }
    // Files chosen for deletion: the one in hand is finished or put back, the
    // rest are left.
    chosenStop_.request_stop();
    // A running check is over here at once; its thread, perhaps waiting for the
    // disk, is left to end by itself, and the program does not wait for it.
    StopCheck();
    // A box or dialog still open would keep the program on screen for it after
    // the window has gone: each is answered as if cancelled, so nothing it asks
    // for is done.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && dialog->isVisible() && dialog != batchDialog_.get()) {
            dialog->reject();
        }
    }
    QWidget::closeEvent(event);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // Anywhere in the list, on a row or not: the selected row is opened, by the
    // left button only.
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ListView1DblClick();
    }
    return QWidget::eventFilter(watched, event);
}

void TFormMain::SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

// --- the view a check reports through ---

QCheckBox* TFormMain::CategoryBox(std::string_view option) const {
    for (std::size_t i = 0; i < pairsift::kFileCategories.size(); ++i) {
        if (pairsift::kFileCategories[i].option == option) {
            return categoryBoxes_[i];
        }
    }
    throw std::logic_error("no such kind of file");
}

pairsift::SearchRequest TFormMain::ReadRequest() const {
    pairsift::SearchRequest request;
    for (std::size_t i = 0; i < pairsift::kFileCategories.size(); ++i) {
        request.*pairsift::kFileCategories[i].wanted = categoryBoxes_[i]->isChecked();
    }
    request.sameExtensionOnly = CBCompareMatchExt->isChecked();
    request.userExtensions = EditUserExt->text().toStdString();
    request.baseFolder = PathBytes(EditStdFolder->text());
    request.targetFolder = PathBytes(EditTargetFolder->text());
    // Settings that are not fit leave their defaults; a start warns of them first.
    (void)advanced_->ApplyTo(request);
    return request;
}

void TFormMain::SetTargetFolderText(const std::string& text) {
    EditTargetFolder->setText(PathText(text));
}

void TFormMain::SetStatus(const std::string& text) {
    SetLabelText(LStatus, FromUtf8(text));
}

void TFormMain::SetCompareProgress(const std::string& text) {
    SetLabelText(LCompare, FromUtf8(text));
}

void TFormMain::Warn(const std::string& text) {
    ShowNotice(this, FromUtf8(text));
}

void TFormMain::ShowListedCount(std::uint64_t files) {
    SetLabelText(LCompare, QString::fromUtf8(ui_texts::kListedPrefix) + QString::number(files) +
                               QString::fromUtf8(ui_texts::kListedSuffix));
}

void TFormMain::ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                           std::uint64_t totalBytes) {
    using namespace pairsift::texts;
    SetLabelText(LStdFileCount, QString::fromUtf8(kBaseCountPrefix) + QString::number(baseCount));
    SetLabelText(LTargetFileCount,
                 QString::fromUtf8(kTargetCountPrefix) + QString::number(targetCount));
    SetLabelText(LFileCount, QString::fromUtf8(kFoundPrefix) + QString::number(found));
    SetLabelText(LFileTotalSize, QString::fromUtf8(kTotalSizePrefix) + GroupedNumber(totalBytes));
}

void TFormMain::ClearResults() {
    model_->Clear();
    listCleared_ = true;
}

void TFormMain::AddDuplicatePair(const pairsift::ListedFile& base, std::uint64_t size,
                                 const pairsift::ListedFile& target) {
    model_->AddPair(base, size, target);
    ++pairsThisCheck_;
    bytesThisCheck_ += size;
}

void TFormMain::AddFoundPairs(std::vector<pairsift::FoundPair> pairs) {
    for (const pairsift::FoundPair& pair : pairs) {
        ++pairsThisCheck_;
        bytesThisCheck_ += pair.size;
    }
    try {
        model_->AddPairs(std::move(pairs));
    } catch (const std::exception& e) {
        // A list that can take no more ends the check, as a failure inside it would.
        StopCheck();
        ShowExceptionBox(QString::fromUtf8(e.what()));
        return;
    }
    // The found counters follow the rows; the check's own figures, every few
    // hundred files, say the same.
    using namespace pairsift::texts;
    SetLabelText(LFileCount, QString::fromUtf8(kFoundPrefix) + QString::number(pairsThisCheck_));
    SetLabelText(LFileTotalSize,
                 QString::fromUtf8(kTotalSizePrefix) + GroupedNumber(bytesThisCheck_));
}

// --- handlers ---

void TFormMain::BStartClick() {
    if (searching_) {
        StopCheck();
        return;
    }
    if (Busy()) {
        return;
    }
    // ReadRequest passes over settings that are not fit; the start warns of them.
    pairsift::SearchRequest request = ReadRequest();
    if (const std::optional<QString> problem = advanced_->ApplyTo(request)) {
        ShowNotice(this, *problem);
        return;
    }
    SetUndo(std::nullopt);  // the list it would bring rows back to is replaced
    // The start button stays enabled as the check's stop.
    BStart->setText(QString::fromUtf8(ui_texts::kStopCheck));
    startIcon_ = BStart->icon();
    BStart->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    BDelete->setEnabled(false);
    BListClear->setEnabled(false);
    searching_ = true;
    checkStop_.emplace();
    unreadable_.Clear();
    pairsThisCheck_ = 0;
    bytesThisCheck_ = 0;
    listCleared_ = false;
    LCompare->setToolTip(QString());
    // Everything the check reads of the window is taken now; the switch it reads
    // for each candidate is kept up to date by the window.
    sameExtensionOnly_->store(CBCompareMatchExt->isChecked());
    checkLink_ = std::make_shared<WindowLink>(this);
    auto session =
        std::make_shared<CheckSession>(*this, checkLink_, std::move(request), sameExtensionOnly_);
    // Detached: nothing ever waits for it. It holds all it uses, so a thread that
    // hangs in the system after a stop, or outlives the window, is harmless.
    try {
        std::thread([session, runner = checkRunner_, stop = checkStop_->get_token(),
                     running = RunningWork()] {
            session->Run(runner, stop);
        }).detach();
    } catch (...) {
        // No thread to be had: the window is as it was, and the box says why.
        ShowCheckEnd(pairsift::SearchOutcome::Completed);
        throw;
    }
}

void TFormMain::FinishCheck(pairsift::SearchOutcome outcome,
                            const std::optional<QString>& failure) {
    if (!searching_) {
        return;
    }
    ShowCheckEnd(outcome);
    if (failure) {
        // The rows found so far stay; the box says the check did not finish.
        ShowExceptionBox(*failure);
    }
}

void TFormMain::StopCheck() {
    if (!searching_) {
        return;
    }
    // Shown as stopped at once, whatever the disk does: the check's thread ends
    // at its next step, or once the request it waits for returns, and what it
    // sends meanwhile is dropped.
    checkStop_->request_stop();
    ShowCheckEnd(pairsift::SearchOutcome::Stopped);
}

void TFormMain::ShowCheckEnd(pairsift::SearchOutcome outcome) {
    checkLink_->Cut();
    checkLink_.reset();
    searching_ = false;
    checkStop_.reset();
    BStart->setText(QString::fromUtf8(ui_texts::kStart));
    BStart->setIcon(startIcon_);
    BDelete->setEnabled(true);
    BListClear->setEnabled(true);
    if (outcome == pairsift::SearchOutcome::Stopped) {
        // The rows shown so far stay, and the counters say what they hold; where
        // the check was stopped before it cleared the list, the list and its
        // counters are the last check's still.
        using namespace pairsift::texts;
        if (listCleared_) {
            SetLabelText(LFileCount,
                         QString::fromUtf8(kFoundPrefix) + QString::number(pairsThisCheck_));
            SetLabelText(LFileTotalSize,
                         QString::fromUtf8(kTotalSizePrefix) + GroupedNumber(bytesThisCheck_));
        }
        SetStatus(ui_texts::kCheckStopped);
        SetCompareProgress(std::string());
    }
    ShowUnreadable();
    emit CheckEnded();
    if (outcome == pairsift::SearchOutcome::Stopped && isVisible()) {
        BStart->setFocus();
    }
}

void TFormMain::NoteUnreadable(const std::string& path, const std::string& reason) {
    unreadable_.Note(path, reason);
}

void TFormMain::NoteLeftover(const std::string& path, pairsift::LeftoverCause cause, int error) {
    unreadable_.NoteLeftover(path, cause, error);
}

void TFormMain::ShowUnreadable() {
    if (unreadable_.Empty()) {
        unreadableKeys_->SetTip(QString(), QString(), QString());
        return;
    }
    SetLabelText(LCompare, unreadable_.Summary());
    // By the mouse as a tooltip, by the keyboard from the tab order, and read out.
    unreadableKeys_->SetTip(unreadable_.ToolTip(), unreadable_.Summary(), unreadable_.Text());
}

bool TFormMain::BrowseForFolder(QString& buffer) {
    const std::optional<QString> chosen = folderPicker_(buffer);
    if (!chosen) {
        return false;
    }
    buffer = *chosen;
    return true;
}

void TFormMain::BrowseInto(QLineEdit* edit) {
    QString buffer = edit->text();
    if (BrowseForFolder(buffer)) {
        edit->setText(buffer);
    }
}

void TFormMain::SpeedButton1Click() {
    BrowseInto(EditStdFolder);
}

void TFormMain::SpeedButton2Click() {
    BrowseInto(EditTargetFolder);
}

void TFormMain::SpeedButton3Click() {
    TFormHelp help(this);
    help.exec();
}

void TFormMain::SpeedButton4Click() {
    EditTargetFolder->clear();
}

void TFormMain::SpeedButton5Click() {
    EditStdFolder->clear();
}

void TFormMain::SpeedButton6Click() {
    EditUserExt->clear();
}

void TFormMain::BListClearClick() {
    if (batchStop_) {
        return;
    }
    ListView1->setUpdatesEnabled(false);
    model_->Clear();
    ListView1->setUpdatesEnabled(true);
    ShowCounts(0, 0, 0, 0);
}

void TFormMain::BDeleteClick() {
    if (Busy()) {
        return;
    }
    if (model_->rowCount() == 0) {
        ShowNotice(this, QString::fromUtf8(ui_texts::kNothingToBatchDelete));
        return;
    }
    const pairsift::DeletionMode mode = ChosenDeletionMode();
    const char* question = mode == pairsift::DeletionMode::Trash ? ui_texts::kConfirmBatchTrash
                                                                 : ui_texts::kConfirmBatchDelete;
    if (!AskYesNo(this, QString::fromUtf8(question))) {
        return;
    }
    RunBatch(mode);
}

void TFormMain::ShareCopiesClick() {
    ReplaceCopies(pairsift::DeletionMode::Share, ui_texts::kConfirmShareCopies);
}

void TFormMain::LinkCopiesClick() {
    ReplaceCopies(pairsift::DeletionMode::Link, ui_texts::kConfirmLinkCopies);
}

void TFormMain::ReplaceCopies(pairsift::DeletionMode mode, const char* question) {
    if (Busy()) {
        return;
    }
    if (model_->rowCount() == 0) {
        ShowNotice(this, QString::fromUtf8(ui_texts::kNothingToReplace));
        return;
    }
    if (!AskYesNo(this, QString::fromUtf8(question))) {
        return;
    }
    RunBatch(mode);
}

void TFormMain::RunBatch(pairsift::DeletionMode mode) {
    // The rows as the user confirmed them; outcomes find their rows again by pair.
    auto batch = std::make_shared<BatchDeletionRun>(model_->TargetPairs(), mode);
    std::stop_source stop;
    batchStop_ = stop;
    batchDialog_ = std::make_unique<BatchDeletionDialog>(this, stop);
    if (mode == pairsift::DeletionMode::Share || mode == pairsift::DeletionMode::Link) {
        batchDialog_->SetText(QString::fromUtf8(ui_texts::kBatchReplacing));
    }
    // Until the batch ends, or until it is cancelled: its end, the file in hand
    // finished or put back, may wait for the disk.
    batchBlock_ = std::make_unique<BatchInputBlock>(*batchDialog_);
    connect(batchDialog_.get(), &QDialog::rejected, this, [this] { batchBlock_.reset(); });
    batchLink_ = std::make_shared<WindowLink>(this);
    auto progress = std::make_shared<QueuedBatchProgress>(batchLink_, *batchDialog_);
    try {
        std::thread([this, batch, progress, link = batchLink_, stop = stop.get_token(),
                     running = RunningWork()] {
            {
                const RunningWork::FileInHand inHand;
                batch->Run(*progress, stop);
            }
            link->Post([this, batch, progress] { FinishBatch(*batch, progress->Outcomes()); });
        }).detach();
    } catch (...) {
        // No thread to be had (a task limit): nothing ran, and no batch may hold
        // the window's input and buttons for good.
        batchLink_->Cut();
        batchLink_.reset();
        batchBlock_.reset();
        batchDialog_.reset();
        batchStop_.reset();
        throw;
    }
}

void TFormMain::FinishBatch(BatchDeletionRun& batch,
                            const std::vector<std::optional<pairsift::DeletionOutcome>>& outcomes) {
    batchLink_->Cut();
    batchLink_.reset();
    batchStop_.reset();
    batchBlock_.reset();
    batchDialog_.reset();
    // What was settled before a failure still shows.
    model_->ApplyOutcomes(batch.Rows(), outcomes);
    SetUndo(batch.TakeUndo());
    const bool leaving = std::exchange(closeRequested_, false);
    if (batch.Failure()) {
        emit BatchEnded();
        std::rethrow_exception(batch.Failure());
    }
    SetLabelText(LStatus, batch.Status());
    // A user who is leaving is told nothing more.
    const QString notice = leaving ? QString() : batch.Notice();
    if (!notice.isEmpty()) {
        ShowNotice(this, notice);
    }
    emit BatchEnded();
}

void TFormMain::SetUndo(std::optional<BatchUndo> undo) {
    undo_ = std::move(undo);
    NUndoBatch->setEnabled(undo_.has_value());
}

void TFormMain::UndoBatchClick() {
    if (Busy() || !undo_) {
        return;
    }
    auto undo = std::make_shared<BatchUndo>(std::move(*undo_));
    SetUndo(std::nullopt);
    undoLink_ = std::make_shared<WindowLink>(this);
    undoStop_ = std::stop_source();
    try {
        std::thread([this, undo, link = undoLink_, stop = undoStop_.get_token(),
                     running = RunningWork()] {
            std::exception_ptr failure;
            {
                // The user cannot stop the undo part-way; the program's end stops it
                // after the file in hand, and waits for that, briefly.
                const RunningWork::FileInHand inHand;
                try {
                    undo->Run(stop);
                } catch (...) {
                    // What was taken back before it still shows; then the box.
                    failure = std::current_exception();
                }
            }
            link->Post([this, undo, failure] {
                FinishUndo(*undo);
                if (failure) {
                    std::rethrow_exception(failure);
                }
            });
        }).detach();
    } catch (...) {
        // No thread to be had: nothing was taken back, and the undo stays.
        undoLink_->Cut();
        undoLink_.reset();
        SetUndo(std::move(*undo));
        throw;
    }
}

void TFormMain::FinishUndo(const BatchUndo& undo) {
    undoLink_->Cut();
    undoLink_.reset();
    model_->BringBack(undo.RowsBack());
    SetLabelText(LStatus, undo.Status());
    // A user who is leaving is told nothing more.
    const QString notice = std::exchange(closeRequested_, false) ? QString() : undo.Notice();
    if (!notice.isEmpty()) {
        ShowNotice(this, notice);
    }
    emit BatchEnded();
}

void TFormMain::SaveListClick() {
    if (Busy()) {
        return;
    }
    const std::optional<QString> chosen = savePicker_();
    if (!chosen || Busy()) {
        return;
    }
    // The text is made from the list as it is now; the file is written off the
    // window's thread, as a folder on a share may take its time.
    auto saver = std::make_shared<const ListCsvSaver>(model_->ListedPairs());
    StartErrand<std::optional<QString>>(
        [saver, file = *chosen] { return saver->SaveTo(file); },
        [this](std::optional<QString> failure) {
            EndErrand();
            if (failure) {
                ShowNotice(this, QString::fromUtf8(ui_texts::kListNotSavedPrefix) + *failure);
            }
            emit ErrandEnded();
        },
        false);
}

void TFormMain::EndErrand() {
    errandLink_->Cut();
    errandLink_.reset();
}

int TFormMain::SelectedRow() const {
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int TFormMain::SelectedRowOrNotice(const char* notice) {
    const int row = SelectedRow();
    if (row < 0) {
        ShowNotice(this, QString::fromUtf8(notice));
    }
    return row;
}

void TFormMain::N1Click() {
    if (batchStop_ || errandLink_) {
        return;
    }
    if (const std::vector<int> rows = SelectedRows(); rows.size() > 1) {
        DeleteChosenRows(rows);
        return;
    }
    const int row = SelectedRowOrNotice(ui_texts::kNoFileToDelete);
    if (row < 0) {
        return;
    }
    // The file and its partner as listed now; the row is found again by its key
    // when the deletion is over, wherever the list has moved it meanwhile.
    struct Deleted {
        pairsift::DeletionOutcome outcome;
        std::string removedInstead;
    };
    const pairsift::ListedRowKey key = model_->KeyOf(row);
    StartErrand<Deleted>(
        [file = model_->File(row), mode = ChosenDeletionMode()] {
            Deleted deleted;
            deleted.outcome = pairsift::DeleteListedFile(file, mode, &deleted.removedInstead);
            return deleted;
        },
        [this, key, path = model_->Path(row)](Deleted deleted) {
            EndErrand();
            if (!deleted.outcome.Gone()) {
                ShowNotice(this, NotDeletedText(path, deleted.outcome, deleted.removedInstead));
            } else if (const int at = model_->RowOf(key); at >= 0) {
                RemoveRowUnselected(at);
            }
            emit ErrandEnded();
        },
        true);
}

void TFormMain::N2Click() {
    if (batchStop_) {
        return;
    }
    if (const std::vector<int> rows = SelectedRows(); rows.size() > 1) {
        // Only rows go, as with one row: nothing to ask.
        ListView1->selectionModel()->clear();
        model_->RemoveRows(rows);
        return;
    }
    const int row = SelectedRowOrNotice(ui_texts::kNoRowToRemove);
    if (row >= 0) {
        RemoveRowUnselected(row);
    }
}

pairsift::DeletionMode TFormMain::ChosenDeletionMode() const {
    return CBTrash->isChecked() ? pairsift::DeletionMode::Trash : pairsift::DeletionMode::Delete;
}

void TFormMain::RemoveRowUnselected(int row) {
    QItemSelectionModel* selection = ListView1->selectionModel();
    // Left as the current row, the removed one would hand its selection on.
    selection->clear();
    model_->RemoveRow(row);
    const int rows = model_->rowCount();
    if (rows > 0) {
        selection->setCurrentIndex(model_->index(std::min(row, rows - 1), 0),
                                   QItemSelectionModel::NoUpdate);
    }
}

void TFormMain::ListView1DblClick() {
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    // Percent-encoded from the bytes, so a name that is not valid UTF-8 still
    // reaches the opener unchanged.
    const QByteArray bytes = QByteArray::fromStdString(model_->Path(row));
    QDesktopServices::openUrl(QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/")));
}

std::vector<int> TFormMain::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : ListView1->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFormMain::DeleteChosenRows(const std::vector<int>& rows) {
    const pairsift::DeletionMode mode = ChosenDeletionMode();
    // Files, not rows: a base of two pairs chosen on both rows is one file.
    std::set<std::string> names;
    for (const pairsift::ChosenFile& file : model_->Chosen(rows).files) {
        names.insert(file.file.path);
    }
    const QString count = QString::number(names.size());
    const QString question = QString::fromUtf8(mode == pairsift::DeletionMode::Trash
                                                   ? ui_texts::kConfirmChosenTrashPrefix
                                                   : ui_texts::kConfirmChosenDeletePrefix) +
                             count +
                             QString::fromUtf8(mode == pairsift::DeletionMode::Trash
                                                   ? ui_texts::kConfirmChosenTrashSuffix
                                                   : ui_texts::kConfirmChosenDeleteSuffix);
    if (!AskYesNo(this, question) || batchStop_ || errandLink_) {
        return;
    }
    // The rows as they stand after the answer: a check adding to a sorted list
    // may have moved them. A list cleared meanwhile holds no such rows any more.
    const std::vector<int> now = SelectedRows();
    if (now.size() != rows.size()) {
        return;
    }
    pairsift::ChosenRows chosen = model_->Chosen(now);
    std::vector<std::string> paths;
    std::vector<pairsift::FileIdentity> identities;
    for (const pairsift::ChosenFile& file : chosen.files) {
        paths.push_back(file.file.path);
        identities.push_back(file.file.identity);
    }
    chosenStop_ = std::stop_source();
    // Many files may take a while; the window stays free meanwhile.
    SetLabelText(LStatus, QString::fromUtf8(ui_texts::kChosenDeleting));
    StartErrand<pairsift::ChosenResult>(
        [files = std::move(chosen.files), mode, stop = chosenStop_.get_token()] {
            return pairsift::DeleteChosenFiles(files, mode, stop);
        },
        [this, keys = std::move(chosen.rows), paths = std::move(paths),
         identities = std::move(identities), mode](pairsift::ChosenResult result) {
            EndErrand();
            // A file chosen on two rows (a base of two pairs) went once.
            std::vector<pairsift::FileIdentity> gone;
            for (std::size_t i = 0; i < result.outcomes.size(); ++i) {
                if (result.outcomes[i] && result.outcomes[i]->Gone()) {
                    gone.push_back(identities[i]);
                }
            }
            std::sort(gone.begin(), gone.end());
            gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
            SetLabelText(LStatus, QString::fromUtf8(ui_texts::kBatchDonePrefix) +
                                      GroupedNumber(gone.size()) +
                                      QString::fromUtf8(mode == pairsift::DeletionMode::Trash
                                                            ? ui_texts::kBatchTrashedSuffix
                                                            : ui_texts::kBatchDeletedSuffix));
            // Rows whose file went are removed, rows kept are marked with why, as
            // after a batch; the box names the files kept.
            ListView1->selectionModel()->clear();
            model_->ApplyOutcomes(keys, result.outcomes);
            // The box names the first files kept and counts the rest, whose rows
            // say why: a box of thousands of lines holds the window's thread for
            // seconds and grows past the screen, its button with it.
            constexpr qsizetype kNamedKept = 20;
            QStringList kept;
            qsizetype keptCount = 0;
            for (std::size_t i = 0; i < result.outcomes.size(); ++i) {
                const std::optional<pairsift::DeletionOutcome>& outcome = result.outcomes[i];
                if (!outcome || outcome->Gone() ||
                    outcome->verdict == pairsift::DeletionVerdict::Stopped) {
                    continue;
                }
                if (++keptCount <= kNamedKept) {
                    kept << NotDeletedText(paths[i], *outcome, {}).section(QLatin1Char('\n'), 1);
                }
            }
            if (keptCount > 0 && !closeRequested_) {
                QString text = QString::fromUtf8(ui_texts::kFilesNotDeletedPrefix) +
                               GroupedNumber(static_cast<std::uint64_t>(keptCount)) +
                               QString::fromUtf8(ui_texts::kFilesNotDeletedSuffix) +
                               QLatin1Char('\n') + kept.join(QLatin1Char('\n'));
                if (keptCount > kNamedKept) {
                    text += QLatin1Char('\n') + QString::fromUtf8(ui_texts::kMoreFilesKeptPrefix) +
                            GroupedNumber(static_cast<std::uint64_t>(keptCount - kNamedKept)) +
                            QString::fromUtf8(ui_texts::kMoreFilesKeptSuffix);
                }
                if (!result.removedInstead.empty()) {
                    text += QLatin1Char('\n') + QString::fromUtf8(ui_texts::kRemovedInsteadPrefix) +
                            PathText(result.removedInstead);
                }
                ShowNotice(this, text);
            }
            emit ErrandEnded();
        },
        true);
}

void TFormMain::NOpenFolderClick() {
    if (errandLink_) {
        return;
    }
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    // The desktop may take its time to answer, or start a file manager first. A
    // failure says nothing, as a failed open does.
    StartErrand<bool>([path = model_->Path(row)] { return FolderOpener::Show(path); },
                      [this](bool /*shown*/) {
                          EndErrand();
                          emit ErrandEnded();
                      },
                      false);
}

void TFormMain::ListHeaderClick(int section) {
    using pairsift::PairOrder;
    PairOrder order = PairOrder::Found;
    if (section == ResultListModel::SizeColumn) {
        // Largest first, then smallest first, in turn.
        order = model_->Order() == PairOrder::SizeDescending ? PairOrder::SizeAscending
                                                             : PairOrder::SizeDescending;
    } else if (section == ResultListModel::NameColumn) {
        order = PairOrder::BasePath;
    }
    model_->SortPairs(order);
    QHeaderView* header = ListView1->header();
    header->setSortIndicatorShown(order != PairOrder::Found);
    if (order != PairOrder::Found) {
        header->setSortIndicator(
            section, order == PairOrder::SizeDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (const QModelIndex current = ListView1->currentIndex(); current.isValid()) {
        ListView1->scrollTo(current);
    }
}
