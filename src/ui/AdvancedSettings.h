#pragma once

#include <QGroupBox>
#include <QString>

#include <optional>
#include <vector>

#include "core/SearchRequest.h"

class QCheckBox;
class QLineEdit;

// The settings of a check that most users leave alone: size bounds, patterns of
// entries left out, the whole-content compare and links followed. It starts
// hidden and from the defaults of a check, every time; nothing is kept.
class AdvancedSettings final : public QGroupBox {
    Q_OBJECT
  public:
    explicit AdvancedSettings(QWidget* parent);

    // Puts the settings into request; returns the warning to show instead of
    // starting where one is not fit (a malformed size, bounds that cross, a
    // pattern that could never match), leaving request as it was.
    std::optional<QString> ApplyTo(pairsift::SearchRequest& request) const;

    // Whether any setting differs from the start's.
    bool InUse() const;

    // Its fields in the order the Tab key takes them.
    std::vector<QWidget*> Fields() const;

    // The height it takes when shown.
    static constexpr int kHeight = 62;

  private:
    QLineEdit* EditMinSize = nullptr;
    QLineEdit* EditMaxSize = nullptr;
    QLineEdit* EditExcludes = nullptr;
    QCheckBox* CBVerify = nullptr;
    QCheckBox* CBFollowLinks = nullptr;
};
