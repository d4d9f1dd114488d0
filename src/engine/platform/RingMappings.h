#pragma once

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PAIRSIFT_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PAIRSIFT_TSAN 1
#endif
#ifdef PAIRSIFT_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace pairsift::platform {

// liburing maps and unmaps its rings with raw system calls, which ThreadSanitizer
// does not see: a ring mapped where a finished thread's ring lay would look to it
// like memory both threads wrote. Each ring tells its mapping after it and its
// unmapping before it, so the unmapping comes before the mapping.
struct RingMappings {
    static void Mapped() {
#ifdef PAIRSIFT_TSAN
        __tsan_acquire(&mark);
#endif
    }
    static void Unmapping() {
#ifdef PAIRSIFT_TSAN
        __tsan_release(&mark);
#endif
    }
    static inline char mark;
};

}  // namespace pairsift::platform
