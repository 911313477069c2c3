// TAppInfo's rules: the items, the component's events and timer, on a listed fake.
#include "instance/AppInfo.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <stdexcept>

namespace tavorin {
namespace {

// Drives TAppInfo and its items on a FakeWindowList that the tests fill by hand. Writing true to
// Active rebuilds the items from the fake at once: OnBeforeUpdateList may cancel, and
// OnAfterUpdateList follows a completed rebuild. While active, a timer repeats this, but only when
// a test serves the Qt event loop. Changes to the fake therefore stay unseen until the next
// rebuild.
TEST(WindowItem, ExePathComesBackTrimmed) {
    test::FakeWindowList list;
    list.files[7] = "\t/opt/prog/tavorin \r\n";
    TWindowItem item(list, {.wnd = 1, .visible = true, .processId = 7});
    EXPECT_EQ(item.ExePath(), "/opt/prog/tavorin");
}

// ---------------------------------------------------------------------------------------------
// The component's life: events, Active, the timer.

class Component : public ::testing::Test {
protected:
    void SetUp() override {
        list.windows.push_back({.wnd = 1, .visible = true});
        // `after` counts completed rebuilds, whether a write of Active or the timer caused them.
        info.OnAfterUpdateList = [this](TAppInfo& sender) {
            EXPECT_EQ(&sender, &info);
            ++after;
        };
    }
    // Serves the event loop until `done` holds or a generous time has passed.
    static bool ServeUntil(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Asked once more after the loop, so a condition met in the last round before the deadline
        // still counts.
        return done();
    }
    void AddWindow() {
        // The number follows from the list's size: with one window present the new one gets 2, so
        // numbers stay distinct.
        list.windows.push_back(
            {.wnd = static_cast<std::uint32_t>(list.windows.size() + 1), .visible = true});
    }

    // Declared before `info`, which keeps reading it, so it is built first and destroyed last.
    test::FakeWindowList list;
    TAppInfo info{list};
    int after = 0;
};

TEST_F(Component, StartsInactiveAndEmpty) {
    EXPECT_FALSE(info.Active());
    EXPECT_EQ(info.UpdateInterval(), 1000u);
    EXPECT_EQ(info.AppWindows().Count(), 0);
    EXPECT_TRUE(info.AppWindows().LastUpdate.isNull());
}

TEST_F(Component, EveryWriteOfTrueRebuildsAndFalseKeepsTheList) {
    info.SetActive(true);
    EXPECT_EQ(info.AppWindows().Count(), 1);
    AddWindow();
    // Active is already true here. The second window shows up only because this write rebuilds
    // again, taking the count from 1 to 2.
    info.SetActive(true);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(info.AppWindows().Count(), 2);
    EXPECT_FALSE(info.AppWindows().LastUpdate.isNull());

    info.SetActive(false);
    EXPECT_FALSE(info.Active());
    EXPECT_EQ(info.AppWindows().Count(), 2);
}

TEST_F(Component, ACancelLeavesListAndTimeAsTheyWere) {
    info.SetActive(true);
    const QDateTime last = info.AppWindows().LastUpdate;
    AddWindow();
    info.OnBeforeUpdateList = [](TAppInfo&, bool& Cancel) {
        // Cancel arrives as false, so a handler that leaves it alone lets the rebuild go on.
        EXPECT_FALSE(Cancel);
        Cancel = true;
    };
    info.SetActive(true);
    // The fake holds two windows by now; the count of 1 is the list from before the cancelled
    // rebuild.
    EXPECT_EQ(info.AppWindows().Count(), 1);
    EXPECT_EQ(info.AppWindows().LastUpdate, last);
    EXPECT_EQ(after, 1);
}

TEST_F(Component, TheTimerRebuildsUntilStopped) {
    info.SetUpdateInterval(5);
    info.SetActive(true);
    // The write of Active accounts for the first rebuild, so reaching three takes at least two
    // from the timer.
    EXPECT_TRUE(ServeUntil([&] { return after >= 3; }));
    info.SetActive(false);
    // Noted only after the stop, so rebuilds served while waiting are not mistaken for late ones.
    const int stoppedAt = after;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(after, stoppedAt);
}

TEST_F(Component, IntervalZeroGivesNoTimedRebuilds) {
    info.SetUpdateInterval(0);
    info.SetActive(true);
    // A zero-interval timer would fire at every turn of the loop.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The single rebuild is the one made by SetActive itself. The component stays active without a
    // running timer.
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(info.Active());
    EXPECT_EQ(info.UpdateInterval(), 0u);
}

TEST(ComponentErrors, AnErrorReachesTheWriterOfActive) {
    struct Failing : test::FakeWindowList {
        std::vector<WindowFacts> TopLevelWindows() override {
            throw std::runtime_error("Anzeige weg");
        }
    } failing;
    TAppInfo info(failing);
    int after = 0;
    info.OnAfterUpdateList = [&](TAppInfo&) { ++after; };
    // The error from the listing passes through SetActive to the caller, and OnAfterUpdateList is
    // not reached.
    EXPECT_THROW(info.SetActive(true), std::runtime_error);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(info.AppWindows().LastUpdate.isNull()); // the rebuild ended all the same

    test::FakeWindowList fine;
    TAppInfo second(fine);
    // Here the listing works and the handler throws; its error takes the same way out to the
    // writer.
    second.OnAfterUpdateList = [](TAppInfo&) { throw std::runtime_error("Ereignis"); };
    EXPECT_THROW(second.SetActive(true), std::runtime_error);
}

} // namespace
} // namespace tavorin
