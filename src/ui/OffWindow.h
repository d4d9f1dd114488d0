// Short disk work the window asks for (one file's deletion, the list written to a
// file), done on a thread of its own: a share that hangs holds that thread, never
// the window.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "RunningWork.h"
#include "WindowLink.h"

// Runs work on a new thread, counted as running work, and then done with its
// result on the window's thread (or its failure thrown there), unless the link was cut meanwhile.
// fileInHand makes the program's end wait for it briefly, as for a batch's file.
// On a failure, failed runs first, so the window is not left waiting for done.
template <typename Result>
void RunOffWindow(std::shared_ptr<WindowLink> link, std::function<Result()> work,
                  std::function<void(Result)> done, bool fileInHand, std::function<void()> failed) {
    std::thread([link = std::move(link), work = std::move(work), done = std::move(done), fileInHand,
                 failed = std::move(failed), running = RunningWork()]() mutable {
        std::optional<Result> result;
        std::exception_ptr failure;
        {
            std::optional<RunningWork::FileInHand> inHand;
            if (fileInHand) {
                inHand.emplace();
            }
            try {
                result.emplace(work());
            } catch (...) {
                // Shown by the window as any failure of its own.
                failure = std::current_exception();
            }
        }
        link->Post([done = std::move(done), failed = std::move(failed), result = std::move(result),
                    failure]() mutable {
            if (failure) {
                failed();
                std::rethrow_exception(failure);
            }
            done(std::move(*result));
        });
    }).detach();
}
