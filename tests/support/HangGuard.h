// A test's hang guard: runs onHang once limit has passed, unless dismissed first,
// so that a test which would hang is let go and fails (Fired) instead. The limit
// is 10 s or more: a loaded machine must never trip it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace pairsift::test {

class HangGuard {
  public:
    HangGuard(std::chrono::seconds limit, std::function<void()> onHang)
        : thread_([this, limit, onHang = std::move(onHang)](const std::stop_token& dismissed) {
              std::mutex mutex;
              std::unique_lock lock(mutex);
              std::condition_variable_any never;
              never.wait_for(lock, dismissed, limit, [] { return false; });
              if (!dismissed.stop_requested()) {
                  fired_ = true;
                  onHang();
              }
          }) {}
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
    ~HangGuard() { Dismiss(); }

    // Once it returns, onHang neither runs nor is running.
    void Dismiss() {
        thread_.request_stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool Fired() const { return fired_; }

  private:
    std::atomic<bool> fired_{false};
    std::jthread thread_;  // last: started once the rest is in place
};

}  // namespace pairsift::test
