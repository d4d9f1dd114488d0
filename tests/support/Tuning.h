// Check tunings for tests: the pacing of the yields and the number of readers.
#pragma once

#include <chrono>

#include "check/FindDuplicates.h"

namespace pairsift::test {

inline SearchTuning Tuning(std::chrono::steady_clock::duration yieldInterval,
                           unsigned ioThreads = kDefaultIoThreads) {
    SearchTuning tuning;
    tuning.yieldInterval = yieldInterval;
    tuning.ioThreads = ioThreads;
    return tuning;
}

}  // namespace pairsift::test
