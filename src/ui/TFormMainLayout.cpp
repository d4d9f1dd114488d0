// How the main window is built: its controls, their places, texts and order.
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AdvancedSettings.h"
#include "ResultListModel.h"
#include "TFormMain.h"

#include "TipKeys.h"
#include "UiFonts.h"
#include "UiFormat.h"
#include "UiTexts.h"
#include "WindowFit.h"
#include "core/FileCategory.h"
#include "core/SearchRequest.h"
#include "core/SearchTexts.h"

namespace {

// A counter's caption with its count at zero. Appended, not added: GCC 12 reports
// false bounds errors inside libstdc++ where a literal is added to a string.
std::string ZeroCount(const char* prefix) {
    return std::string(prefix).append("0");
}

constexpr int kClientWidth = 822;
constexpr int kBannerHeight = 46;
constexpr int kGroupHeight = 181;
constexpr int kGroupMargin = 4;
constexpr int kStartPanelHeight = 47;
constexpr int kBottomPanelHeight = 49;
constexpr int kHelpButtonRightGap = kClientWidth - 712;
constexpr int kSizeColumnWidth = 80;
constexpr int kDesignedHeight = 699;
// Below the designed width the controls close up: this far from the edges and
// from one another.
constexpr int kEdge = 12;
constexpr int kGap = 10;
// What an edit keeps however narrow the window: room for a short folder name.
constexpr int kNarrowestEdit = 120;
// What the status labels keep below the designed width.
constexpr int kNarrowestStatus = 200;
// The counters' column, as designed: room for seven-digit counts and a total of
// gigabytes.
constexpr int kCountsColumn = 165;
// Rows of the list that stay in sight at the smallest height.
constexpr int kFewestRows = 3;
// A frame guessed until the window manager has put its own around the window:
// a title bar at the top and thin borders.
constexpr QMargins kGuessedFrame(6, 34, 6, 6);

template <typename T, typename... Args>
T* Make(QWidget* parent, const char* name, Args&&... args) {
    T* widget = new T(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y) {
    auto* label = Make<QLabel>(parent, name, QString::fromUtf8(text));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* text, QRect geometry,
                     bool checked) {
    auto* box = Make<QCheckBox>(parent, name, QString::fromUtf8(text));
    box->setGeometry(geometry);
    box->setChecked(checked);
    return box;
}

// Where the box of a kind of file stands, by the kind's option name: one column,
// archives on top.
QRect CategoryPlace(std::string_view option) {
    constexpr std::pair<std::string_view, int> kTops[] = {
        {"zip", 26}, {"audio", 41}, {"image", 55}, {"video", 71}};
    for (const auto& [name, top] : kTops) {
        if (name == option) {
            return QRect(216, top, 201, 17);
        }
    }
    throw std::logic_error("a kind of file without a place in the window");
}

// A push button that never takes the keyboard focus.
QPushButton* MakeSpeedButton(QWidget* parent, const char* name, const char* text, QRect geometry) {
    auto* button = Make<QPushButton>(parent, name, QString::fromUtf8(text));
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry, const char* hint) {
    auto* edit = Make<QLineEdit>(parent, name);
    edit->setGeometry(geometry);
    edit->setMaxLength(std::numeric_limits<int>::max());
    if (hint != nullptr) {
        edit->setToolTip(QString::fromUtf8(hint));
    }
    return edit;
}

// The picture padded with blank columns on its right, to keep a gap between the
// picture and the caption.
QIcon PaddedIcon(const QString& resource, int gap) {
    const QPixmap picture(resource);
    QPixmap padded(picture.width() + gap, picture.height());
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    painter.drawPixmap(0, 0, picture);
    painter.end();
    return QIcon(padded);
}

QFrame* MakePanel(QWidget* parent, const char* name, bool raised) {
    auto* panel = Make<QFrame>(parent, name);
    if (raised) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
    }
    return panel;
}

QAction* MakeAction(QMenu* menu, const char* name, const char* text, const QKeySequence& keys) {
    auto* action = new QAction(QString::fromUtf8(text), menu);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    return action;
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

}  // namespace

void TFormMain::CreateControls() {
    // Scroll bars show only on a screen too small for the controls.
    scroller_ = Make<QScrollArea>(this, "ScrollArea");
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(false);
    scroller_->setFocusPolicy(Qt::NoFocus);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("Content"));
    scroller_->setWidget(content_);
    CreateBannerPanel();
    CreateSearchGroup();
    CreateAdvancedSettings();
    CreateStartPanel();
    CreateResultList();
    CreateBottomPanel();
    SetTabOrder();
}

