// Points the home trash ($XDG_DATA_HOME) into a scratch folder for as long as the
// object lives, so that tests never touch the user's own Trash.
#pragma once

#include <string>

#include "ScopedEnv.h"

namespace pairsift::test {

class ScratchDataHome {
  public:
    explicit ScratchDataHome(const std::string& folder) : env_("XDG_DATA_HOME", folder.c_str()) {}

  private:
    ScopedEnv env_;
};

}  // namespace pairsift::test
