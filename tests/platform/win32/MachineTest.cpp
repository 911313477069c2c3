// This machine as Wine gives it: names, the program file, the client's directory, the
// program's own version resource, the screen.
#include "win32/WindowsSystem.h"

#include "Win32Test.h"
#include "screen/Screen.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

TEST(WindowsMachine, NamesPlacesAndTheVersionResource) {
    WindowsMachine machine;
    EXPECT_FALSE(machine.UserName().empty());
    EXPECT_EQ(machine.UserName(), EnvironmentValue("USERNAME"));
    EXPECT_FALSE(machine.HostName().empty());
    EXPECT_EQ(machine.HostName(), EnvironmentValue("COMPUTERNAME"));
    EXPECT_TRUE(machine.ProgramFile().ends_with("\\win32_tests.exe")) << machine.ProgramFile();
    EXPECT_EQ(machine.ClientSystemDir(), EnvironmentValue("WINDIR") + "\\system32");
    {
        const test::ScopedVariable windir("windir", "D:\\Win");
        EXPECT_EQ(machine.ClientSystemDir(), "D:\\Win\\system32");
    }
    // The tests carry the program's version resource.
    const VersionTexts version = machine.ProgramVersion();
    EXPECT_EQ(version.fileVersion, TAVORIN_VERSION);
    EXPECT_EQ(version.description, "startet Programme aus Baumansicht");
    EXPECT_EQ(version.copyright, "Copyright (C) Quibex");
}

TEST(Screen, DepthAndWorkAreaOfTheDisplay) {
    // Wine reports 32 bits per pixel for the usual 24-plane display.
    EXPECT_EQ(ScreenColorDepth(), 32);
    const std::optional<DeviceRect> area = WorkArea();
    ASSERT_TRUE(area);
    EXPECT_GT(area->width, 0);
    EXPECT_GT(area->height, 0);
    EXPECT_LE(area->left + area->width, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(area->top + area->height, ::GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(LastUserTime(), 0u);
}

} // namespace
} // namespace tavorin
