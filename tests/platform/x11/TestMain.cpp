// The window list's tests run in one QCoreApplication (its timer needs an event loop) on the
// private Xvfb that xvfb-run.sh starts.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
