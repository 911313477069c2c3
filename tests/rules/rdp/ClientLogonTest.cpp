#include "rdp/ClientLogon.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

TEST(ClientLogon, HostAndPort) {
    struct Case {
        std::string host;
        std::optional<std::string> key; // nullopt: refused
    };
    for (const Case& c : {
             Case{"srv01", "srv01:3389"},
             Case{"SRV01.Corp:3390", "srv01.corp:3390"},
             Case{"127.0.0.1:65535", "127.0.0.1:65535"},
             Case{"[::1]:3391", "::1:3391"},
             Case{"[::1]", "::1:3389"},
             Case{"fe80::1", "fe80::1:3389"},
             Case{"srv01:", std::nullopt},
             Case{"srv01:0", std::nullopt},
             Case{"srv01:65536", std::nullopt},
             Case{"srv01:33a", std::nullopt},
             Case{"[::1", std::nullopt},
         }) {
        const std::optional<HostPort> hp = SplitHostPort(c.host);
        EXPECT_EQ(hp ? std::optional<std::string>(TrustKey(*hp)) : std::nullopt, c.key) << c.host;
    }
}

TEST(ClientLogon, TrustedFingerprintsAreKeptPerHostAndReplaced) {
    EXPECT_EQ(TrustedFingerprint(std::nullopt, "a:3389"), std::nullopt);
    std::string text = WithTrustedFingerprint(std::nullopt, "a:3389", "aa:01");
    text = WithTrustedFingerprint(text, "b:3389", "bb:02");
    text = WithTrustedFingerprint(text, "a:3389", "aa:03");
    EXPECT_EQ(TrustedFingerprint(text, "a:3389"), "aa:03");
    EXPECT_EQ(TrustedFingerprint(text, "b:3389"), "bb:02");
    EXPECT_EQ(TrustedFingerprint(text, "a:3390"), std::nullopt);
    EXPECT_EQ(text.find("aa:01"), std::string::npos);
    EXPECT_TRUE(text.starts_with("# ")) << text;
    // A comment that names a host trusts nothing.
    EXPECT_EQ(TrustedFingerprint("#c:3389 cc\n", "#c:3389"), std::nullopt);
}

TEST(ClientLogon, TheClientGetsThePinnedCertificateOrRefuses) {
    ServerCertificate c;
    c.sha256 = "7c:99:e6";
    EXPECT_EQ(CertificateOption(c), "/cert:fingerprint:sha256:7c:99:e6");
    EXPECT_EQ(CertificateOption(std::nullopt), "/cert:deny");
    EXPECT_EQ(ClientInput(Secret("/ä \"x\"")).View(), "/ä \"x\"\n");
    EXPECT_EQ(ClientInput(Secret("")).View(), "\n");
}

TEST(ClientLogon, PasswordsTheClientWouldCutAreRefused) {
    // xfreerdp 2.11 against its shadow server: 255 "a" and 255 "ä" log on, 256 of either fail
    // as a wrong password; its standard input holds at most 511 bytes a line.
    const auto times = [](int n, const std::string& s) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string tooLong =
        "Das Kennwort ist zu lang: Der RDP-Client nimmt höchstens 255 Zeichen an, mit Zeichen "
        "wie „€“ weniger.";
    const std::string lineBreak =
        "Das Kennwort darf keinen Zeilenumbruch und kein Nullzeichen enthalten.";
    struct Case {
        std::string password, problem;
    };
    for (const Case& c : {
             Case{"", ""},                             // the server decides
             Case{"/Geheim 42! \"x\" 'y' \\", ""},     // the line is taken as it is
             Case{times(255, "a"), ""},                // the most characters
             Case{times(255, "ä"), ""},                // 510 bytes
             Case{times(170, "€"), ""},                // 510 bytes
             Case{times(127, "\xF0\x9F\x98\x80"), ""}, // 254 UTF-16 units
             Case{times(256, "a"), tooLong},           // one too many
             Case{times(500, "a"), tooLong}, Case{times(256, "ä"), tooLong},
             Case{times(171, "€"), tooLong},                // 513 bytes, 171 characters
             Case{times(128, "\xF0\x9F\x98\x80"), tooLong}, // 256 UTF-16 units
             Case{"erste\nzweite", lineBreak},              // would end the line early
             Case{std::string("a\0b", 3), lineBreak},       // would end the text early
             Case{"mit\r", ""}, // the client reads up to the line feed only
         }) {
        EXPECT_EQ(PasswordProblem(Secret(c.password)), c.problem) << c.password.size();
    }
}

