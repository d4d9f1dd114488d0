// How long the calling thread has waited for a core: a reader that a loaded
// machine keeps off the processor is not a reader that waits for a device.
#pragma once

#include <cstdint>

#include "UniqueFd.h"

namespace pairsift::platform {

class RunQueueWait {
  public:
    // Nanoseconds the calling thread has spent ready to run but not running, since
    // it began; 0 where the system does not keep that (no scheduler statistics) or
    // no descriptor is left. Always asked from the same thread: the first call
    // opens that thread's statistics, and they stay open (one descriptor).
    std::int64_t Nanoseconds();

  private:
    UniqueFd stats_;
    bool tried_ = false;  // to open them
};

}  // namespace pairsift::platform
