// How long the calling thread has waited for a core: a reader that a loaded
// machine keeps off the processor is not a reader that waits for a device.
#pragma once

#include <cstdint>

#include "UniqueFd.h"

namespace pairsift::platform {

class RunQueueWait {
  public:
    // For the calling thread, which alone may ask.
    RunQueueWait();
    // Nanoseconds the thread has spent ready to run but not running, since it
    // began; 0 where the system does not keep that (no scheduler statistics).
    std::int64_t Nanoseconds() const;

  private:
    UniqueFd stats_;
};

}  // namespace pairsift::platform
