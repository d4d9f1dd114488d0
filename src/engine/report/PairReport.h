// A format the list of pairs is written in: a front end picks one and appends
// its rows, so that adding a format touches no caller.
#pragma once

#include <string>

#include "report/PairRow.h"

namespace pairsift {

class PairReport {
  public:
    virtual ~PairReport() = default;

    // What stands before the first pair, such as a header row; nothing by default.
    virtual void AppendHeader(std::string& /*out*/) const {}

    // Appends one pair, with its line end.
    virtual void AppendPair(std::string& out, const PairRow& row) const = 0;
};

}  // namespace pairsift
