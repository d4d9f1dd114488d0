#pragma once

#include <chrono>

// A work thread of the window, counted for as long as it runs, so that the
// program's end knows whether any still does: it must not wait for one that hangs
// in the system, nor let static destructors run under it. Made on the thread that
// starts the work, before it starts, and moved into it.
class RunningWork {
  public:
    RunningWork();
    RunningWork(RunningWork&& other) noexcept;
    RunningWork& operator=(RunningWork&&) = delete;
    RunningWork(const RunningWork&) = delete;
    RunningWork& operator=(const RunningWork&) = delete;
    ~RunningWork();

    // Whether any work thread still runs.
    static bool Any();

    // Held while one file's deletion steps are in hand: the program's end waits
    // for them, up to a limit, so that the file is finished or put back.
    class FileInHand {
      public:
        FileInHand();
        FileInHand(const FileInHand&) = delete;
        FileInHand& operator=(const FileInHand&) = delete;
        ~FileInHand();
    };
    // Waits until no file is in hand or the limit has passed; true when none is.
    static bool AwaitFilesInHand(std::chrono::milliseconds limit);

  private:
    bool owned_ = true;
};
