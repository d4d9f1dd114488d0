// What a system call gave: a value, or the errno it failed with. Every call of
// platform/ that can fail answers this way, so the errno travels with the answer
// and no later call can overwrite it before the caller looks.
//
//   ok() / if (r)        whether it worked
//   error()              the errno, 0 when it worked
//   *r, r->, r.value()   the value (only when ok)
//   r.take()             moves the value out (only when ok)
//   f().value_or(x)      the value, or x where the call failed
//
// SysResult<void> is for calls with nothing to give but success. Nothing here
// allocates; it is the value and an int.
#pragma once

#include <cassert>
#include <cerrno>
#include <optional>
#include <utility>

#include "UniqueFd.h"

namespace pairsift::platform {

// A failure, to build a failed SysResult of any type from. code is never 0.
struct SysError {
    int code;
};

// The errno the call just made left behind.
inline SysError LastError() {
    return SysError{errno};
}

template <class T>
class [[nodiscard]] SysResult {
  public:
    SysResult(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    SysResult(SysError error) : error_(error.code) {  // NOLINT(google-explicit-constructor)
        assert(error_ != 0);
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    int error() const { return error_; }

    T& value() & {
        assert(ok());
        return *value_;
    }
    const T& value() const& {
        assert(ok());
        return *value_;
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    T take() {
        assert(ok());
        return std::move(*value_);
    }
    T value_or(T fallback) && { return ok() ? std::move(*value_) : std::move(fallback); }

  private:
    std::optional<T> value_;
    int error_ = 0;
};

template <>
class [[nodiscard]] SysResult<void> {
  public:
    SysResult() = default;
    SysResult(SysError error) : error_(error.code) {  // NOLINT(google-explicit-constructor)
        assert(error_ != 0);
    }

    // From an errno, 0 meaning success.
    static SysResult FromError(int error) {
        return error == 0 ? SysResult() : SysResult(SysError{error});
    }

    // From a call that returns 0 on success and sets errno otherwise.
    static SysResult FromCall(int returned) {
        return returned == 0 ? SysResult() : SysResult(LastError());
    }

    bool ok() const { return error_ == 0; }
    explicit operator bool() const { return ok(); }
    int error() const { return error_; }

  private:
    int error_ = 0;
};

// A descriptor a call opened, or the errno of the open that failed.
inline SysResult<UniqueFd> Opened(int fd) {
    if (fd < 0) {
        return LastError();
    }
    return UniqueFd(fd);
}

}  // namespace pairsift::platform
