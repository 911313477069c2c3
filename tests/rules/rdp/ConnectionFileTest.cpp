#include "rdp/ConnectionFile.h"
#include "rdp/QuickConnect.h"
#include "support/TempDir.h"
#include "tools/Path.h"
#include "tools/Shell.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

const LogonNames kNames{"", "", "anna"};

std::vector<std::string> Lines(const std::string& options, ScreenChoice screen = {1, 1024, 768}) {
    return ConnectionFileLines(ParseSessionOptions(options, kNames), screen);
}

TEST(ConnectionFile, ExactBytesOfAConsoleSessionWithADomain) {
    const std::string text =
        ConnectionFileText(Lines("/h:srv01 /u:%username% /d:corp /f:2 /b:1 /p:1 /l:0 /c"));
    EXPECT_EQ(text, test::TempDir::Read(std::string(TAVORIN_SOURCE_DIR) +
                                        "/tests/rules/rdp/data/console-domain.rdp"));
}

TEST(ConnectionFile, LinesThatDependOnTheOptions) {
    // The plain session: the settings end with the drives, then the client's own line.
    const std::vector<std::string> plain = Lines("/h:srv01", {2, 1920, 1080});
    ASSERT_EQ(plain.size(), 25u);
    EXPECT_EQ(std::vector<std::string>(plain.begin(), plain.begin() + 7),
              (std::vector<std::string>{"screen mode id:i:2", "desktopwidth:i:1920",
                                        "desktopheight:i:1080", "session bpp:i:24",
                                        "full address:s:srv01", "username:s:", "domain:s:"}));
    EXPECT_EQ(plain[20], "authentication level:i:2");
    EXPECT_EQ(std::vector<std::string>(plain.end() - 4, plain.end()),
              (std::vector<std::string>{"disable wallpaper:i:1", "redirectprinters:i:0",
                                        "redirectdrives:i:0", "connection type:i:6"}));

    struct Case {
        std::string options;
        size_t line;
        std::string expected;
    };
    for (const Case& c : {
             Case{"/c", 24, "connect to console:i:1"},
             Case{"/c /rdp32", 24, "administrative session:i:1"},
             Case{"/rdp32", 24, "connection type:i:6"},
             Case{"/f:4", 3, "session bpp:i:32"},
             Case{"/f:0", 3, "session bpp:i:0"},
             Case{"/f:-1", 3, "session bpp:i:-8"},
             Case{"/f:$20000000", 3, "session bpp:i:0"}, // wraps at 32 bits
             Case{"/l:1", 23, "redirectdrives:i:1"},
         }) {
        const std::vector<std::string> lines = Lines(c.options);
        ASSERT_GT(lines.size(), c.line) << c.options;
        EXPECT_EQ(lines[c.line], c.expected) << c.options;
    }
}

TEST(ConnectionFile, AUserNameThatNamesItsDomainKeepsIt) {
    // The client splits "DOMAIN\user" and passes "user@domain" on whole with an empty domain;
    // only a bare name takes the domain field's value, through the client's own option line.
    struct Case {
        std::string user, domain;
        std::vector<std::string> tail; // the lines after "connection type"
    };
    for (const Case& c : {
             Case{"anna", "corp", {"/d:corp", "/from-stdin:force"}},
             Case{"anna", "", {"/from-stdin:force"}},
             Case{"CORP\\anna", "", {"/from-stdin:force"}},
             Case{"CORP\\anna", "andere", {"/from-stdin:force"}},
             Case{"anna@corp.example", "corp", {"/from-stdin:force"}},
         }) {
        SessionOptions o;
        o.userName = c.user;
        o.domain = c.domain;
        const std::vector<std::string> lines =
            ConnectionFileLines(o, {1, 1024, 768}, {"/from-stdin:force"});
        EXPECT_EQ(lines[5], "username:s:" + c.user);
        EXPECT_EQ(lines[6], "domain:s:" + c.domain);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 25, lines.end()), c.tail)
            << c.user << " " << c.domain;
    }
}

