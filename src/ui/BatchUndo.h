#pragma once

#include <QString>
#include <QStringList>

#include <stop_token>
#include <vector>

#include "results/PairList.h"
#include "trash/TrashedFile.h"

// Takes what a batch moved to the Trash back, and says what it did. It holds its
// files and their rows as values and touches no widget: the window lists the rows
// again and shows the texts.
class BatchUndo {
  public:
    // files[k] was listed in rows[k].
    BatchUndo(std::vector<pairsift::TrashedFile> files, std::vector<pairsift::ListedRowKey> rows);

    // Puts each file back that can go back; once. A stop (the program's end) lets
    // the file in hand go back and leaves the rest in the Trash.
    void Run(std::stop_token stop);

    // The rows of the files put back, to be listed again.
    const std::vector<pairsift::ListedRowKey>& RowsBack() const { return back_; }
    QString Status() const;
    // The files left in the Trash, each with why; empty when none was.
    QString Notice() const;

  private:
    std::vector<pairsift::TrashedFile> files_;
    std::vector<pairsift::ListedRowKey> rows_;
    std::vector<pairsift::ListedRowKey> back_;
    QStringList left_;
};
