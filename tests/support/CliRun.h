// Runs pairsift-cli (PAIRSIFT_CLI_PATH) for the end-to-end tests and reads back
// what it wrote.
#pragma once

#include <string>
#include <vector>

#include "CliProcess.h"
#include "TempDir.h"

namespace pairsift::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Empty paths: files in the scratch folder that are read back.
inline CliResult RunCli(const TempDir& scratch, const std::vector<std::string>& args,
                        const std::string& stdoutPath = "", const CliLaunch& launch = {}) {
    const std::string out = stdoutPath.empty() ? scratch / "stdout" : stdoutPath;
    const std::string err = launch.stderrPath.empty() ? scratch / "stderr" : launch.stderrPath;
    CliProcess process(args, out, err, launch);
    CliResult result;
    result.status = process.Wait();
    if (stdoutPath.empty()) {
        result.out = Slurp(out);
    }
    if (launch.stderrPath.empty()) {
        result.err = Slurp(err);
    }
    return result;
}

}  // namespace pairsift::test
