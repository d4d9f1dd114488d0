#pragma once

#include <QString>

#include <chrono>
#include <optional>

// Whether a path names a folder, asked on a thread of its own: the window waits
// for the answer only so long, as a share that hangs would hold it for minutes.
// A question left unanswered goes on alone and its answer is dropped.
class FolderProbe {
  public:
    // How long the window waits: short enough not to be felt.
    static constexpr std::chrono::milliseconds kPatience{200};

    // True or false as the system answered; nothing when it did not within patience.
    static std::optional<bool> IsFolder(const QString& path,
                                        std::chrono::milliseconds patience = kPatience);
};
