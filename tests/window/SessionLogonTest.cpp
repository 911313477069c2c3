// A session entry as the person meets it: the certificate and the logon asked in the
// launcher's own dialogs (scripted here), the password handed to the client, the window gone
// at once while the program waits for the session, and a client's failure explained.
#include "rdp/ClientLogon.h"
#include "support/ScopedEnv.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace tavorin {
namespace {

using Shown = test::ScriptedDialogs::Shown;
using End = test::FakeClientLauncher::End;

// The shadow server's answer to a wrong password, as xfreerdp 2.11 reports it.
const End kWrongPassword{147, "[16:23:07:452] [20230:20247] [ERROR][com.freerdp.core] - "
                              "transport_read_layer:freerdp_set_last_error_ex "
                              "ERRCONNECT_CONNECT_TRANSPORT_FAILED [0x0002000D]\n"};

class SessionLogon : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Write("daten/tavorin.ini", "[Config]\nTitle=Büro\nfade=0\nTSsize=3\n"
                                   "[A]\nRoot=Server\nexpand=1\n0b=srv01\n0d=?TSC\n"
                                   "0p=/h:srv01 /u:anna /d:corp\n");
        // The certificate is known unless a test says otherwise.
        sys.trust.text = WithTrustedFingerprint(std::nullopt, "srv01:3389", "aa:bb:cc");
    }
    // Clicks the entry inside the event loop; true when the program ended (the window closed
    // and the session settled), false when the launcher stayed open.
    bool Click() {
        w = Start();
        ShowActive(*w);
        w->Tree->setCurrentItem(w->Tree->topLevelItem(0)->child(0));
        QTimer::singleShot(0, w.get(), [&] {
            Guarded(dialogs, [&] { w->TreeClick(); }); // as the click's handler runs
            if (w->isVisible())
                QCoreApplication::exit(7);
        });
        return QCoreApplication::exec() == 0;
    }
    std::vector<std::string> Inputs() const {
        std::vector<std::string> inputs;
        for (const auto& run : sys.clients.runs)
            inputs.push_back(run.input);
        return inputs;
    }
    std::string ConnectionFile() const {
        return test::TempDir::Read(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/!.rdp");
    }
    std::vector<std::pair<LogonKey, std::string>> Kept(std::string password) const {
        return {{LogonKey{"srv01", "corp", "anna"}, std::move(password)}};
    }

    test::ScriptedDialogs& dialogs = sys.dialogs;
    std::unique_ptr<TFMain> w;
};

