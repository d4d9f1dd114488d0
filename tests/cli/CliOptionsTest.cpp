#include "CliOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pairsift::cli {
namespace {

// What a parse gave, as one line, so that a table row states all of it.
std::string Parsed(const std::vector<std::string>& args) {
    std::string error;
    const auto options = ParseCliOptions(args, error);
    if (!options) {
        return "error: " + error;
    }
    const SearchRequest& r = options->request;
    std::string out;
    out += options->showHelp ? "help " : "";
    out += options->showVersion ? "version " : "";
    out += options->deleteCopies ? "delete " : "";
    out += options->trash ? "trash " : "";
    out += r.verifyContents ? "verify " : "";
    out += r.followLinks ? "follow " : "";
    out += options->ioThreads != kDefaultIoThreads ? "io" + std::to_string(options->ioThreads) + " "
                                                   : "";
    out += std::string(r.image ? "I" : "i") + (r.video ? "V" : "v") + (r.audio ? "A" : "a") +
           (r.archive ? "Z" : "z") + (r.sameExtensionOnly ? "M" : "m");
    out +=
        " ext[" + r.userExtensions + "] base[" + r.baseFolder + "] target[" + r.targetFolder + "]";
    return out;
}

TEST(CliOptions, ParseTable) {
    const struct {
        std::vector<std::string> args;
        std::string parsed;
    } cases[] = {
        {{"b"}, "IVaZM ext[exe msi ] base[b] target[]"},
        {{"b", "t"}, "IVaZM ext[exe msi ] base[b] target[t]"},
        {{"--ext=jpg png", "b"}, "IVaZM ext[jpg png] base[b] target[]"},
        {{"--ext=", "b"}, "IVaZM ext[] base[b] target[]"},
        {{"--ext", "--audio", "b"}, "IVaZM ext[--audio] base[b] target[]"},
        {{"--no-image", "--image", "--no-image", "b"}, "iVaZM ext[exe msi ] base[b] target[]"},
        {{"--audio", "--no-video", "--no-zip", "--no-match-ext", "b"},
         "IvAzm ext[exe msi ] base[b] target[]"},
        {{"--delete", "--verify", "--follow-links", "b"},
         "delete verify follow IVaZM ext[exe msi ] base[b] target[]"},
        {{"--trash", "--delete", "b"}, "delete trash IVaZM ext[exe msi ] base[b] target[]"},
        {{"--trash", "b"}, "error: --trash goes with --delete: it says where deleted copies go"},
        {{"--", "-dash", "--help"}, "IVaZM ext[exe msi ] base[-dash] target[--help]"},
        {{"-", "b"}, "IVaZM ext[exe msi ] base[-] target[b]"},
        {{"-h"}, "help IVaZM ext[exe msi ] base[] target[]"},
        {{"b", "--help", "--bogus"}, "error: unknown option: --bogus"},
        {{"--version", "x", "y", "z"}, "version IVaZM ext[exe msi ] base[] target[]"},
        {{"--bogus", "b"}, "error: unknown option: --bogus"},
        {{"-x", "b"}, "error: unknown option: -x"},
        {{"--ext"}, "error: --ext needs a value"},
        {{"--io-threads", "1", "b"}, "io1 IVaZM ext[exe msi ] base[b] target[]"},
        {{"--io-threads=256", "b"}, "io256 IVaZM ext[exe msi ] base[b] target[]"},
        {{"--io-threads=0", "b"}, "error: --io-threads takes a whole number from 1 to 256: 0"},
        {{"--io-threads", "x", "b"}, "error: --io-threads takes a whole number from 1 to 256: x"},
        {{"--io-threads=1000", "b"},
         "error: --io-threads takes a whole number from 1 to 256: 1000"},
        {{"--io-threads"}, "error: --io-threads needs a value"},
        {{}, "error: BASE is missing"},
        {{"a", "b", "c"}, "error: too many folders"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += "[" + a + "]";
        }
        EXPECT_EQ(Parsed(c.args), c.parsed) << shown;
    }
}

TEST(CliOptions, UsageListsTheEnginesCategories) {
    const std::string usage = UsageText();
    for (const char* words :
         {"(jpg bmp png jpeg gif tif tiff wmf ai)", "(avi wmv mp4 mkv mpg mpeg asf flk rm)",
          "(mp3 wma ogg wav flac ape)", "(zip rar alz cab tar z)"}) {
        EXPECT_NE(usage.find(words), std::string::npos) << words;
    }
}

}  // namespace
}  // namespace pairsift::cli
