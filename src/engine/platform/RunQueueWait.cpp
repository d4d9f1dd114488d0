#include "RunQueueWait.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace pairsift::platform {

std::int64_t RunQueueWait::Nanoseconds() {
    if (!tried_) {
        // The file names the thread that opens it, whoever reads it later.
        tried_ = true;
        stats_ = UniqueFd(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC));
    }
    if (!stats_) {
        return 0;
    }
    // "time on the processor, time waiting for it, slices", in nanoseconds.
    std::array<char, 96> text{};
    const ssize_t got = pread(stats_.Get(), text.data(), text.size() - 1, 0);
    if (got <= 0) {
        return 0;
    }
    char* end = nullptr;
    std::strtoull(text.data(), &end, 10);
    if (end == text.data()) {
        return 0;
    }
    const char* waitStart = end;
    const unsigned long long waited = std::strtoull(waitStart, &end, 10);
    return end == waitStart ? 0 : static_cast<std::int64_t>(waited);
}

}  // namespace pairsift::platform
