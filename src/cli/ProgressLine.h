#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace pairsift::cli {

// One line on a terminal, rewritten in place ("\r", the text, clear to the end of
// the line) at most ten times a second, and cleared before anything else is
// written there. Off (stderr not a terminal, or --no-progress) it writes nothing.
class ProgressLine {
  public:
    using Clock = std::chrono::steady_clock;

    // sharesOut: stdout goes to the same terminal, so pairs must not land on the line.
    ProgressLine(std::FILE* err, bool on, bool sharesOut = false)
        : err_(err), on_(on), sharesOut_(sharesOut) {}
    // A failure that ends the run is written after the line is gone.
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool On() const { return on_; }
    // Whether Show would draw now: on, and a tenth of a second since the last draw.
    bool Due() const;
    // Draws text when due; the caller may skip making the text when not.
    void Show(const std::string& text);
    void Clear();
    // The start of text that fills at most columns - 1 terminal columns (wide
    // characters, such as Hangul, take two), whole characters only; all of it when
    // columns is 0 (unknown). A line that wrapped would leave its first row behind
    // at every redraw, since only the row under the cursor is cleared.
    static std::string Fit(const std::string& text, int columns);
    // Clears the line and lets the next Show draw at once: a new phase of the
    // work shows itself without waiting out the last phase's tenth of a second.
    void Restart() {
        Clear();
        last_ = {};
    }
    // Before a pair goes to stdout: clears the line when the two share a terminal.
    void BeforeOutput() {
        if (sharesOut_) {
            Clear();
        }
    }

  private:
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(100);

    std::FILE* err_;
    bool on_;
    bool sharesOut_;
    bool shown_ = false;
    Clock::time_point last_{};
};

}  // namespace pairsift::cli
