// Runs a piece of a test as an ordinary user, so that permissions are enforced:
// as root, in a child that gives up its rights (to nobody, 65534) and hands back
// its findings as text; as any other user, directly.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace pairsift::test {

// The text f returned, or nullopt when the rights could not be given up or the
// child failed; the folders f reads must be open to everyone.
inline std::optional<std::string> AsUser(const std::function<std::string()>& f) {
    if (geteuid() != 0) {
        return f();
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        close(fds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(1);
        }
        const std::string text = f();
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t wrote = write(fds[1], text.data() + done, text.size() - done);
            if (wrote <= 0) {
                _exit(1);
            }
            done += static_cast<std::size_t>(wrote);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

}  // namespace pairsift::test
