#pragma once

#include <exception>

namespace pairsift {

// Thrown on the caller's thread once a check's stop was requested; FindDuplicates
// turns it into SearchOutcome::Stopped.
class CheckStopped : public std::exception {
  public:
    const char* what() const noexcept override { return "the check was stopped"; }
};

}  // namespace pairsift
