#pragma once

#include <QIcon>
#include <QWidget>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

#include "BatchDeletionDialog.h"
#include "BatchDeletionRun.h"
#include "BatchInputBlock.h"
#include "BatchUndo.h"
#include "CheckSession.h"
#include "OffWindow.h"
#include "ResultListModel.h"
#include "UnreadableNotes.h"
#include "WindowLink.h"
#include "check/FindDuplicates.h"
#include "core/FileCategory.h"
#include "core/FoundPair.h"
#include "core/SearchRequest.h"
#include "core/SearchView.h"
#include "deletion/DeletionRule.h"

class AdvancedSettings;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QScreen;
class QScrollArea;
class QToolButton;
class QTreeView;
class TipKeys;

// The main window: the inputs of a check, the start button, the status line, the
// result list and the actions on it. A check runs on a thread of its own and
// reports through a CheckSession, whose calls arrive here queued; so do its
// operations below, which tests may also call directly.
class TFormMain final : public QWidget {
    Q_OBJECT
  public:
    // Answers the folder picker: the chosen folder, or nothing when cancelled.
    using FolderPicker = std::function<std::optional<QString>(const QString& seed)>;

    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    void SetFolderPicker(FolderPicker picker) { folderPicker_ = std::move(picker); }
    // Answers where to save the list: the chosen file, or nothing when cancelled.
    using SavePicker = std::function<std::optional<QString>()>;
    void SetSavePicker(SavePicker picker) { savePicker_ = std::move(picker); }
    // Runs a check on the check's own thread against the view given, to be stopped
    // by the token; FindDuplicates unless a test says otherwise.
    using CheckRunner = CheckSession::Runner;
    void SetCheckRunner(CheckRunner runner) { checkRunner_ = std::move(runner); }
    ResultListModel* ResultModel() const { return model_; }
    // Whether a check runs, as far as the window is concerned (a stopped one is
    // over here, however long its thread still waits for the disk).
    bool Searching() const { return searching_; }
    // Whether a batch delete or an undo runs.
    bool BatchRunning() const { return batchStop_.has_value() || undoLink_ != nullptr; }
    // Whether a single file's deletion or the list's saving runs.
    bool ErrandRunning() const { return errandLink_ != nullptr; }

