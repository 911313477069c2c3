/*
 * Tests the text scrambling, the tick-based delay and the user and host name lookups. The delay
 * gets its clock and its event processing as lambdas, so time advances by counter and no test
 * really waits.
 */
#include "tools/Mtools.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tavorin {
namespace {

TEST(Unscramble, IsItsOwnInverseAndKeepsTheLength) {
    for (const std::string& plain :
         {std::string("/h:srv01 /u:%administrator% /c"), std::string("Grüße aus München €"),
          std::string(""), std::string("\x7f~`"), std::string("日本")}) {
        const std::string scrambled = Unscramble(plain);
        EXPECT_EQ(Unscramble(scrambled), plain);
        // An empty text has nothing to change, and 日本 has no Windows-1252 bytes to scramble; both
        // must still survive the round trip.
        if (!plain.empty() && plain != "日本") {
            EXPECT_NE(scrambled, plain);
        }
    }
    EXPECT_EQ(Unscramble("/h:a"), std::string({'/' ^ 0x1C, 'h' ^ 0x1C, ':' ^ 0x1C, 'a' ^ 0x1C}));
    // Umlauts are scrambled as their Windows-1252 bytes: 0xFC ^ 0x1C = 0xE0 ("à").
    EXPECT_EQ(Unscramble("ü"), "à");
}

TEST(Delay, WaitsByTheUnsignedTickDifferenceAcrossTheWrap) {
    // From 0xFFFFFFF0 the counter passes zero after 16 steps and ends at 14; unsigned, 14 -
    // 0xFFFFFFF0 is still 30.
    for (std::uint32_t start : {0u, 1000u, 0xFFFFFFF0u}) {
        std::uint32_t now = start;
        int processed = 0;
        DelayWith(
            30, [&] { return now; },
            [&] {
                ++processed;
                now += 1;
            });
        EXPECT_EQ(static_cast<std::uint32_t>(now - start), 30u) << start;
        EXPECT_EQ(processed, 30);
    }
}

TEST(Delay, ZeroReturnsWithoutProcessing) {
    int processed = 0;
    DelayWith(
        0, [] { return 5u; }, [&] { ++processed; });
    EXPECT_EQ(processed, 0);
}

TEST(SystemNames, UserAndShortHostName) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string machine = GetMachineName();
    EXPECT_FALSE(machine.empty());
    EXPECT_EQ(machine.find('.'), std::string::npos);
    // rfind from position 0 is a prefix test: the short name must begin the full one.
    EXPECT_EQ(std::string(host).rfind(machine, 0), 0u);
    EXPECT_FALSE(GetLogonUserName().empty());
}

} // namespace
} // namespace tavorin
