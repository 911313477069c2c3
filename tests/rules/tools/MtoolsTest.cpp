/*
 * Checks that Unscramble undoes itself and that Delay counts its ticks correctly, using a fake
 * clock in place of real time.
 */
#include "tools/Mtools.h"

#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

TEST(Unscramble, IsItsOwnInverseAndKeepsTheLength) {
    for (const std::string& plain :
         {std::string("/h:srv01 /u:%administrator% /c"), std::string("Grüße aus München €"),
          std::string(""), std::string("\x7f~`"), std::string("日本")}) {
        const std::string scrambled = Unscramble(plain);
        EXPECT_EQ(Unscramble(scrambled), plain);
        // Empty text has nothing to change, and these two Japanese characters have no Windows-1252
        // byte to scramble, so both get the round trip only.
        if (!plain.empty() && plain != "日本") {
            EXPECT_NE(scrambled, plain);
        }
    }
    EXPECT_EQ(Unscramble("/h:a"), std::string({'/' ^ 0x1C, 'h' ^ 0x1C, ':' ^ 0x1C, 'a' ^ 0x1C}));
    // Umlauts are scrambled as their Windows-1252 bytes: 0xFC ^ 0x1C = 0xE0 ("à").
    EXPECT_EQ(Unscramble("ü"), "à");
}

TEST(Delay, WaitsByTheUnsignedTickDifferenceAcrossTheWrap) {
    // The last start lies 16 ticks before the 32-bit wrap: after 30 ticks the clock shows 14, yet
    // the unsigned difference is still 30.
    for (std::uint32_t start : {0u, 1000u, 0xFFFFFFF0u}) {
        test::FakeClock clock;
        clock.now = start;
        Delay(clock, 30);
        EXPECT_EQ(static_cast<std::uint32_t>(clock.now - start), 30u) << start;
        EXPECT_EQ(clock.processed, 30);
    }
}

TEST(Delay, ZeroReturnsWithoutProcessing) {
    test::FakeClock clock;
    Delay(clock, 0);
    EXPECT_EQ(clock.processed, 0);
}

} // namespace
} // namespace tavorin
