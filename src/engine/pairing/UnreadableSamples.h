#pragma once

#include <set>
#include <string>

#include "core/SearchView.h"
#include "pairing/SampleFingerprint.h"

namespace pairsift {

// Tells the view of each file whose sample could not be read, once, however
// often its sample is asked for.
class UnreadableSamples {
  public:
    explicit UnreadableSamples(SearchView& view) : view_(view) {}

    void Note(const std::string& path, const SampleFingerprint& print) {
        if (print.state == SampleFingerprint::State::Unreadable) {
            NoteOnce(path, print.error);
        }
    }

  private:
    void NoteOnce(const std::string& path, int error);

    SearchView& view_;
    std::set<std::string> told_;
};

}  // namespace pairsift