TEST(ConnectionFile, AValueNeverStartsALineOfItsOwn) {
    // Tree files and the host box give no line breaks, but the file format must not depend on
    // that: a domain line of its own would be read by the client as a command-line option.
    SessionOptions o;
    o.host = "srv01\r\n/drive:home,/home";
    o.domain = "corp\n/drive:x,/";
    const std::vector<std::string> lines = ConnectionFileLines(o, {});
    EXPECT_EQ(lines[4], "full address:s:srv01  /drive:home,/home");
    EXPECT_EQ(lines.back(), "/d:corp /drive:x,/");
    for (const std::string& line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
}

TEST(ConnectionFile, NoCharacterThatEndsALineOrTheTextReachesTheFile) {
    // What readers of text take for a line end (or the end of the text) in a user name or
    // domain from the logon dialog would smuggle an option line into the file.
    for (const std::string& brk :
         {std::string("\0", 1), std::string("\v"), std::string("\f"), std::string("\xC2\x85"),
          std::string("\xE2\x80\xA8"), std::string("\xE2\x80\xA9")}) {
        SessionOptions o;
        o.userName = "anna" + brk + "/cert:ignore";
        o.domain = "corp" + brk + "/drive:x,/";
        const std::vector<std::string> lines =
            ConnectionFileLines(o, {}, {"/from-stdin:force", "/cert:deny"});
        EXPECT_EQ(lines[5], "username:s:anna /cert:ignore");
        EXPECT_EQ(lines[6], "domain:s:corp /drive:x,/");
        const size_t n = lines.size();
        EXPECT_EQ(
            std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"/d:corp /drive:x,/", "/from-stdin:force", "/cert:deny"}));
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(lines[i].find(brk), std::string::npos) << i;
    }
    // Umlauts and other characters beginning with the same bytes stay as they are.
    SessionOptions o;
    o.userName = "J\xC3\xBCrgen \xE2\x80\x93 \xC2\xA0";
    EXPECT_EQ(ConnectionFileLines(o, {})[5], "username:s:" + o.userName);
}

TEST(ConnectionFile, ClientChoiceLastsForTheRun) {
    struct Start {
        bool standardClient;
        std::string program;
        std::string mstscPathAfter;
    };
    struct Case {
        std::string mstscPath;
        std::vector<Start> starts;
    };
    // The separator the system's paths take ("\" on Windows) is added where one is missing.
    const std::string opt = std::string("/opt/rdp") + kPathSeparator;
    const std::string bin = std::string("/usr/bin") + kPathSeparator;
    for (const Case& c : {
             Case{"/opt/rdp",
                  {{false, opt + kClientProgram, opt}, {false, opt + kClientProgram, opt}}},
             // Once the standard client was used, the run keeps the system directory.
             Case{"/opt/rdp/",
                  {{true, bin + kClientProgram, bin}, {false, bin + kClientProgram, bin}}},
             Case{"", {{false, bin + kClientProgram, bin}}},
         }) {
        std::string mstscPath = c.mstscPath;
        for (const Start& s : c.starts) {
            EXPECT_EQ(ChooseClient(mstscPath, s.standardClient, "/usr/bin"), s.program)
                << c.mstscPath;
            EXPECT_EQ(mstscPath, s.mstscPathAfter);
        }
    }
}

TEST(ConnectionFile, QuotedPathComesBackAsOneArgument) {
    for (const std::string path :
         {"/run/user/1000/!.rdp", "/tmp/mit blank/!.rdp", "", "/a\\\"b/c\\", "/t\tab/\"q\"\\\\"}) {
        EXPECT_EQ(SplitCommandLine(QuoteArgument(path)), std::vector<std::string>{path}) << path;
    }
    EXPECT_EQ(QuoteArgument("/run/user/1000/!.rdp"), "/run/user/1000/!.rdp");
}

TEST(QuickConnect, OptionStringFromTheBox) {
    EXPECT_EQ(QuickConnectOptions(" srv01 ", false, true), "/h:srv01 /a:-1 /rdp32");
    EXPECT_EQ(QuickConnectOptions("srv01", true, true), "/h:srv01 /a:-1 /c /rdp32");
    EXPECT_EQ(QuickConnectOptions("\tmy host\n", true, false), "/h:my host /a:-1 /c");
    EXPECT_EQ(QuickConnectOptions("", false, false), "/h: /a:-1");
}

TEST(QuickConnect, PingGetsTheHostAsOneArgumentNoShellReads) {
    const StartPlan plan = PingPlan("xterm", " my host; rm -rf ~ ");
    // The script refers to its argument and holds no part of the host.
    EXPECT_EQ(plan.args,
              (std::vector<std::string>{"-e", "sh", "-c", "ping -- \"$1\"; exec \"${SHELL:-sh}\"",
                                        "sh", " my host; rm -rf ~ "}));
}

} // namespace
} // namespace tavorin
