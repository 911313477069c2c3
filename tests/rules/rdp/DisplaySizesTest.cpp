/*
 * Checks how a row of the size box becomes a screen mode and size, and how the two window-fit
 * corrections are edited. The row numbers given to ChooseScreen are positions in the list that the
 * first test pins, so reordering the table shifts the meaning of the later cases too. The dialog
 * test runs EditFitCorrections against scripted answers and compares the stored numbers, the error
 * text and the dialogs shown.
 */
#include "rdp/DisplaySizes.h"
#include "support/Fakes.h"
#include "tools/Error.h"

#include <gtest/gtest.h>

namespace tavorin {

// GoogleTest finds this by argument-dependent lookup, which does not look into the unnamed
// namespace below, so it has to stand in tavorin itself.
void PrintTo(const ScreenChoice& c, std::ostream* os) {
    *os << "mode " << c.mode << ", " << c.width << " x " << c.height;
}

namespace {

TEST(DisplaySizes, BoxTextsInTableOrder) {
    std::vector<std::string> texts;
    for (int row = 0; row < kSizeRows; ++row)
        texts.push_back(SizeBoxText(row));
    EXPECT_EQ(texts, (std::vector<std::string>{"640 x 480", "800 x 600", "1024 x 700", "1024 x 768",
                                               "1152 x 864", "1280 x 720", "1280 x 1024",
                                               "1300 x 900", "Window Fit", "Vollbild"}));
}

// For the fixed sizes, mode 1 keeps the row's size and mode 2 takes the screen's. On 1366 x 768,
// row 2 leaves 768 - 700 = 68 pixels of height and row 5 leaves 48, so both stay windows; row 3
// leaves none.
TEST(DisplaySizes, ChoiceOnThreeScreens) {
    struct Case {
        int width, height, row;
        bool standardClient;
        ScreenChoice expected;
    };
    for (const Case& c : {
             // At least as wide as the screen: full screen.
             Case{1280, 1024, 4, false, {1, 1152, 864}},
             Case{1280, 1024, 5, false, {2, 1280, 1024}},
             Case{1280, 1024, 6, false, {2, 1280, 1024}},
             Case{1280, 1024, 7, false, {2, 1280, 1024}},
             Case{1280, 1024, 0, true, {1, 640, 480}},
             // Within 30 pixels of the height: full screen.
             Case{1366, 768, 2, false, {1, 1024, 700}},
             Case{1366, 768, 3, false, {2, 1366, 768}},
             Case{1366, 768, 4, false, {2, 1366, 768}},
             Case{1366, 768, 5, false, {1, 1280, 720}},
             Case{1920, 1080, 6, false, {1, 1280, 1024}},
             Case{1920, 1080, 7, true, {1, 1300, 900}},
             // Window Fit only with the standard client.
             Case{1920, 1080, 8, true, {1, 1900, 1000}},
             Case{1920, 1080, 8, false, {2, 1920, 1080}},
             Case{1920, 1080, 9, true, {2, 1920, 1080}},
             // No row selected, or one outside the table: full screen.
             Case{1920, 1080, -1, true, {2, 1920, 1080}},
             Case{1920, 1080, 10, false, {2, 1920, 1080}},
         }) {
        // The corrections 20 and 80 count only for row 8: 1920 - 20 = 1900 and 1080 - 80 = 1000.
        EXPECT_EQ(ChooseScreen(c.row, c.standardClient, c.width, c.height, 20, 80), c.expected)
            << c.width << "x" << c.height << " row " << c.row;
    }
}

// Corrections are subtracted, so a negative one enlarges the window: 1280 - 1300 = -20 and 1024 -
// (-20) = 1044.
TEST(DisplaySizes, WindowFitCorrectionsAreAppliedUnchecked) {
    EXPECT_EQ(ChooseScreen(8, true, 1280, 1024, 1300, -20), (ScreenChoice{1, -20, 1044}));
    // 32-bit arithmetic wraps instead of overflowing.
    EXPECT_EQ(ChooseScreen(8, true, 1280, 1024, INT32_MIN, 0),
              (ScreenChoice{1, INT32_MIN + 1280, 1024}));
}

// Cancelling one dialog keeps its number and does not skip the other. Input may be hexadecimal
// ("$10" is 16) or have a leading blank, but not a trailing one. A bad width ends the edit before
// the second dialog; a bad height leaves the new width stored.
TEST(DisplaySizes, CorrectionDialogs) {
    struct Case {
        std::deque<test::ScriptedDialogs::Answer> answers;
        std::int32_t width, height;
        size_t dialogs;
        std::string error;
    };
    for (const Case& c : {
             Case{{{false, ""}, {true, "40"}}, 20, 40, 2, ""},
             Case{{{true, "-5"}, {false, "7"}}, -5, 80, 2, ""},
             Case{{{true, "$10"}, {true, " 3"}}, 16, 3, 2, ""},
             Case{{{true, "abc"}}, 20, 80, 1, "'abc' ist kein gültiger Integerwert"},
             Case{{{true, "30"}, {true, "3 "}}, 30, 80, 2, "'3 ' ist kein gültiger Integerwert"},
         }) {
        test::ScriptedDialogs dialogs;
        dialogs.answers = c.answers;
        std::int32_t width = 20, height = 80;
        std::string error;
        try {
            EditFitCorrections(dialogs, width, height);
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(error, c.error);
        // Fatal on a mismatch, because the lines below index into the recorded dialogs.
        ASSERT_EQ(dialogs.shown.size(), c.dialogs);
        EXPECT_EQ(dialogs.shown[0],
                  (test::ScriptedDialogs::Shown{"input", "Horizontale Korrektur", "Pixel"}));
        // Each dialog opens with the current number as its text.
        EXPECT_EQ(dialogs.inputs[0], "20");
        if (c.dialogs == 2) {
            EXPECT_EQ(dialogs.shown[1],
                      (test::ScriptedDialogs::Shown{"input", "Vertikale Korrektur", "Pixel"}));
            EXPECT_EQ(dialogs.inputs[1], "80");
        }
    }
}

} // namespace
} // namespace tavorin
