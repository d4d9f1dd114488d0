// The window tests run inside the program's own application object, headless,
// on screens of their own: a large one, which windows open on, and the small and
// scaled ones the sizing tests place windows on. The screens sort by name, and
// the first is the primary one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "PairsiftApplication.h"

int main(int argc, char** argv) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || std::string_view(platform) == "offscreen") {
        const std::string screens = std::string("offscreen:configfile=") + PAIRSIFT_TEST_SCREENS;
        setenv("QT_QPA_PLATFORM", screens.c_str(), 1);
    }
    PairsiftApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
