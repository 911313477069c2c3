// Window tests run in one QApplication on the private Xvfb that xvfb-run.sh starts.
#include "Application.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tavorin::Application app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // A filter that no longer names any test must not pass as a clean run.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "window_tests: der Filter wählt keinen Test aus\n");
        return 1;
    }
    return result;
}
