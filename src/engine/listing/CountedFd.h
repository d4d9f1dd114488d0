#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

#include "platform/UniqueFd.h"

namespace pairsift {

// A folder descriptor shared by the jobs that open that folder's subfolders,
// counted while it is open, so the walk knows how many folders it holds.
class CountedFd {
  public:
    CountedFd(platform::UniqueFd fd, std::atomic<std::size_t>& open)
        : fd_(std::move(fd)), open_(open) {
        ++open_;
    }
    CountedFd(const CountedFd&) = delete;
    CountedFd& operator=(const CountedFd&) = delete;
    ~CountedFd() { --open_; }

    int Get() const { return fd_.Get(); }

  private:
    platform::UniqueFd fd_;
    std::atomic<std::size_t>& open_;
};
using SharedFd = std::shared_ptr<CountedFd>;

}  // namespace pairsift