// Lines and exit statuses as xfreerdp 2.11 wrote them against FreeRDP's shadow server on
// loopback (a fresh account, NLA), and for the failures a shadow server cannot produce, the
// error names FreeRDP 2.11 sets for them.
TEST(ClientLogon, ClientEndsAreToldInGerman) {
    const std::string stamp = "[16:23:06:992] [20230:20247] [ERROR][com.freerdp.core] - ";
    struct Case {
        int status;
        std::string output;
        bool wrongLogon;
        std::string message;
    };
    const std::string intro = "Keine Sitzung mit 'srv01': ";
    for (const Case& c : {
             // wrong password, shadow server: it closes the connection after NLA
             Case{147,
                  "Password: [16:23:06:992] [20230:20247] [ERROR][com.freerdp.core.transport] - "
                  "BIO_read returned a system error 0: Success\n" +
                      stamp +
                      "transport_read_layer:freerdp_set_last_error_ex "
                      "ERRCONNECT_CONNECT_TRANSPORT_FAILED [0x0002000D]\n" +
                      stamp + "freerdp_post_connect failed\n",
                  true,
                  intro + "Der Server hat die Anmeldung abgelehnt: Benutzername oder Kennwort "
                          "falsch?"},
             // a port nobody listens on
             Case{147,
                  "Password: [16:23:11:781] [20396:20403] [ERROR][com.freerdp.core.transport] - "
                  "BIO_should_retry returned a system error 32: Broken pipe\n" +
                      stamp +
                      "transport_write:freerdp_set_last_error_ex "
                      "ERRCONNECT_CONNECT_TRANSPORT_FAILED [0x0002000D]\n" +
                      stamp + "freerdp_post_connect failed\n",
                  false, intro + "Der Server ist nicht erreichbar."},
             // a name that does not resolve
             Case{140,
                  "Password: " + stamp +
                      "freerdp_tcp_is_hostname_resolvable:freerdp_set_last_error_ex "
                      "ERRCONNECT_DNS_NAME_NOT_FOUND [0x00020005]\n",
                  false, intro + "Der Rechnername ist unbekannt."},
             // the certificate refused (/cert:deny)
             Case{143,
                  "[16:22:18:314] [18752:18757] [ERROR][com.freerdp.crypto] - certificate not "
                  "trusted, aborting.\n" +
                      stamp +
                      "transport_connect_tls:freerdp_set_last_error_ex "
                      "ERRCONNECT_TLS_CONNECT_FAILED [0x00020008]\n",
                  false, intro + "Das Zertifikat des Servers wurde abgelehnt."},
             // a Windows server's answers
             Case{134,
                  stamp + "rdp_client_connect:freerdp_set_last_error_ex "
                          "ERRCONNECT_LOGON_FAILURE [0x00020014]\n",
                  true, intro + "Benutzername oder Kennwort falsch."},
             Case{135,
                  stamp + "nla_recv_pdu:freerdp_set_last_error_ex "
                          "ERRCONNECT_ACCOUNT_LOCKED_OUT [0x00020021]\n",
                  false, intro + "Das Konto ist gesperrt oder deaktiviert."},
             Case{148,
                  stamp + "nla_recv_pdu:freerdp_set_last_error_ex "
                          "ERRCONNECT_PASSWORD_EXPIRED [0x0002000E]\n",
                  false, intro + "Das Kennwort ist abgelaufen und muss geändert werden."},
             // only the status
             Case{154, "", true, intro + "Benutzername oder Kennwort falsch."},
             // anything else: the client's own last error line
             Case{1,
                  "[16:20:28:878] [16326:16326] [ERROR][com.freerdp.client.x11] - failed to open "
                  "display: \n[16:20:28:879] [16326:16326] [ERROR][com.freerdp.client.x11] - "
                  "Please check that the $DISPLAY environment variable is properly set.\n",
                  false,
                  intro + "der RDP-Client meldet „Please check that the $DISPLAY environment "
                          "variable is properly set.“."},
             Case{9, "", false, intro + "der RDP-Client endete mit dem Status 9."},
         }) {
        const ClientEnd end = JudgeClientEnd(c.status, c.output, "srv01");
        EXPECT_EQ(end.wrongLogon, c.wrongLogon) << c.output;
        EXPECT_EQ(end.message, c.message);
    }
}

} // namespace
} // namespace tavorin
