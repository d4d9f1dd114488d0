// The ordered list of texts that every stage of a search passes on: extensions,
// user words, listings and selections. Each entry carries a text (a path is kept
// as the exact bytes the system gave), a size value and the file's identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FileIdentity.h"

namespace pairsift {

class KTStringList {
  public:
    struct Entry {
        std::string text;
        std::uint64_t value = 0;
        FileIdentity identity;
    };

    void Add(std::string text, std::uint64_t value = 0, FileIdentity identity = {});
    // Room for count entries in all, so that a long listing grows in one step.
    void Reserve(std::size_t count) { entries_.reserve(count); }
    // Keeps, in order, only the entries for which keep returns true.
    template <typename Keep>
    void KeepIf(Keep keep) {
        std::erase_if(entries_, [&keep](const Entry& e) { return !keep(e); });
        entries_.shrink_to_fit();
    }

    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Index errors throw std::out_of_range and touch nothing.
    const std::string& Text(std::size_t index) const { return At(index).text; }
    std::uint64_t Value(std::size_t index) const { return At(index).value; }
    const FileIdentity& Identity(std::size_t index) const { return At(index).identity; }
    const Entry& At(std::size_t index) const {
        if (index >= entries_.size()) {
            ThrowIndexError(index);
        }
        return entries_[index];
    }

    // Appends the words of a delimited text: characters 1 to 32 and the delimiter
    // separate words (a run of them is one separator), and a word opened by the
    // quote character runs to its closing quote, a doubled quote standing for one.
    void AddDelimitedText(std::string_view text, char delimiter = ' ', char quote = '"');

  private:
    [[noreturn]] void ThrowIndexError(std::size_t index) const;

    std::vector<Entry> entries_;
};

}  // namespace pairsift
