// The window tests run inside the program's own application object, headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PairsiftApplication.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PairsiftApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
