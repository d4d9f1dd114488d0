/*
 * Builds a group of two size fields, a field of exclusion patterns and two check boxes, and reads
 * them into a search request. ApplyTo works on a copy of the request, checks the bounds first and
 * then each pattern, and writes the copy back only when nothing was refused, so the first warning
 * leaves the request untouched.
 */
#include "AdvancedSettings.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <limits>
#include <string>

#include "UiTexts.h"
#include "text/ByteSize.h"
#include "text/PatternSpelling.h"

namespace {

template <typename T>
T* Named(QWidget* parent, const char* name) {
    // Each widget gets the object name it can be found by, and the parent owns it.
    T* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// An empty field leaves the bound as it is.
std::optional<QString> ReadSize(const QLineEdit& edit, std::uint64_t& bound) {
    const QString text = edit.text().trimmed();
    // Whitespace alone counts as empty, so bound keeps the value the request already had.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    switch (pairsift::ParseByteSize(text.toStdString(), bound)) {
        case pairsift::ByteSizeError::None:
            return std::nullopt;
        case pairsift::ByteSizeError::TooLarge:
            return QString::fromUtf8(ui_texts::kSizeTooLarge);
        case pairsift::ByteSizeError::Malformed:
            break;
    }
    return QString::fromUtf8(ui_texts::kSizeMalformed);
}

}  // namespace

AdvancedSettings::AdvancedSettings(QWidget* parent)
    : QGroupBox(QString::fromUtf8(ui_texts::kAdvancedGroup), parent) {
    setObjectName(QStringLiteral("GroupAdvanced"));
    // Two rows: label and field pairs for minimum, maximum and excludes in columns 0 to 5, then
    // the two check boxes, each spanning two columns.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(28, 4, 12, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    const auto label = [this](const char* name, const char* text) {
        auto* l = Named<QLabel>(this, name);
        l->setText(QString::fromUtf8(text));
        return l;
    };
    const auto sizeEdit = [this](const char* name, const char* placeholder) {
        auto* edit = Named<QLineEdit>(this, name);
        edit->setPlaceholderText(QString::fromUtf8(placeholder));
        edit->setToolTip(QString::fromUtf8(ui_texts::kSizeHint));
        edit->setFixedWidth(90);
        return edit;
    };
    EditMinSize = sizeEdit("EditMinSize", "0");
    EditMaxSize = sizeEdit("EditMaxSize", ui_texts::kNoLimit);
    EditExcludes = Named<QLineEdit>(this, "EditExcludes");
    EditExcludes->setToolTip(QString::fromUtf8(ui_texts::kExcludesHint));
    // Lifts the line edit's default length limit so that a long list of patterns is not cut short.
    EditExcludes->setMaxLength(std::numeric_limits<int>::max());
    CBVerify = Named<QCheckBox>(this, "CBVerify");
    CBVerify->setText(QString::fromUtf8(ui_texts::kVerifyContents));
    CBFollowLinks = Named<QCheckBox>(this, "CBFollowLinks");
    CBFollowLinks->setText(QString::fromUtf8(ui_texts::kFollowLinks));
    QLabel* min = label("LMinSize", ui_texts::kMinSizeLabel);
    QLabel* max = label("LMaxSize", ui_texts::kMaxSizeLabel);
    QLabel* excludes = label("LExcludes", ui_texts::kExcludesLabel);
    // A buddy sends a label's shortcut to its field.
    min->setBuddy(EditMinSize);
    max->setBuddy(EditMaxSize);
    excludes->setBuddy(EditExcludes);
    grid->addWidget(min, 0, 0);
    grid->addWidget(EditMinSize, 0, 1);
    grid->addWidget(max, 0, 2);
    grid->addWidget(EditMaxSize, 0, 3);
    grid->addWidget(excludes, 0, 4);
    grid->addWidget(EditExcludes, 0, 5);
    grid->addWidget(CBVerify, 1, 0, 1, 2);
    grid->addWidget(CBFollowLinks, 1, 2, 1, 2);
    // Only the patterns column takes extra width.
    grid->setColumnStretch(5, 1);
    // Defaults of a check, as on every start.
    const pairsift::SearchRequest defaults;
    CBVerify->setChecked(defaults.verifyContents);
    CBFollowLinks->setChecked(defaults.followLinks);
}

// A field counts as set when it holds anything but spaces, and a box when it is checked.
bool AdvancedSettings::InUse() const {
    return !EditMinSize->text().trimmed().isEmpty() || !EditMaxSize->text().trimmed().isEmpty() ||
           !EditExcludes->text().trimmed().isEmpty() || CBVerify->isChecked() ||
           CBFollowLinks->isChecked();
}

std::vector<QWidget*> AdvancedSettings::Fields() const {
    return {EditMinSize, EditMaxSize, EditExcludes, CBVerify, CBFollowLinks};
}

std::optional<QString> AdvancedSettings::ApplyTo(pairsift::SearchRequest& request) const {
    pairsift::SearchRequest read = request;
    if (auto problem = ReadSize(*EditMinSize, read.minSize)) {
        return problem;
    }
    if (auto problem = ReadSize(*EditMaxSize, read.maxSize)) {
        return problem;
    }
    // Checked after both reads, so an empty field's bound from the request takes part: a typed
    // minimum above the request's own maximum is refused too.
    if (read.minSize > read.maxSize) {
        return QString::fromUtf8(ui_texts::kMinAboveMax);
    }
    // Patterns are matched against names as their bytes.
    const QStringList patterns = EditExcludes->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The list is replaced, not added to.
    read.excludes.clear();
    for (const QString& pattern : patterns) {
        std::string bytes = QFile::encodeName(pattern).toStdString();
        // Every fault leaves with a warning naming the pattern as typed; slashes alone and a dot
        // or empty part share one message.
        switch (pairsift::MisspeltPattern(bytes)) {
            case pairsift::PatternFault::None:
                break;
            case pairsift::PatternFault::LoneBackslash:
                return QString::fromUtf8(ui_texts::kPatternLoneBackslashPrefix) + pattern;
            case pairsift::PatternFault::SlashesAlone:
            case pairsift::PatternFault::DotOrEmptyPart:
                return QString::fromUtf8(ui_texts::kPatternMisspeltPrefix) + pattern;
        }
        read.excludes.push_back(std::move(bytes));
    }
    read.verifyContents = CBVerify->isChecked();
    read.followLinks = CBFollowLinks->isChecked();
    // Reached only with no warning, so request changes all at once or not at all.
    request = std::move(read);
    return std::nullopt;
}