void TFormMain::CreateBannerPanel() {
    Panel1 = MakePanel(content_, "Panel1", false);
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, QColor(219, 219, 219));
    Panel1->setPalette(palette);

    // Drawn unscaled from the left; the picture is two columns wider than the control.
    Image1 = Make<QLabel>(Panel1, "Image1");
    Image1->setGeometry(0, 0, 553, kBannerHeight);
    Image1->setPixmap(QPixmap(QStringLiteral(":/banner.png")));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label6 = MakeLabel(Panel1, "Label6", ui_texts::kSlogan, 204, 16);
    Label6->setFont(DotumFont(13));
    Label6->setAttribute(Qt::WA_TranslucentBackground);
    SetTextColor(Label6, QColor(0, 128, 128));
    Label6->adjustSize();

    SpeedButton3 =
        MakeSpeedButton(Panel1, "SpeedButton3", ui_texts::kHelpButton, QRect(712, 8, 97, 35));
    SpeedButton3->setIcon(QIcon(QStringLiteral(":/help.png")));
    SpeedButton3->setIconSize(QSize(20, 20));
}

void TFormMain::CreateSearchGroup() {
    GroupBox1 = Make<QGroupBox>(content_, "GroupBox1", QString::fromUtf8(ui_texts::kSearchGroup));
    QWidget* g = GroupBox1;
    // A fresh window starts from the defaults of a check.
    const pairsift::SearchRequest defaults;
    Label4 = MakeLabel(g, "Label4", ui_texts::kKindsLabel, 32, 27);
    for (std::size_t i = 0; i < pairsift::kFileCategories.size(); ++i) {
        const pairsift::FileCategory& category = pairsift::kFileCategories[i];
        categoryBoxes_[i] = MakeCheck(g, std::string(category.boxName).c_str(),
                                      std::string(category.caption).c_str(),
                                      CategoryPlace(category.option), defaults.*category.wanted);
    }
    Label5 = MakeLabel(g, "Label5", ui_texts::kOptionsLabel, 473, 27);
    CBCompareMatchExt = MakeCheck(g, "CBCompareMatchExt", ui_texts::kSameExtensionOnly,
                                  QRect(512, 26, 184, 17), defaults.sameExtensionOnly);
    // Deleting moves to the desktop's Trash unless the user turns it off.
    CBTrash = MakeCheck(g, "CBTrash", ui_texts::kMoveToTrash, QRect(512, 45, 184, 17), true);
    Label3 = MakeLabel(g, "Label3", ui_texts::kUserExtLabel, 32, 97);
    EditUserExt = MakeEdit(g, "EditUserExt", QRect(216, 94, 388, 20), "한 칸씩 띄워서 쓰세요.");
    EditUserExt->setText(QString::fromStdString(defaults.userExtensions));
    SpeedButton6 = MakeSpeedButton(g, "SpeedButton6", ui_texts::kClear, QRect(648, 93, 57, 22));
    Label1 = MakeLabel(g, "Label1", ui_texts::kBaseFolderLabel, 32, 129);
    EditStdFolder =
        MakeEdit(g, "EditStdFolder", QRect(100, 126, 504, 20), ui_texts::kBaseFolderHint);
    SpeedButton1 = MakeSpeedButton(g, "SpeedButton1", ui_texts::kBrowse, QRect(610, 125, 32, 22));
    SpeedButton5 = MakeSpeedButton(g, "SpeedButton5", ui_texts::kClear, QRect(648, 125, 57, 22));
    Label2 = MakeLabel(g, "Label2", ui_texts::kTargetFolderLabel, 32, 155);
    EditTargetFolder =
        MakeEdit(g, "EditTargetFolder", QRect(100, 152, 504, 20), ui_texts::kTargetFolderHint);
    SpeedButton2 = MakeSpeedButton(g, "SpeedButton2", ui_texts::kBrowse, QRect(610, 151, 32, 22));
    SpeedButton4 = MakeSpeedButton(g, "SpeedButton4", ui_texts::kClear, QRect(648, 151, 57, 22));
}