TEST_F(SessionLogon, TheLogonDialogAndTheKeyring) {
    using Answer = test::ScriptedDialogs::Answer;
    struct Case {
        const char* name;
        std::vector<std::pair<LogonKey, std::string>> keptBefore;
        std::deque<std::optional<End>> ends; // one per client start
        std::deque<Answer> answers;
        bool ends_program;
        std::vector<std::string> inputs; // what each client read on its standard input
        std::vector<std::pair<LogonKey, std::string>> keptAfter;
        std::vector<std::string> asked; // the dialogs' kinds
        std::string askedAgainBecause = "Keine Sitzung mit 'srv01': Der Server hat die "
                                        "Anmeldung abgelehnt: Benutzername oder Kennwort falsch?";
    };
    const Answer ja{.ok = true};
    for (Case& c : std::vector<Case>{
             {"cancel", {}, {}, {{.ok = false}}, false, {}, {}, {"logon"}},
             {"OK",
              {},
              {},
              {{.password = "Geheim 1 \"ä\""}},
              true,
              {"Geheim 1 \"ä\"\n"},
              {},
              {"logon"}},
             {"remember",
              {},
              {},
              {{.password = "/Geheim", .remember = true}},
              true,
              {"/Geheim\n"},
              Kept("/Geheim"),
              {"logon"}},
             {"stored password used", Kept("Alt"), {}, {}, true, {"Alt\n"}, Kept("Alt"), {}},
             {"stored password rejected, asked again and replaced",
              Kept("Alt"),
              {kWrongPassword, std::nullopt},
              {ja, {.password = "Neu", .remember = true}},
              true,
              {"Alt\n", "Neu\n"},
              Kept("Neu"),
              {"confirm", "logon"}},
             {"a wrong password, then cancel: the program ends, nothing kept",
              {},
              {kWrongPassword},
              {{.password = "falsch", .remember = true}, ja, {.ok = false}},
              true,
              {"falsch\n"},
              {},
              {"logon", "confirm", "logon"}},
             {"a password the client would cut is asked again, neither kept nor handed over",
              {},
              {},
              {{.password = std::string(256, 'a'), .remember = true}, {.password = "kurz"}},
              true,
              {"kurz\n"},
              {},
              {"logon", "logon"},
              "Das Kennwort ist zu lang: Der RDP-Client nimmt höchstens 255 Zeichen an, mit "
              "Zeichen wie „€“ weniger."},
         }) {
        SCOPED_TRACE(c.name);
        sys.keyring.kept = c.keptBefore;
        sys.clients.runs.clear();
        sys.clients.ends = c.ends;
        dialogs.shown.clear();
        dialogs.logons.clear();
        dialogs.answers = c.answers;
        EXPECT_EQ(Click(), c.ends_program);
        EXPECT_EQ(w->isVisible(), !c.ends_program);
        EXPECT_EQ(Inputs(), c.inputs);
        EXPECT_EQ(sys.keyring.kept, c.keptAfter);
        std::vector<std::string> asked;
        for (const Shown& s : dialogs.shown) {
            asked.push_back(s.kind);
            if (s.kind != "confirm") {
                EXPECT_EQ(s.caption, "Büro");
            }
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(dialogs.answers.empty());
        if (!dialogs.logons.empty()) {
            // Prefilled from the entry; asked again with the reason.
            EXPECT_EQ(dialogs.logons[0],
                      (test::ScriptedDialogs::Logon{
                          "srv01", "anna", "corp", true,
                          c.keptBefore.empty() ? "" : dialogs.logons[0].problem}));
            if (dialogs.logons.size() > 1) {
                EXPECT_EQ(dialogs.logons[1].problem, c.askedAgainBecause);
            }
        }
        if (!c.inputs.empty()) {
            const std::string file = ConnectionFile();
            EXPECT_TRUE(file.ends_with("/d:corp\r\n/from-stdin:force\r\n"
                                       "/cert:fingerprint:sha256:aa:bb:cc\r\n"))
                << file;
            EXPECT_EQ(file.find(c.inputs.back().substr(0, c.inputs.back().size() - 1)),
                      std::string::npos);
        }
    }
}

TEST_F(SessionLogon, WithoutASecretServiceTheTickIsOff) {
    sys.keyring.available = false;
    dialogs.answers = {{.password = "x", .remember = true}};
    EXPECT_TRUE(Click());
    ASSERT_EQ(dialogs.logons.size(), 1u);
    EXPECT_FALSE(dialogs.logons[0].rememberAvailable);
    EXPECT_TRUE(sys.keyring.kept.empty());
}

TEST_F(SessionLogon, TheServerCertificate) {
    struct Case {
        const char* name;
        std::optional<std::string> trusted; // fingerprint trusted before
        std::optional<test::ScriptedDialogs::Answer> certificateAnswer;
        std::string shown; // the certificate dialog's text ("" none)
        bool started;
        std::optional<std::string> trustedAfter;
    };
    using Trust = CertificateTrust;
    for (const Case& c : {
             Case{"first connection, trusted always", std::nullopt,
                  test::ScriptedDialogs::Answer{.trust = Trust::Always}, "srv01", true, "aa:bb:cc"},
             Case{"first connection, this time only", std::nullopt,
                  test::ScriptedDialogs::Answer{.trust = Trust::ThisTime}, "srv01", true,
                  std::nullopt},
             Case{"known certificate: not asked", "aa:bb:cc", std::nullopt, "", true, "aa:bb:cc"},
             Case{"changed certificate: a warning, cancelled", "99:99:99",
                  test::ScriptedDialogs::Answer{.ok = false}, "srv01 geändert", false, "99:99:99"},
             Case{"changed certificate, trusted always", "99:99:99",
                  test::ScriptedDialogs::Answer{.trust = Trust::Always}, "srv01 geändert", true,
                  "aa:bb:cc"},
         }) {
        SCOPED_TRACE(c.name);
        sys.trust.text.reset();
        if (c.trusted)
            sys.trust.text = WithTrustedFingerprint(std::nullopt, "srv01:3389", *c.trusted);
        sys.clients.runs.clear();
        dialogs.shown.clear();
        dialogs.answers.clear();
        if (c.certificateAnswer)
            dialogs.answers.push_back(*c.certificateAnswer);
        if (c.started)
            dialogs.answers.push_back({.password = "x"});
        EXPECT_EQ(Click(), c.started);
        EXPECT_EQ(sys.clients.runs.size(), c.started ? 1u : 0u);
        if (c.shown.empty()) {
            EXPECT_EQ(dialogs.shown.front().kind, "logon");
        } else {
            EXPECT_EQ(dialogs.shown.front(), (Shown{"certificate", "Büro", c.shown}));
            EXPECT_EQ(dialogs.certificates.back(), *sys.certificates.certificate);
        }
        EXPECT_EQ(TrustedFingerprint(sys.trust.text, "srv01:3389"), c.trustedAfter);
    }
    EXPECT_EQ(sys.certificates.asked.back(), "srv01:3389");
}

TEST_F(SessionLogon, FailuresAreToldAndTheProgramEnds) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<End> end;
        Shown told;
        bool ends_program;
    };
    for (const Case& c : std::vector<Case>{
             {"the server not reached: asked nothing, the launcher stays",
              [&] { sys.certificates.failure = "Der Rechner 'srv01' ist unbekannt"; },
              std::nullopt,
              {"error", "Büro", "Der Rechner 'srv01' ist unbekannt."},
              false},
             {"the client not installed",
              [&] { sys.clients.failure = "Der RDP-Client '/x/xfreerdp' ist nicht installiert"; },
              std::nullopt,
              {"error", "Büro",
               "Eintrag 'srv01': Der RDP-Client '/x/xfreerdp' ist nicht installiert."},
              false},
             {"the client ends before a session",
              [] {},
              End{140, "[ERROR][com.freerdp.core] - freerdp_tcp_is_hostname_resolvable:"
                       "freerdp_set_last_error_ex ERRCONNECT_DNS_NAME_NOT_FOUND [0x00020005]\n"},
              {"error", "Büro", "Keine Sitzung mit 'srv01': Der Rechnername ist unbekannt."},
              true},
         }) {
        SCOPED_TRACE(c.name);
        sys.certificates.failure.clear();
        sys.clients.failure.clear();
        c.arrange();
        sys.clients.ends = {c.end};
        dialogs.shown.clear();
        dialogs.answers.clear();
        if (sys.certificates.failure.empty())
            dialogs.answers.push_back({.password = "x"});
        EXPECT_EQ(Click(), c.ends_program);
        EXPECT_EQ(dialogs.shown.back(), c.told);
        EXPECT_TRUE(dialogs.answers.empty());
    }
}

