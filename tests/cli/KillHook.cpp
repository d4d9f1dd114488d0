// Loaded into pairsift-cli by a test (LD_PRELOAD): kills the process, as a power
// loss would end it, right after the nth call of one of the calls that change a
// folder. PAIRSIFT_TEST_KILL_AFTER=CALL:N, CALL one of renameat2, linkat, unlinkat.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void After(const char* call) {
    static int calls = 0;
    // "CALL:N": the Nth call of CALL is the last.
    const char* when = std::getenv("PAIRSIFT_TEST_KILL_AFTER");
    if (when == nullptr) {
        return;
    }
    const std::string text(when);
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || text.compare(0, colon, call) != 0) {
        return;
    }
    if (++calls == std::atoi(text.c_str() + colon + 1)) {
        kill(getpid(), SIGKILL);
    }
}

template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) {
    static const auto real =
        Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int result = real(fromFolder, from, toFolder, to, flags);
    After("renameat2");
    return result;
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = real(fromFolder, from, toFolder, to, flags);
    After("linkat");
    return result;
}

extern "C" int unlinkat(int folder, const char* name, int flags) {
    static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    const int result = real(folder, name, flags);
    After("unlinkat");
    return result;
}