void TFormMain::CreateAdvancedSettings() {
    // The button sits in the free room under the options; the group it shows
    // takes its height from the list.
    BAdvanced = Make<QToolButton>(GroupBox1, "BAdvanced");
    BAdvanced->setText(QString::fromUtf8(ui_texts::kAdvancedButton));
    BAdvanced->setCheckable(true);
    BAdvanced->setArrowType(Qt::RightArrow);
    BAdvanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BAdvanced->setAutoRaise(true);
    BAdvanced->setGeometry(508, 66, 150, 20);
    advanced_ = new AdvancedSettings(content_);
    advanced_->hide();
}

void TFormMain::CreateStartPanel() {
    Panel3 = MakePanel(content_, "Panel3", true);
    BStart = Make<QPushButton>(Panel3, "BStart", QString::fromUtf8(ui_texts::kStart));
    BStart->setGeometry(104, 6, 121, 35);
    BStart->setIcon(PaddedIcon(QStringLiteral(":/start.png"), 6));
    BStart->setIconSize(QSize(17, 18));
    BStart->setAutoDefault(true);  // Enter presses the focused button, as Space does
    LStdFileCount = MakeLabel(Panel3, "LStdFileCount",
                              ZeroCount(pairsift::texts::kBaseCountPrefix).c_str(), 280, 11);
    LTargetFileCount = MakeLabel(Panel3, "LTargetFileCount",
                                 ZeroCount(pairsift::texts::kTargetCountPrefix).c_str(), 280, 29);
    LStatus = MakeLabel(Panel3, "LStatus", ui_texts::kReady, 445, 11);
    SetTextColor(LStatus, Qt::blue);
    LCompare = MakeLabel(Panel3, "LCompare", ui_texts::kCompareIdle, 445, 27);
    SetTextColor(LCompare, Qt::blue);
    // Takes the focus only when it names what a check could not read; the frame
    // shows where the focus is.
    unreadableKeys_ = new TipKeys(*LCompare);
    LCompare->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid transparent; }"
                       "QLabel:focus { border: 1px dotted; }"));
}

void TFormMain::CreateResultList() {
    model_ = new ResultListModel(this);
    ListView1 = Make<QTreeView>(content_, "ListView1");
    ListView1->setModel(model_);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ctrl+click, Shift+click and Ctrl+A choose several rows.
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A click on the selected row or F2 edits the number; a double click opens.
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    // A click on a header sorts the pairs (ListHeaderClick), not the rows.
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSectionsMovable(false);
    // The name takes what the number and the size leave, and a path too long for
    // it keeps its file name: the middle goes.
    ListView1->header()->setStretchLastSection(true);
    ListView1->setTextElideMode(Qt::ElideMiddle);
    ListView1->setColumnWidth(ResultListModel::NumberColumn, 50);
    ListView1->setColumnWidth(ResultListModel::SizeColumn, kSizeColumnWidth);
    // The selection shows only while the list has the focus.
    QPalette palette = ListView1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    ListView1->setPalette(palette);
    ListView1->viewport()->installEventFilter(this);

    CreateListMenu();
}

