// Lowers the process's descriptor limit for as long as it lives.
#pragma once

#include <sys/resource.h>

namespace pairsift::test {

class DescriptorLimit {
  public:
    explicit DescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = soft;
        set_ = setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    bool Set() const { return set_; }

  private:
    rlimit saved_{};
    bool set_ = false;
};

}  // namespace pairsift::test
