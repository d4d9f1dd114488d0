#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/SearchView.h"

// What a check could not read, for the window to say once the check is over: how
// many, and the first few with the system's reason.
class UnreadableNotes {
  public:
    void Clear();
    void Note(const std::string& path, const std::string& reason);
    // A file the check found under a deletion's private name and could not put back.
    void NoteLeftover(const std::string& path, pairsift::LeftoverCause cause, int error);

    bool Empty() const { return count_ == 0; }
    // How many, for the status line.
    QString Summary() const;
    // Each path noted with its reason, a line each, and how many more there were.
    QString Text() const;
    // The same as a tooltip that shows it as plain text.
    QString ToolTip() const;

  private:
    static constexpr std::size_t kShown = 20;

    std::size_t count_ = 0;
    std::vector<std::pair<std::string, std::string>> shown_;
};