void TFormMain::CreateListMenu() {
    PopupMenu1 = Make<QMenu>(this, "PopupMenu1");
    N1 = MakeAction(PopupMenu1, "N1", ui_texts::kDeleteFile, Qt::SHIFT | Qt::Key_Delete);
    N2 = MakeAction(PopupMenu1, "N2", ui_texts::kRemoveFromList, Qt::Key_Delete);
    for (QAction* action : {N1, N2}) {
        // Live whenever the list has the focus, without opening the menu.
        action->setShortcutContext(Qt::WidgetShortcut);
        PopupMenu1->addAction(action);
        ListView1->addAction(action);
    }
    NOpenFolder = MakeAction(PopupMenu1, "NOpenFolder", ui_texts::kOpenFolder, {});
    PopupMenu1->addAction(NOpenFolder);
    PopupMenu1->addSeparator();
    NUndoBatch = MakeAction(PopupMenu1, "NUndoBatch", ui_texts::kUndoBatch, QKeySequence::Undo);
    // Anywhere in the window; an edit with the focus keeps Ctrl+Z for its text.
    NUndoBatch->setShortcutContext(Qt::WindowShortcut);
    NUndoBatch->setEnabled(false);
    addAction(NUndoBatch);
    PopupMenu1->addAction(NUndoBatch);
    NSaveList = MakeAction(PopupMenu1, "NSaveList", ui_texts::kSaveList, {});
    PopupMenu1->addAction(NSaveList);
    PopupMenu1->addSeparator();
    NShareCopies = MakeAction(PopupMenu1, "NShareCopies", ui_texts::kShareCopies, {});
    PopupMenu1->addAction(NShareCopies);
    NLinkCopies = MakeAction(PopupMenu1, "NLinkCopies", ui_texts::kLinkCopies, {});
    PopupMenu1->addAction(NLinkCopies);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TFormMain::CreateBottomPanel() {
    Panel2 = MakePanel(content_, "Panel2", true);
    LFileCount =
        MakeLabel(Panel2, "LFileCount", ZeroCount(pairsift::texts::kFoundPrefix).c_str(), 36, 10);
    LFileTotalSize = MakeLabel(Panel2, "LFileTotalSize",
                               ZeroCount(pairsift::texts::kTotalSizePrefix).c_str(), 36, 28);
    BListClear = MakeSpeedButton(Panel2, "BListClear", ui_texts::kListClear, QRect(464, 6, 89, 35));
    BDelete = Make<QPushButton>(Panel2, "BDelete", QString::fromUtf8(ui_texts::kBatchDelete));
    BDelete->setGeometry(584, 6, 225, 35);
    BDelete->setIcon(QIcon(QStringLiteral(":/delete.png")));
    BDelete->setIconSize(QSize(18, 18));
    BDelete->setAutoDefault(true);
}

void TFormMain::SetTabOrder() {
    std::vector<QWidget*> order{EditStdFolder,        EditTargetFolder, CategoryBox("image"),
                                CategoryBox("video"), EditUserExt,      CategoryBox("audio"),
                                CBCompareMatchExt,    CBTrash,          BAdvanced};
    // The advanced settings, when shown, follow the button that shows them.
    for (QWidget* field : advanced_->Fields()) {
        order.push_back(field);
    }
    for (QWidget* next : {static_cast<QWidget*>(CategoryBox("zip")), static_cast<QWidget*>(BDelete),
                          static_cast<QWidget*>(BStart), static_cast<QWidget*>(LCompare),
                          static_cast<QWidget*>(ListView1)}) {
        order.push_back(next);
    }
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

void TFormMain::FitSizeColumn() {
    // As wide as the largest size listed, never narrower than at the start.
    const QString widest = GroupedNumber(model_->LargestSize());
    const int margins = 2 * ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const int wanted =
        std::max(kSizeColumnWidth, ListView1->fontMetrics().horizontalAdvance(widest) + margins);
    if (ListView1->columnWidth(ResultListModel::SizeColumn) != wanted) {
        ListView1->setColumnWidth(ResultListModel::SizeColumn, wanted);
    }
}

QSize TFormMain::NeededClientSize() const {
    const auto widest = [](std::initializer_list<const QWidget*> widgets) {
        int w = 0;
        for (const QWidget* widget : widgets) {
            w = std::max(w, widget->sizeHint().width());
        }
        return w;
    };
    int boxes = 0;
    for (const QCheckBox* box : categoryBoxes_) {
        boxes = std::max(boxes, box->sizeHint().width());
    }
    const int kinds = kEdge + widest({Label4, Label3}) + kGap;
    const int options = kinds + boxes + kGap + Label5->sizeHint().width() + kGap;
    const int clear = SpeedButton5->width() + kEdge;
    const int group = std::max({options + widest({CBCompareMatchExt, CBTrash, BAdvanced}) + kEdge,
                                kinds + kNarrowestEdit + kGap + clear,
                                kEdge + widest({Label1, Label2}) + kGap + kNarrowestEdit + kGap +
                                    SpeedButton1->width() + kGap + clear});
    const int start = kEdge + BStart->width() + kGap + kCountsColumn + kNarrowestStatus;
    const int bottom =
        LFileCount->x() + kCountsColumn + BListClear->width() + kGap + BDelete->width() + kEdge;
    const int banner = Label6->x() + Label6->sizeHint().width() + kGap + kHelpButtonRightGap;
    const int width = std::max({group + 2 * kGroupMargin, start, bottom, banner});

    const int rows = std::max(ListView1->sizeHintForRow(0), ListView1->fontMetrics().height());
    const int list =
        ListView1->header()->sizeHint().height() + kFewestRows * rows + 2 * ListView1->frameWidth();
    const int advanced = !advanced_->isHidden() ? AdvancedSettings::kHeight + kGroupMargin : 0;
    const int height = kBannerHeight + kGroupHeight + 2 * kGroupMargin + advanced +
                       kStartPanelHeight + kBottomPanelHeight + list;
    return {std::min(width, kClientWidth), height};
}

void TFormMain::FitToOpeningScreen() {
    // The screen the user works on: where the pointer is.
    QScreen* on = QGuiApplication::screenAt(QCursor::pos());
    if (on == nullptr) {
        on = QGuiApplication::primaryScreen();
    }
    if (on != nullptr) {
        setScreen(on);
        FitToScreen(*on, kGuessedFrame);
    }
}

void TFormMain::FitToScreen(const QScreen& screen, const QMargins& frame) {
    const WindowFit fit = FitWindow(QSize(kClientWidth, kDesignedHeight), NeededClientSize(),
                                    screen.availableGeometry(), frame);
    setMinimumSize(fit.minimum);
    resize(fit.size);
    move(fit.framePos);
}

QMargins TFormMain::FrameMargins() const {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    if (outer == inner) {
        return kGuessedFrame;  // no frame put around it yet
    }
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!screenWatched_ && windowHandle() != nullptr) {
        screenWatched_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, &TFormMain::FitToNewScreen);
    }
}

