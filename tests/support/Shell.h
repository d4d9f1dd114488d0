// Runs a shell command for a test and reads back what it wrote on stdout.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace pairsift::test {

struct ShellResult {
    int status = -1;
    std::string out;
};

// Quoted for sh, any byte but NUL kept.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline ShellResult RunShell(const std::string& command) {
    ShellResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.out.append(buffer, got);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Whether sh finds the program.
inline bool HasProgram(const std::string& name) {
    return RunShell("command -v " + ShellQuoted(name) + " >/dev/null 2>&1").status == 0;
}

}  // namespace pairsift::test
