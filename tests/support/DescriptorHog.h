// Takes every free descriptor when asked and gives them all back a little later.
#pragma once

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/UniqueFd.h"

namespace pairsift::test {

class DescriptorHog {
  public:
    // The thread that gives them back runs before any is taken: starting a thread
    // (and a sanitizer's checks) may itself want a descriptor.
    DescriptorHog()
        : giveBack_([this] {
              started_ = true;
              while (!taken_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              hog_.clear();
          }) {
        while (!started_) {
            std::this_thread::yield();
        }
    }
    DescriptorHog(const DescriptorHog&) = delete;
    DescriptorHog& operator=(const DescriptorHog&) = delete;
    ~DescriptorHog() { taken_ = true; }  // also when none were taken; giveBack_ joins

    // Takes every descriptor left; they come back 50 ms later.
    void TakeAll() {
        for (platform::UniqueFd fd(open("/dev/null", O_RDONLY)); fd;
             fd = platform::UniqueFd(open("/dev/null", O_RDONLY))) {
            hog_.push_back(std::move(fd));
        }
        taken_ = true;
    }

  private:
    std::vector<platform::UniqueFd> hog_;
    std::atomic<bool> taken_{false};
    std::atomic<bool> started_{false};
    std::jthread giveBack_;  // last: started once the rest is in place
};

}  // namespace pairsift::test
