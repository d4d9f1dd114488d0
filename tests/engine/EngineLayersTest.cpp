// The engine's folders and what each may include: the find half (listing, pairing,
// check) never reaches the deletion, and nothing in the engine reaches the check.
// Read from the sources, so a review need not spot a stray include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Besides core/, text/ and platform/, which every folder may use.
const std::map<std::string, std::set<std::string>> kMayAlsoUse = {
    {"core", {}},
    {"text", {}},
    {"platform", {}},
    {"compare", {}},
    {"trash", {}},
    {"report", {}},
    {"listing", {"trash"}},  // to recognise a Trash, never to move anything there
    {"pairing", {"compare"}},
    {"deletion", {"compare", "trash"}},
    {"results", {"deletion"}},
    {"check", {"listing", "pairing", "report", "trash"}},
};
const std::set<std::string> kEveryoneMayUse = {"core", "text", "platform"};

struct Finding {
    std::string file;
    std::string what;
};

// The line without a trailing // comment (no engine line has // inside a string
// that names errno or an include).
std::string CodeOf(const std::string& line) {
    const auto comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

std::vector<Finding> Review(const fs::path& engine) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"/]+)/[^"]*")re");
    static const std::regex qtInclude(R"re(^\s*#\s*include\s*<Q)re");
    static const std::regex errnoUse(R"re(\berrno\b)re");
    std::vector<Finding> findings;
    for (const auto& item : fs::recursive_directory_iterator(engine)) {
        const fs::path path = item.path();
        if (!item.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) {
            continue;
        }
        const fs::path relative = path.lexically_relative(engine);
        const std::string folder = relative.begin()->string();
        const std::string name = relative.string();
        const auto rules = kMayAlsoUse.find(folder);
        if (relative.begin() == std::prev(relative.end()) || rules == kMayAlsoUse.end()) {
            findings.push_back({name, "lies in no known folder"});
            continue;
        }
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            const std::string code = CodeOf(line);
            std::smatch match;
            if (std::regex_search(code, match, include)) {
                const std::string used = match[1];
                if (used != folder && !kEveryoneMayUse.contains(used) &&
                    !rules->second.contains(used)) {
                    findings.push_back({name, "includes " + used + "/"});
                }
            }
            if (std::regex_search(code, qtInclude)) {
                findings.push_back({name, "includes Qt"});
            }
            if (folder != "platform" && std::regex_search(code, errnoUse)) {
                findings.push_back({name, "reads errno outside platform/"});
            }
        }
    }
    return findings;
}

TEST(EngineLayers, EachFolderIncludesOnlyWhatItMayUse) {
    const fs::path engine = fs::path(PAIRSIFT_SOURCE_DIR) / "src" / "engine";
    ASSERT_TRUE(fs::is_directory(engine / "core")) << engine;
    for (const Finding& finding : Review(engine)) {
        ADD_FAILURE() << finding.file << ": " << finding.what;
    }
}

// The review itself: a tree with one fault of each kind is caught, a clean one not.
TEST(EngineLayers, ReviewFindsEachKindOfFault) {
    const fs::path root =
        fs::temp_directory_path() / ("pairsift-layers-" + std::to_string(getpid()));
    fs::remove_all(root);
    const auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    };
    write("pairing/Clean.cpp",
          "#include \"compare/ListedFilesEqual.h\"\n#include \"core/ListedFile.h\"\n"
          "// the errno of a read\n");
    EXPECT_TRUE(Review(root).empty());
    write("pairing/Bad.cpp", "#include \"deletion/DeletionRule.h\"\nint e = errno;\n");
    write("core/Ui.h", "#include <QString>\n");
    write("Loose.h", "\n");
    write("check/Bad.cpp", "#include \"check/FindDuplicates.h\"\n");
    write("listing/Bad.cpp", "#include \"check/FindDuplicates.h\"\n");
    std::multiset<std::string> found;
    for (const Finding& finding : Review(root)) {
        found.insert(finding.file + ": " + finding.what);
    }
    fs::remove_all(root);
    EXPECT_EQ(found, (std::multiset<std::string>{
                         "pairing/Bad.cpp: includes deletion/",
                         "pairing/Bad.cpp: reads errno outside platform/",
                         "core/Ui.h: includes Qt",
                         "Loose.h: lies in no known folder",
                         "listing/Bad.cpp: includes check/",
                     }));
}

}  // namespace
