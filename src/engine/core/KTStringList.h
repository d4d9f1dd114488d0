// An ordered list of words: those of the user's extension text, and the wanted
// extensions made from them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pairsift {

class KTStringList {
  public:
    void Add(std::string text) { entries_.push_back(std::move(text)); }

    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Index errors throw std::out_of_range and touch nothing.
    const std::string& Text(std::size_t index) const {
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

    std::vector<std::string> entries_;
};

}  // namespace pairsift
