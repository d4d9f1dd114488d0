#pragma once

#include <set>
#include <string>

#include "core/FileListing.h"
#include "core/SearchView.h"
#include "pairing/SampleFingerprint.h"

namespace pairsift {

// Tells the view of each file whose sample could not be read, once, however
// often its sample is asked for.
class UnreadableSamples {
  public:
    explicit UnreadableSamples(SearchView& view) : view_(view) {}

    // Of entry i of listing.
    void Note(const FileListing& listing, std::size_t i, const SampleFingerprint& print) {
        if (print.state == SampleFingerprint::State::Unreadable) {
            NoteOnce(listing.Path(i), print.error);
        }
    }

  private:
    void NoteOnce(const std::string& path, int error);

    SearchView& view_;
    std::set<std::string> told_;
};

}  // namespace pairsift
