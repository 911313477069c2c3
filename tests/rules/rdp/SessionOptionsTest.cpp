/*
 * Checks how an option string is cut into tokens, how the tokens fill a SessionOptions record, and
 * how placeholders in the user name are resolved. ParseSessionOptions is tested on whole strings,
 * while SplitOptionString, ResolveUserName and DerivedAdminName are also called directly, so a
 * failure can be traced to one step. Expected records start from the defaults and name only what
 * differs, which means an option that sets a field by accident fails as well.
 */
#include "rdp/SessionOptions.h"
#include "tools/Error.h"
#include "tools/Mtools.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {} // namespace

// Declared outside the unnamed namespace so that GoogleTest's argument-dependent lookup finds it.
// The letters are those that select the options in the string; R is the standard client, set by
// /rdp32.
void PrintTo(const SessionOptions& o, std::ostream* os) {
    *os << "{B" << o.keepWallpaper << " C" << o.console << " D'" << o.domain << "' F"
        << o.colorFactor << " H'" << o.host << "' L" << o.redirectDrives << " P"
        << o.redirectPrinters << " R" << o.standardClient << " U'" << o.userName << "'}";
}

namespace {

// With the first two names empty, placeholders fall back on the third.
const LogonNames kNobodySet{"", "", "x-user1"};

// Takes a plain function pointer, so the lambdas passed in must not capture anything.
SessionOptions With(void (*change)(SessionOptions&)) {
    SessionOptions o;
    change(o);
    return o;
}

TEST(SessionOptions, OptionStringsAndTheRecordTheyGive) {
    struct Case {
        std::string options;
        SessionOptions expected;
    };
    // 50 + 3 + 7 = 60 characters after the colon. The domain must end with the a's, and the b's
    // must set no other field.
    const std::string long60 = "/d:" + std::string(50, 'a') + "   " + std::string(7, 'b');
    for (const Case& c : {
             Case{"", {}},
             Case{" ", {}},
             Case{"/h:srv01", With([](SessionOptions& o) { o.host = "srv01"; })},
             Case{"-H:srv01", With([](SessionOptions& o) { o.host = "srv01"; })},
             Case{"/h:my host", With([](SessionOptions& o) { o.host = "my"; })},
             Case{"/h:srv01   /d:corp", With([](SessionOptions& o) {
                      // The run of three blanks gives no empty tokens: one stays on the first
                      // token, the others are trimmed from the rest.
                      o.host = "srv01";
                      o.domain = "corp";
                  })},
             Case{"/h:srv01 /a:-1 /c /rdp32", With([](SessionOptions& o) {
                      // /a changes no field of the record.
                      o.host = "srv01";
                      o.console = true;
                      o.standardClient = true;
                  })},
             Case{"/c:0 /b:1 /b:0 /p:yes /l:1", With([](SessionOptions& o) {
                      // /c counts by its presence, so even /c:0 sets console. /b, /p and /l need
                      // the value 1, and of two /b the later one decides.
                      o.console = true;
                      o.redirectDrives = true;
                  })},
             Case{"/B:1 /P:1 /f:2", With([](SessionOptions& o) {
                      // Option letters match in either case.
                      o.keepWallpaper = true;
                      o.redirectPrinters = true;
                      o.colorFactor = 2;
                  })},
             Case{"/f:4 /F:-1", With([](SessionOptions& o) { o.colorFactor = -1; })},
             Case{"/f:$10", With([](SessionOptions& o) { o.colorFactor = 16; })},
             Case{"/h", With([](SessionOptions& o) { o.host = "/h"; })},
             // The blank after the colon ends the token; "srv01" then selects R by its "r".
             Case{"/h: srv01 ", With([](SessionOptions& o) { o.standardClient = true; })},
             Case{"/h:a:b", With([](SessionOptions& o) { o.host = "a:b"; })},
             Case{"x /h:srv01", With([](SessionOptions& o) { o.host = "srv01"; })},
             // Only a blank separates; a tab stays inside its token.
             Case{"/h:a\t/c", With([](SessionOptions& o) { o.host = "a\t/c"; })},
             // 55 characters after the colon, then trimmed.
             Case{long60, With([](SessionOptions& o) { o.domain = std::string(50, 'a'); })},
             Case{"/h:" + std::string(54, 'x') + "ää",
                  With([](SessionOptions& o) { o.host = std::string(54, 'x') + "ä"; })},
             // Only ASCII letters are upper-cased: "ı" (dotless i) and "ĥ" are no letters.
             Case{"/ĥ:srv01 /ı", {}},
             // Ten slots: the eleventh token is not looked at.
             Case{"/h:1 /h:2 /h:3 /h:4 /h:5 /h:6 /h:7 /h:8 /h:9 /h:10 /h:11",
                  With([](SessionOptions& o) { o.host = "10"; })},
             Case{"/1 /2 /3 /4 /5 /6 /7 /8 /9 /0 /f:x", {}},
         }) {
        EXPECT_EQ(ParseSessionOptions(c.options, kNobodySet), c.expected) << c.options;
    }
}

// A placeholder must be the whole value, in lower case. Without a set administrator name, one is
// derived from the logon name by dropping its first two characters and adding "adm": "x-user1"
// gives "user1adm", and "ab" leaves just "adm". Characters are counted, not bytes, so "äöü-name"
// keeps its "ü".
TEST(SessionOptions, UserNamePlaceholders) {
    struct Case {
        std::string value;
        LogonNames names;
        std::string expected;
    };
    for (const Case& c : {
             Case{"%username%", {"", "", "x-user1"}, "x-user1"},
             Case{"%username%", {"user1", "", "x-user1"}, "user1"},
             Case{"%administrator%", {"", "", "x-user1"}, "user1adm"},
             Case{"%administrator%", {"", "", "ab"}, "adm"},
             Case{"%administrator%", {"", "", ""}, "adm"},
             Case{"%administrator%", {"", "admin1", "x-user1"}, "admin1"},
             // The second rule runs on the result of the first.
             Case{"%username%", {"%administrator%", "admin1", "x-user1"}, "admin1"},
             Case{"%username%", {"", "", "%administrator%"}, "dministrator%adm"},
             Case{"%USERNAME%", {"user1", "", "x-user1"}, "%USERNAME%"},
             Case{"x%username%", {"user1", "", "x-user1"}, "x%username%"},
             Case{"anna", {"user1", "admin1", "x-user1"}, "anna"},
             Case{"%username%", {"", "", "äöü-name"}, "äöü-name"},
             Case{"%administrator%", {"", "", "äöü-name"}, "ü-nameadm"},
         }) {
        EXPECT_EQ(ResolveUserName(c.value, c.names), c.expected)
            << c.value << " / " << c.names.userLogon << " / " << c.names.logonUserName;
        // The values hold no blank and stay below the length limit, so parsing must give the same
        // name as the direct call.
        EXPECT_EQ(ParseSessionOptions("/u:" + c.value, c.names).userName, c.expected);
    }
    // Dropping "ab" leaves 300 letters, which are cut to 255 before "adm" is added, 258 in all.
    EXPECT_EQ(DerivedAdminName("ab" + std::string(300, 'n')), std::string(255, 'n') + "adm");
}

TEST(SessionOptions, SplittingKeepsTheSeparatorAndTrimsTheRest) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitOptionString(""), V{""});
    // A leading blank becomes a token of its own, which uses up one of the ten slots.
    EXPECT_EQ(SplitOptionString(" /h:a"), V({" ", "/h:a"}));
    // After the first token the rest is trimmed at both ends, tab included, so "/c" comes out
    // bare.
    EXPECT_EQ(SplitOptionString("/h:a \t /c  "), V({"/h:a ", "/c"}));
    EXPECT_EQ(SplitOptionString(std::string(10000, 'x')).size(), 1u);
    EXPECT_EQ(SplitOptionString(std::string(10000, ' ')), V{" "});
    const V many = SplitOptionString("a b c d e f g h i j k l");
    EXPECT_EQ(many.size(), kMaxSessionTokens);
    // The tenth token still carries its blank, since "k" followed it; "k" and "l" are dropped.
    EXPECT_EQ(many.back(), "j ");
}

// The message quotes the value without the blank that ends its token. "2\tx" arrives whole because
// a tab does not separate, and an empty value is an error, not zero.
TEST(SessionOptions, BadColourFactorRaisesTheConversionError) {
    for (const std::string value : {"x", "99999999999", "", "2\tx", "0x", "1.5"}) {
        try {
            ParseSessionOptions("/h:srv01 /f:" + value + " /c", kNobodySet);
            // Without this, a value that parses without an error would let the test pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << value;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), "'" + value + "' ist kein gültiger Integerwert");
        }
    }
}

} // namespace
} // namespace tavorin
