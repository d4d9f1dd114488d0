// How the main window is built: its controls, their places, texts and order.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "ResultListModel.h"
#include "TFormMain.h"

#include "UiFonts.h"
#include "UiFormat.h"
#include "UiTexts.h"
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
// The controls stand where they were designed for the full width; below it, or
// below a few rows of the list, something would be cut.
constexpr int kMinimumHeight = 480;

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
    setMinimumSize(kClientWidth, kMinimumHeight);
    CreateBannerPanel();
    CreateSearchGroup();
    CreateStartPanel();
    CreateResultList();
    CreateBottomPanel();
    SetTabOrder();
}

void TFormMain::CreateBannerPanel() {
    Panel1 = MakePanel(this, "Panel1", false);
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
    GroupBox1 = Make<QGroupBox>(this, "GroupBox1", QString::fromUtf8(ui_texts::kSearchGroup));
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

void TFormMain::CreateStartPanel() {
    Panel3 = MakePanel(this, "Panel3", true);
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
}

void TFormMain::CreateResultList() {
    model_ = new ResultListModel(this);
    ListView1 = Make<QTreeView>(this, "ListView1");
    ListView1->setModel(model_);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the selected row or F2 edits the number; a double click opens.
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    ListView1->header()->setSectionsClickable(false);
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
    PopupMenu1->addSeparator();
    NUndoBatch = MakeAction(PopupMenu1, "NUndoBatch", ui_texts::kUndoBatch, QKeySequence::Undo);
    // Anywhere in the window; an edit with the focus keeps Ctrl+Z for its text.
    NUndoBatch->setShortcutContext(Qt::WindowShortcut);
    NUndoBatch->setEnabled(false);
    addAction(NUndoBatch);
    PopupMenu1->addAction(NUndoBatch);
    NSaveList = MakeAction(PopupMenu1, "NSaveList", ui_texts::kSaveList, {});
    PopupMenu1->addAction(NSaveList);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TFormMain::CreateBottomPanel() {
    Panel2 = MakePanel(this, "Panel2", true);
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
    QWidget* const order[] = {EditStdFolder,
                              EditTargetFolder,
                              CategoryBox("image"),
                              CategoryBox("video"),
                              EditUserExt,
                              CategoryBox("audio"),
                              CBCompareMatchExt,
                              CBTrash,
                              CategoryBox("zip"),
                              BDelete,
                              BStart,
                              ListView1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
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

void TFormMain::LayoutRegions() {
    const int w = width();
    const int h = height();
    Panel1->setGeometry(0, 0, w, kBannerHeight);
    SpeedButton3->move(w - kHelpButtonRightGap, 8);
    int top = kBannerHeight;
    GroupBox1->setGeometry(kGroupMargin, top + kGroupMargin, std::max(0, w - 2 * kGroupMargin),
                           kGroupHeight);
    top += kGroupHeight + 2 * kGroupMargin;
    Panel3->setGeometry(0, top, w, kStartPanelHeight);
    top += kStartPanelHeight;
    const int bottomTop = std::max(top, h - kBottomPanelHeight);
    Panel2->setGeometry(0, bottomTop, w, kBottomPanelHeight);
    ListView1->setGeometry(0, top, w, bottomTop - top);
}