void TFormMain::FitToNewScreen(QScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    // The smallest size must fit this screen too, and a window larger than it
    // gives way; where it stands is the user's.
    const WindowFit fit =
        FitWindow(size(), NeededClientSize(), screen->availableGeometry(), FrameMargins());
    setMinimumSize(fit.minimum);
    if (fit.size != size()) {
        resize(fit.size);
    }
}

void TFormMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The frame is known once the window manager has put it around the window;
    // where it reaches past the screen, the window is fitted again with it.
    if (frameChecked_ || !isVisible() || frameGeometry() == geometry()) {
        return;
    }
    frameChecked_ = true;
    const QScreen* on = screen();
    if (on == nullptr || on->availableGeometry().contains(frameGeometry())) {
        return;
    }
    FitToScreen(*on, FrameMargins());
}

void TFormMain::LayoutRegions() {
    // The regions are laid out at the window's size, or at what the controls need
    // where the window is smaller; then the area scrolls.
    const QSize needed = NeededClientSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    bool across = width() < needed.width();
    const bool down = height() - (across ? bar : 0) < needed.height();
    across = width() - (down ? bar : 0) < needed.width();
    const QSize view(width() - (down ? bar : 0), height() - (across ? bar : 0));
    scroller_->setGeometry(rect());
    content_->resize(view.expandedTo(needed));

    const int w = content_->width();
    const int h = content_->height();
    Panel1->setGeometry(0, 0, w, kBannerHeight);
    SpeedButton3->move(w - kHelpButtonRightGap, 8);
    // The banner is decoration: it is cut where the help button stands.
    Image1->resize(std::min(553, SpeedButton3->x() - kGap), kBannerHeight);
    int top = kBannerHeight;
    GroupBox1->setGeometry(kGroupMargin, top + kGroupMargin, std::max(0, w - 2 * kGroupMargin),
                           kGroupHeight);
    LayoutSearchGroup(GroupBox1->width());
    top += kGroupHeight + 2 * kGroupMargin;
    if (!advanced_->isHidden()) {
        advanced_->setGeometry(kGroupMargin, top, std::max(0, w - 2 * kGroupMargin),
                               AdvancedSettings::kHeight);
        top += AdvancedSettings::kHeight + kGroupMargin;
    }
    Panel3->setGeometry(0, top, w, kStartPanelHeight);
    LayoutStartPanel(w);
    top += kStartPanelHeight;
    const int bottomTop = std::max(top, h - kBottomPanelHeight);
    Panel2->setGeometry(0, bottomTop, w, kBottomPanelHeight);
    LayoutBottomPanel(w);
    ListView1->setGeometry(0, top, w, bottomTop - top);
}

