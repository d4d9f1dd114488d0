#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

// How a work thread reaches the window: each call is queued to run on the
// window's thread, and only while the link holds. Once the window cuts it (a
// stopped check, a window going away), calls queued before and after are dropped,
// so a late worker can neither touch the window nor outlive it harmfully.
class WindowLink final : public std::enable_shared_from_this<WindowLink> {
  public:
    explicit WindowLink(QObject* window) : window_(window) {}

    // On any thread.
    void Post(std::function<void()> call);
    // On the window's thread.
    void Cut();

  private:
    bool Holds();

    std::mutex mutex_;
    QObject* window_;
};
