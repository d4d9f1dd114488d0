/*
 * Asks whether a path is a folder on a detached thread and waits a bounded time for the answer.
 * The Answer is shared through a shared_ptr, so a thread that answers late still writes into live
 * memory after the caller has returned.
 */
#include "FolderProbe.h"

#include <QFileInfo>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "RunningWork.h"

namespace {

struct Answer {
    std::mutex mutex;
    std::condition_variable given;
    std::optional<bool> folder;  // guarded by mutex
};

}  // namespace

std::optional<bool> FolderProbe::IsFolder(const QString& path, std::chrono::milliseconds patience) {
    auto answer = std::make_shared<Answer>();
    try {
        std::thread([answer, path, running = RunningWork()] {
            const bool folder = QFileInfo(path).isDir();
            {
                const std::scoped_lock lock(answer->mutex);
                answer->folder = folder;
            }
            answer->given.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;  // no thread to ask on: no answer
    }
    std::unique_lock lock(answer->mutex);
    // The predicate covers a notify sent before the wait began and spurious wakeups; on timeout
    // folder is still empty, so nullopt is returned.
    answer->given.wait_for(lock, patience, [&] { return answer->folder.has_value(); });
    return answer->folder;
}
