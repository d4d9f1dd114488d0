// What a check needs of whoever shows it: the window, the command line or a test.
// Every call comes on the caller's own thread; Yield is where a window answers
// input while a check runs.
#pragma once

#include <cstdint>
#include <string>

#include "core/ListedFile.h"
#include "core/PrivateName.h"
#include "core/SearchRequest.h"

namespace pairsift {

class SearchView {
  public:
    virtual ~SearchView() = default;

    virtual SearchRequest ReadRequest() = 0;
    // Read anew for every candidate pair: the user may flip it while a check runs.
    virtual bool ReadSameExtensionOnly() = 0;
    virtual void SetTargetFolderText(const std::string& text) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void RepaintWindow() = 0;
    virtual void RepaintStatus() = 0;
    virtual void SetCompareProgress(const std::string& text) = 0;
    virtual void Yield() = 0;
    // Shows a notice and returns once the user has dismissed it.
    virtual void Warn(const std::string& text) = 0;
    // While the trees are walked: how many files were found so far, of any kind.
    // Called often; a view that shows no such figure need not override it.
    virtual void ShowListedCount(std::uint64_t /*files*/) {}
    virtual void ShowCounts(std::int64_t baseCount, std::int64_t targetCount, std::int64_t found,
                            std::uint64_t totalBytes) = 0;
    virtual void ClearResults() = 0;
    // A folder or file the check could not read and so left out; reason is the
    // system's text. The window stays silent about these.
    virtual void NoteUnreadable(const std::string& path, const std::string& reason) = 0;
    // A file that a deletion or an undo cut short left under a private name of
    // ours, which could not be put back under its own name (cause says why, error
    // is the system's refusal). It is listed under the private name. Told as a file
    // left unread unless the view says it otherwise.
    virtual void NoteLeftover(const std::string& path, LeftoverCause cause, int error) {
        NoteUnreadable(path, "cannot put back under its own name: " + LeftoverReason(cause, error));
    }
    // Paths are the exact bytes the walk listed; each file comes with what is
    // needed to find that very file again when it is to be deleted.
    virtual void AddDuplicatePair(const ListedFile& base, std::uint64_t size,
                                  const ListedFile& target) = 0;
};

}  // namespace pairsift
