/*
 * Reads per-kind delays from text, holds them in atomics, and makes each request wait its kind's
 * delay. Parse starts from a given set of values and overwrites them word by word; the constructor
 * seeds the atomics from the parsed command line. Wait calls Refresh on every pass, and Refresh
 * re-reads the control file only when its inode, modification time or size has changed. A
 * successful parse of that file replaces all four values at once, so a delay changed mid-wait
 * governs requests already waiting.
 */
#include "Delays.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <thread>

namespace slowfs {

namespace {

// How often a waiting request looks at the control file again.
constexpr auto kLookAgain = std::chrono::milliseconds(5);

// The order matches Kind, so a name's index is the Kind value it sets.
constexpr std::array<std::string_view, kKinds> kNames = {"lookup", "list", "open", "read"};

// The whole text must be a non-negative decimal: "", "12x" and "-3" all give nothing.
std::optional<std::int64_t> Number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// For example, "5,read=2000" from zeros: "5" fills all four kinds, then read becomes 2000, giving
// {5,5,5,2000}. Text made only of blanks and commas gives nothing.
std::optional<Millis> Delays::Parse(std::string_view text, const Millis& from) {
    Millis millis = from;
    bool any = false;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n,");
        if (start == std::string_view::npos) {
            break;
        }
        text.remove_prefix(start);
        // With no separator left, the word runs to the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t\r\n,"), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(end);
        const std::size_t equals = word.find('=');
        const std::optional<std::int64_t> value =
            Number(equals == std::string_view::npos ? word : word.substr(equals + 1));
        if (!value) {
            return std::nullopt;
        }
        if (equals == std::string_view::npos) {
            millis.fill(*value);
        } else {
            // A word such as "=5" has an empty kind, matches no name and fails the whole parse.
            const auto kind = std::find(kNames.begin(), kNames.end(), word.substr(0, equals));
            if (kind == kNames.end()) {
                return std::nullopt;
            }
            millis[static_cast<std::size_t>(kind - kNames.begin())] = *value;
        }
        any = true;
    }
    return any ? std::optional<Millis>(millis) : std::nullopt;
}

Delays::Delays(const Millis& start, std::string control) : control_(std::move(control)) {
    for (std::size_t k = 0; k < kKinds; ++k) {
        millis_[k] = start[k];
    }
}

// The delay is loaded again on each pass, so a lowered delay that has already passed returns at
// once. Without a control file, one sleep covers the whole remainder; with one, sleeps last at
// most 5 ms so that a rewrite is noticed.
void Delays::Wait(Kind kind) {
    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        Refresh();
        const auto delay =
            std::chrono::milliseconds(millis_[static_cast<std::size_t>(kind)].load());
        const auto waited = std::chrono::steady_clock::now() - began;
        if (waited >= delay) {
            return;
        }
        const auto left = delay - waited;
        std::this_thread::sleep_for(control_.empty() ? left
                                                     : std::min<decltype(left)>(left, kLookAgain));
    }
}

void Delays::Refresh() {
    if (control_.empty()) {
        return;
    }
    // A new file takes the old one's place: a look at its identity tells whether
    // it has to be read, so a change counts for every request begun after it.
    struct stat st {};
    if (stat(control_.c_str(), &st) != 0) {
        return;
    }
    // The lock lets only one waiter compare and read the file at a time. seen_ is updated before
    // the open, so a file that fails to open or read is not tried again until its identity
    // changes.
    const std::lock_guard lock(reading_);
    const Seen seen{st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
    if (seen == seen_) {
        return;
    }
    seen_ = seen;
    const int fd = open(control_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // Only the first 256 bytes are used, from a single read.
    char text[256];
    const ssize_t got = read(fd, text, sizeof text);
    close(fd);
    if (got <= 0) {
        return;
    }
    // Parsing starts from the current values, so a file naming only some kinds leaves the others
    // as they are; a failed parse changes nothing.
    Millis now{};
    for (std::size_t k = 0; k < kKinds; ++k) {
        now[k] = millis_[k].load();
    }
    if (const auto read = Parse(std::string_view(text, static_cast<std::size_t>(got)), now)) {
        for (std::size_t k = 0; k < kKinds; ++k) {
            millis_[k] = (*read)[k];
        }
    }
}

}  // namespace slowfs
