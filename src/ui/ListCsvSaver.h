#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "results/PairList.h"

// Saves the pairs of the list as a CSV file. The text is made from the pairs as
// they are listed when it is built, so the list may change before it is written.
class ListCsvSaver {
  public:
    explicit ListCsvSaver(const std::vector<pairsift::ListedPair>& pairs);

    // Writes the file whole or not at all; the system's reason when it could not.
    std::optional<QString> SaveTo(const QString& file) const;

  private:
    std::string text_;
};
