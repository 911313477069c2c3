/*
 * Folds a caption and a typed text with the same FoldForFind and checks whether CaptionFound finds
 * the second inside the first.
 */
#include "tree/FindText.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

// The typed text may begin anywhere in the caption, and an empty one is found. Folding drops
// accents and case, turns "ß" into "ss" and the "ﬁ" ligature into two letters, so both sides must
// be folded before they are compared. "ü" becomes "u", which is why "buero" fails.
TEST(FindText, WhatATypedTextFinds) {
    struct Case {
        const char* caption;
        const char* typed;
        bool found;
    };
    const Case cases[] = {
        {"Büro", "buro", true},
        {"Büro", "BÜRO", true},
        {"Büro", "bü", true},
        {"buro", "Bü", true}, // either side may carry the umlaut
        {"Öffnungszeiten", "offnung", true},
        {"Änderungsanträge", "antrage", true},
        {"Straße", "strasse", true},
        {"STRASSE", "straße", true},
        {"Café Paris", "cafe p", true},
        {"Lohnabrechnung 2024", "abrechnung 20", true},
        {"Lohnabrechnung", "", true},
        {"Lohnabrechnung", "lohn abrechnung", false}, // a blank is a letter too
        {"Büro", "buero", false},                     // "ue" is not an umlaut
        {"Telefonliste", "liste2", false},
        {"", "a", false},
        {"Plan – Entwurf", "plan – ENTWURF", true},
        {"Ärztliche Bescheinigung ﬁnden", "arztliche bescheinigung finden", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionFound(FoldForFind(QString::fromUtf8(c.caption)),
                               FoldForFind(QString::fromUtf8(c.typed))),
                  c.found)
            << c.caption << " / " << c.typed;
}

} // namespace
} // namespace tavorin
