/*
 * Passes German error texts to WithFullStop and compares the result with the text the user should
 * see.
 */
#include "tools/Error.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

// The last character decides: "/" (0x2F) lies just above "." (0x2E) and gains a stop, while ")"
// (0x29) and "'" (0x27) lie below and do not.
TEST(StandardErrorText, FullStopOnlyAfterCharactersAboveTheFullStop) {
    struct Case {
        const char* text;
        const char* shown;
    };
    for (const Case& c : {Case{"Fehler beim Holen der Daten für 'nofade'",
                               "Fehler beim Holen der Daten für 'nofade'"},
                          Case{"Dateizugriff verweigert", "Dateizugriff verweigert."},
                          Case{"E/A-Fehler 5", "E/A-Fehler 5."}, Case{"Ende.", "Ende."},
                          Case{"Frage?", "Frage?."}, Case{"Liste (alt)", "Liste (alt)"},
                          Case{"Größe", "Größe."}, Case{"Ecke/", "Ecke/."}, Case{"", ""}}) {
        EXPECT_EQ(WithFullStop(c.text), c.shown);
    }
}

} // namespace
} // namespace tavorin
