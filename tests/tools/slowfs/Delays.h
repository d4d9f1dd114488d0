// How long slowfs keeps each kind of request waiting. Given on the command line,
// and, with a control file, changed while the share is mounted: a request is
// answered once it has waited as long as the delay for its kind says at that
// moment, so raising a delay holds the requests in flight longer and lowering it
// releases them.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace slowfs {

enum class Kind { Lookup, List, Open, Read };
inline constexpr std::size_t kKinds = 4;

using Millis = std::array<std::int64_t, kKinds>;

class Delays {
  public:
    // Reads the words of text: a number of milliseconds sets every kind, and
    // KIND=MS (lookup, list, open, read) one kind, later words over earlier ones;
    // words are separated by blanks or commas. Nothing when a word is neither.
    static std::optional<Millis> Parse(std::string_view text, const Millis& from);

    // control, when not empty, names a file outside the share that holds the
    // delays as above; it is read again while requests wait, and a missing,
    // empty or unreadable file leaves them as they were.
    Delays(const Millis& start, std::string control);

    // Returns once a request of this kind begun now has waited its delay.
    void Wait(Kind kind);

  private:
    void Refresh();

    // The control file as last read.
    struct Seen {
        std::uint64_t inode = 0;
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;
        std::int64_t size = -1;
        friend bool operator==(const Seen&, const Seen&) = default;
    };

    std::array<std::atomic<std::int64_t>, kKinds> millis_;
    std::string control_;
    std::mutex reading_;
    Seen seen_;
};

}  // namespace slowfs