TEST_F(SessionLogon, TheWaitingProgramCountsAsNoInstance) {
    sys.clients.showIn = nullptr; // the session's window does not come
    dialogs.answers = {{.password = "x"}};
    w = Start();
    ShowActive(*w);
    w->Tree->setCurrentItem(w->Tree->topLevelItem(0)->child(0));
    w->TreeClick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->SessionPending());
    EXPECT_TRUE(sys.windows.withdrawn);
    // The settings were written as at every close.
    EXPECT_GT(sys.store.updates, 0);
    // Once the bounded wait is over the program ends, leaving the client be.
    sys.clock.now += RdpSession::kWaitMs + 1;
    QTimer::singleShot(0, w.get(), [] {});
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(w->SessionPending());
}

// The certificate is fetched in an event loop: the window is drawn and says that it connects,
// takes no command meanwhile, and Esc or its close gives up at once.
TEST_F(SessionLogon, WhileTheCertificateIsFetched) {
    struct Case {
        const char* name;
        std::function<void()> giveUp;
        bool ends_program;
    };
    for (const Case& c : std::vector<Case>{
             {"Esc: the launcher stays",
              [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, false},
             {"the window's close: it closes once the fetch has given up", [&] { w->close(); },
              true},
         }) {
        SCOPED_TRACE(c.name);
        sys.certificates.asked.clear();
        sys.certificates.cancels = 0;
        dialogs.shown.clear();
        w = Start();
        ShowActive(*w);
        w->rdphost->setEditText(QStringLiteral("srv01:3390"));
        QString hostBox;
        std::optional<Qt::CursorShape> cursor;
        sys.certificates.waiting = [&] {
            QEventLoop server;
            sys.certificates.onCancel = [&] { server.exit(); };
            QTimer::singleShot(30000, &server, [&] { server.exit(); }); // a fault: no cancel came
            QTimer::singleShot(0, w.get(), [&] {
                hostBox = w->rdphost->currentText();
                if (const QCursor* busy = QGuiApplication::overrideCursor())
                    cursor = busy->shape();
                // What would start another session is held back.
                QTest::keyClick(w->rdphost, Qt::Key_Return);
                w->Tree->setCurrentItem(w->Tree->topLevelItem(0)->child(0));
                QTest::keyClick(w->Tree, Qt::Key_Return);
                c.giveUp();
            });
            server.exec();
        };
        QTimer::singleShot(0, w.get(), [&] {
            Guarded(dialogs, [&] { w->gordpClick(); }); // as the key's handler runs
            if (!c.ends_program)
                QCoreApplication::exit(7);
        });
        EXPECT_EQ(QCoreApplication::exec(), c.ends_program ? 0 : 7);
        EXPECT_EQ(hostBox, QStringLiteral("Verbinde mit srv01:3390 …"));
        EXPECT_EQ(cursor, Qt::BusyCursor);
        EXPECT_EQ(sys.certificates.asked, std::vector<std::string>{"srv01:3390"});
        EXPECT_EQ(sys.certificates.cancels, 1);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_TRUE(sys.clients.runs.empty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(w->isVisible(), !c.ends_program);
        EXPECT_EQ(w->rdphost->currentText(), QStringLiteral("srv01:3390"));
        EXPECT_FALSE(w->rdphost->lineEdit()->isReadOnly());
        if (c.ends_program) {
            // The close wrote the host the person typed.
            EXPECT_NE(sys.store.text.value_or("").find("srv01:3390"), std::string::npos);
        }
    }
}

} // namespace
} // namespace tavorin
