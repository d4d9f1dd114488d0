#include "WindowLink.h"

void WindowLink::Post(std::function<void()> call) {
    // Under the lock: the window cannot go between the test and the queuing.
    const std::scoped_lock lock(mutex_);
    if (window_ == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        window_,
        [self = shared_from_this(), call = std::move(call)] {
            if (self->Holds()) {
                call();
            }
        },
        Qt::QueuedConnection);
}

void WindowLink::Cut() {
    const std::scoped_lock lock(mutex_);
    window_ = nullptr;
}

bool WindowLink::Holds() {
    const std::scoped_lock lock(mutex_);
    return window_ != nullptr;
}
