#pragma once
// The main window in-process: a program directory of its own, the recording fakes, and the
// window built on them.
#include "Application.h"
#include "TFMain.h"
#include "support/FakeSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

namespace tavorin::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppTitle(QStringLiteral("Tavorin"));
        // The fade-in's pauses hand the events on, as the real clock's do.
        sys.clock.onProcess = [] { QCoreApplication::processEvents(); };
    }

    // The program directory, ending in "/".
    virtual std::string Program() const { return dir.path() + "/"; }
    // Writes `name` (a path relative to the program directory) and returns its full path.
    std::string Write(const std::string& name, const std::string& text) {
        return dir.Write(Program().substr(dir.path().size() + 1) + name, text);
    }
    std::unique_ptr<TFMain> Start(std::vector<std::string> args = {}) {
        return std::make_unique<TFMain>(sys.system, std::move(args), Program());
    }
    static void ShowActive(TFMain& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QCoreApplication::processEvents(); // what the activation started, the fade-in among it
    }

    TempDir dir;
    FakeSystem sys;
};

} // namespace tavorin::test
