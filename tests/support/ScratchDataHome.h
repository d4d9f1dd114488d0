// Points the home trash ($XDG_DATA_HOME) into a scratch folder for as long as the
// object lives, so that tests never touch the user's own Trash.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace pairsift::test {

class ScratchDataHome {
  public:
    explicit ScratchDataHome(const std::string& folder) {
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old != nullptr) {
            saved_ = old;
        }
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ScratchDataHome(const ScratchDataHome&) = delete;
    ScratchDataHome& operator=(const ScratchDataHome&) = delete;
    ~ScratchDataHome() {
        if (saved_) {
            setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

  private:
    std::optional<std::string> saved_;
};

}  // namespace pairsift::test
