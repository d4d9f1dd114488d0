#pragma once

#include <QString>

#include <utility>
#include <vector>

class QLabel;

// Label texts held back during a check, where the counters change at every step:
// each label shows only its last text, at the next refresh, so the window paints
// a few dozen times a second, not hundreds.
class HeldLabels {
  public:
    void Hold(QLabel* label, const QString& text);
    void Show();

  private:
    std::vector<std::pair<QLabel*, QString>> held_;
};