    // What a check asks of the window: the request as the inputs stand now.
    pairsift::SearchRequest ReadRequest() const;
    // What a check shows, on the window's thread.
    void SetTargetFolderText(const std::string& text);
    void SetStatus(const std::string& text);
    void SetCompareProgress(const std::string& text);
    void Warn(const std::string& text);
    // While the trees are walked: the files listed so far.
    void ShowListedCount(std::uint64_t files);
    void ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                    std::uint64_t totalBytes);
    void ClearResults();
    void AddDuplicatePair(const pairsift::ListedFile& base, std::uint64_t size,
                          const pairsift::ListedFile& target);
    // A block of found pairs, appended at once; the found counters follow it.
    void AddFoundPairs(std::vector<pairsift::FoundPair> pairs);
    // The window says nothing of files it could not read until the check ends.
    void NoteUnreadable(const std::string& path, const std::string& reason);
    void NoteLeftover(const std::string& path, pairsift::LeftoverCause cause, int error);
    // The running check ended of itself: completed, warned, stopped from within,
    // or failed with the text given.
    void FinishCheck(pairsift::SearchOutcome outcome, const std::optional<QString>& failure);

    // Event handlers.
    void FormCreate();
    // Starts a check, or stops the one running.
    void BStartClick();
    // Stops the running check, if any; it ends at its next step.
    void StopCheck();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void BListClearClick();
    void BDeleteClick();
    void ListView1DblClick();
    void N1Click();
    void N2Click();
    // Shows the selected row's file in its folder.
    void NOpenFolderClick();
    // Sorts the list by a click on the header of the given column.
    void ListHeaderClick(int section);
    // Takes the last batch's moves to the Trash back.
    void UndoBatchClick();
    // Gives the target copies' space back while every name stays: their data
    // shared with their bases', or their names made hard links of them.
    void ShareCopiesClick();
    void LinkCopiesClick();
    // Saves every pair of the list as CSV.
    void SaveListClick();

  signals:
    // A check is over for the window: it ended, or it was stopped.
    void CheckEnded();
    // A batch delete or its undo has ended, and the window shows what it did.
    void BatchEnded();
    // A single file's deletion or the list's saving has ended, and the window
    // shows what it did.
    void ErrandEnded();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The controls, private to the window; tests and tools find them by their
    // object names, which these members carry. Kept names and their roles:
    //   Panel1 banner strip, Image1 banner picture, Label6 slogan, SpeedButton3 help;
    //   GroupBox1 search options; Label4/Label5/Label3 captions of the category
    //   switches, the options and EditUserExt; SpeedButton6 clears EditUserExt;
    //   Label1/Label2 captions of the base and target folder edits; SpeedButton1 and
    //   SpeedButton2 pick the base and target folder; SpeedButton5 and SpeedButton4
    //   clear them; Panel3 start strip with the counters and the status;
    //   ListView1 the result list; Panel2 bottom strip with the found counters and
    //   the list-clear and batch-delete buttons; PopupMenu1 the list's popup menu,
    //   N1 "파일 삭제" (delete the row's file), N2 "목록에서만 삭제" (drop the row);
    //   categoryBoxes_ the kinds of file; CBTrash: deleting moves files to the Trash.
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label4 = nullptr;
    // One box a kind of file, in the order of pairsift::kFileCategories, each named
    // as the table says (CBImage, CBVideo, CBAudio, CBZip).
    std::array<QCheckBox*, pairsift::kFileCategories.size()> categoryBoxes_{};
    QLabel* Label5 = nullptr;
    QCheckBox* CBCompareMatchExt = nullptr;
    QCheckBox* CBTrash = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditUserExt = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditStdFolder = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditTargetFolder = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QFrame* Panel3 = nullptr;
    QPushButton* BStart = nullptr;
    QLabel* LStdFileCount = nullptr;
    QLabel* LTargetFileCount = nullptr;
    QLabel* LStatus = nullptr;
    QLabel* LCompare = nullptr;
    QTreeView* ListView1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* LFileCount = nullptr;
    QLabel* LFileTotalSize = nullptr;
    QPushButton* BListClear = nullptr;
    QPushButton* BDelete = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    // NUndoBatch takes the last batch back from the Trash (Ctrl+Z); NSaveList saves
    // the list.
    QAction* NUndoBatch = nullptr;
    QAction* NSaveList = nullptr;
    // NShareCopies and NLinkCopies act on every target row, as the batch delete.
    QAction* NShareCopies = nullptr;
    QAction* NLinkCopies = nullptr;
    // NOpenFolder shows the row's file in its folder; BAdvanced shows or hides the
    // advanced settings (GroupAdvanced, below the search group).
    QAction* NOpenFolder = nullptr;
    QToolButton* BAdvanced = nullptr;
    AdvancedSettings* advanced_ = nullptr;

    // Built in TFormMainLayout.cpp.
    void CreateControls();
    void CreateBannerPanel();
    void CreateSearchGroup();
    void CreateStartPanel();
    void CreateResultList();
    void CreateListMenu();
    void CreateAdvancedSettings();
    void CreateBottomPanel();
    void ConnectHandlers();
    void SetTabOrder();
    // The check box of a kind of file, by the kind's option name.
    QCheckBox* CategoryBox(std::string_view option) const;
    void LayoutRegions();
    void LayoutSearchGroup(int width);
    void LayoutStartPanel(int width);
    void LayoutBottomPanel(int width);
    void FitSizeColumn();
    // The smallest client area at which no control is cut: the list gives way
    // first, then the gaps between the controls.
    QSize NeededClientSize() const;
    // Opens the window inside the screen's available area, at the designed size
    // where there is room; frame is the window manager's frame, guessed until known.
    void FitToScreen(const QScreen& screen, const QMargins& frame);
    // The window manager's frame around the window, or a guess before it has one.
    QMargins FrameMargins() const;
    // Taken to another screen: fitted to it.
    void FitToNewScreen(QScreen* screen);
    bool screenWatched_ = false;
    void FitToOpeningScreen();
    // Whether the real frame was checked against the screen once it was known.
    bool frameChecked_ = false;
    // Holds the regions; scrolls only on a screen too small for the controls.
    QScrollArea* scroller_ = nullptr;
    QWidget* content_ = nullptr;

    void BrowseInto(QLineEdit* edit);
    bool BrowseForFolder(QString& buffer);
    int SelectedRow() const;
    // Every selected row, in row order.
    std::vector<int> SelectedRows() const;
    // Deletes the files of several rows after one question, off the window's
    // thread; no pair loses both its files to it.
    void DeleteChosenRows(const std::vector<int>& rows);
    // Set while several rows' files are deleted: asked for at the program's end,
    // which then waits for the file in hand alone.
    std::stop_source chosenStop_;
    // Removes a row and leaves no row selected, so that a second key press can
    // never act on a row the user did not choose.
    void RemoveRowUnselected(int row);
    // Delete for good, or move to the Trash, as the switch says.
    pairsift::DeletionMode ChosenDeletionMode() const;
    // Applies the deletion rule, on a thread of its own, to every target row
    // listed now, with the rest of the window out of reach until it ends or is
    // cancelled; FinishBatch then removes the rows whose file went, marks those
    // kept, and says what happened.
    void RunBatch(pairsift::DeletionMode mode);
    // After question, the batch of mode on every target row, where the list has one.
    void ReplaceCopies(pairsift::DeletionMode mode, const char* question);
    void FinishBatch(BatchDeletionRun& batch,
                     const std::vector<std::optional<pairsift::DeletionOutcome>>& outcomes);
    void FinishUndo(const BatchUndo& undo);
    // A check, a batch, an undo or an errand runs: nothing else may start.
    bool Busy() const { return searching_ || BatchRunning() || ErrandRunning(); }
    // Runs work off the window's thread as the errand, done with its result on
    // the window's thread; a thread not to be had leaves no errand behind.
    template <typename Result>
    void StartErrand(std::function<Result()> work, std::function<void(Result)> done,
                     bool fileInHand) {
        errandLink_ = std::make_shared<WindowLink>(this);
        try {
            RunOffWindow<Result>(errandLink_, std::move(work), std::move(done), fileInHand, [this] {
                EndErrand();
                emit ErrandEnded();
            });
        } catch (...) {
            EndErrand();
            throw;
        }
    }
    void EndErrand();
    // The selected row, or -1 after telling the user there is none.
    int SelectedRowOrNotice(const char* notice);
    void SetLabelText(QLabel* label, const QString& text);
    // Shows the window as it stands after a check, however it ended.
    void ShowCheckEnd(pairsift::SearchOutcome outcome);

    ResultListModel* model_ = nullptr;
    FolderPicker folderPicker_;
    CheckRunner checkRunner_;
    bool searching_ = false;
    QIcon startIcon_;
    // The running check's way to the window; cut when the check is over here.
    std::shared_ptr<WindowLink> checkLink_;
    // The same-extension switch as the running check reads it, for each candidate.
    std::shared_ptr<std::atomic<bool>> sameExtensionOnly_ = std::make_shared<std::atomic<bool>>();
    bool closeRequested_ = false;
    // Set while a batch delete runs: its stop.
    std::optional<std::stop_source> batchStop_;
    // The running batch's progress window, its hold on the window's input, and its
    // way to the window.
    std::unique_ptr<BatchDeletionDialog> batchDialog_;
    std::unique_ptr<BatchInputBlock> batchBlock_;
    std::shared_ptr<WindowLink> batchLink_;
    // The running undo's way to the window, and its stop, asked for only when the
    // program ends.
    std::shared_ptr<WindowLink> undoLink_;
    std::stop_source undoStop_;
    // The running errand's (a single deletion, the list's saving) way to the
    // window; one at a time, so that two deletions never prove a pair's files
    // against each other at once.
    std::shared_ptr<WindowLink> errandLink_;
    // What the last batch moved to the Trash, and the rows they were listed in,
    // until another batch or check replaces the list.
    std::optional<BatchUndo> undo_;
    void SetUndo(std::optional<BatchUndo> undo);
    SavePicker savePicker_;
    // Set while a check runs: its stop.
    std::optional<std::stop_source> checkStop_;
    // What the last check could not read.
    UnreadableNotes unreadable_;
    // Shows LCompare's list of them by the keyboard too.
    TipKeys* unreadableKeys_ = nullptr;
    // The pairs the running check reported, and their bytes.
    std::int64_t pairsThisCheck_ = 0;
    std::uint64_t bytesThisCheck_ = 0;
    // Whether the running check has cleared the list: its rows are the list.
    bool listCleared_ = false;
    // After a check: says on LCompare what was left out, if anything.
    void ShowUnreadable();
};
