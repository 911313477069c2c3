// Window tests run in one QApplication on the private Xvfb that xvfb-run.sh starts.
#include "Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tavorin::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
