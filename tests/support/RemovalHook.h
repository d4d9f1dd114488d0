// The deletion's moment before each removal of a name moved aside, taken over by
// a test for the life of the object: given back however the test ends, so no
// later test in the same process meets it.
#pragma once

#include <fcntl.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <utility>

#include "deletion/DeletionRule.h"

namespace pairsift::test {

class RemovalHook {
  public:
    explicit RemovalHook(std::function<void(int folder, const std::string& name)> hook) {
        SetBeforeRemovalHook(std::move(hook));
    }
    RemovalHook(const RemovalHook&) = delete;
    RemovalHook& operator=(const RemovalHook&) = delete;
    ~RemovalHook() { SetBeforeRemovalHook({}); }
};

// Another program at work: at the nth removal it swaps the private name with
// the file outside, so that file is what the system removes. Swapped() is the
// private name it met.
class SwapAtRemoval {
  public:
    SwapAtRemoval(int nth, std::string outside)
        : outside_(std::move(outside)), hook_([this, nth](int folder, const std::string& name) {
              if (++removals_ == nth) {
                  swapped_ = name;
                  renameat2(folder, name.c_str(), AT_FDCWD, outside_.c_str(), RENAME_EXCHANGE);
              }
          }) {}

    const std::string& Swapped() const { return swapped_; }

  private:
    std::string outside_;
    int removals_ = 0;
    std::string swapped_;
    RemovalHook hook_;  // last: set once the rest is ready, given back first
};

}  // namespace pairsift::test