void TFormMain::LayoutSearchGroup(int width) {
    const bool designed = width >= kClientWidth - 2 * kGroupMargin;
    int left = 32;
    int kinds = 216;
    int label5 = 473;
    int options = 512;
    int folders = 100;
    int clear = 648;
    if (!designed) {
        left = kEdge;
        kinds = left + std::max(Label4->width(), Label3->width()) + kGap;
        int boxes = 0;
        for (const QCheckBox* box : categoryBoxes_) {
            boxes = std::max(boxes, box->sizeHint().width());
        }
        label5 = kinds + boxes + kGap;
        options = label5 + Label5->width() + kGap;
        folders = left + std::max(Label1->width(), Label2->width()) + kGap;
        clear = width - kEdge - SpeedButton5->width();
    }
    const int browse = clear - 6 - SpeedButton1->width();
    for (QLabel* label : {Label4, Label3, Label1, Label2}) {
        label->move(left, label->y());
    }
    for (std::size_t i = 0; i < categoryBoxes_.size(); ++i) {
        QCheckBox* box = categoryBoxes_[i];
        box->setGeometry(kinds, box->y(), 201, box->height());
        if (!designed) {
            box->resize(std::min(201, label5 - kGap - kinds), box->height());
        }
    }
    Label5->move(label5, Label5->y());
    BAdvanced->move(options - 4, BAdvanced->y());
    for (QCheckBox* box : {CBCompareMatchExt, CBTrash}) {
        box->setGeometry(
            options, box->y(),
            designed ? 184 : std::max(box->sizeHint().width(), width - kEdge - options),
            box->height());
    }
    EditUserExt->setGeometry(kinds, EditUserExt->y(), designed ? 388 : clear - kGap - kinds,
                             EditUserExt->height());
    for (QLineEdit* edit : {EditStdFolder, EditTargetFolder}) {
        edit->setGeometry(folders, edit->y(), designed ? 504 : browse - 6 - folders,
                          edit->height());
    }
    for (QPushButton* button : {SpeedButton6, SpeedButton5, SpeedButton4}) {
        button->move(clear, button->y());
    }
    for (QPushButton* button : {SpeedButton1, SpeedButton2}) {
        button->move(browse, button->y());
    }
}

void TFormMain::LayoutStartPanel(int width) {
    const bool designed = width >= kClientWidth;
    const int start = designed ? 104 : kEdge;
    const int counts = designed ? 280 : start + BStart->width() + kGap;
    const int status = designed ? 445 : counts + kCountsColumn;
    BStart->move(start, BStart->y());
    for (QLabel* label : {LStdFileCount, LTargetFileCount}) {
        label->move(counts, label->y());
    }
    for (QLabel* label : {LStatus, LCompare}) {
        label->move(status, label->y());
    }
}

void TFormMain::LayoutBottomPanel(int width) {
    // Kept at the designed distance from the right edge below the designed width.
    const int batch = width >= kClientWidth ? 584 : width - kEdge - BDelete->width();
    BDelete->move(batch, BDelete->y());
    const int gap = width >= kClientWidth ? 31 : kGap;
    BListClear->move(batch - gap - BListClear->width(), BListClear->y());
}
