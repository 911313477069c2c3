// A session entry as the person meets it: the certificate and the logon asked in the
// launcher's own dialogs (scripted here), the password handed to the client, the window gone
// at once while the program waits for the session, and a client's failure explained.
#include "QtDialogs.h"
#include "instance/Checkapp.h"
#include "rdp/ClientLogon.h"
#include "support/ScopedEnv.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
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

// What became of the launcher after a click on a session entry.
enum class After {
    Ended,      // the window closed and the session showed: the program ended
    StayedOpen, // nothing was started, or the start failed at once
    CameBack,   // the window closed, the session failed, and the window came back
};

// Ends the event loop once `window` is shown again.
class ExitOnShow : public QObject {
public:
    // The filter must go on after the first ShowActive, as in Run. That first show would otherwise
    // count as the window coming back.
    explicit ExitOnShow(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        // Exit code 8 stands apart from 7, which the tests use for a window that stayed open, and
        // from 0, the program's own end. Returning false lets the window handle its Show event as
        // usual.
        if (e->type() == QEvent::Show)
            QCoreApplication::exit(8);
        return false;
    }
};

// Fixture for clicks on a session entry. Click starts a fresh launcher and selects the entry, and
// Run turns the event loop's exit code into an After value. The fakes in sys outlive the launcher,
// so a test with several cases must reset what the previous case left in them.
class SessionLogon : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // One open folder with a single entry, so the tests reach it as child 0 of top-level item
        // 0. The option string gives host, user and domain but no password, so one has to come
        // from the logon dialog or the keyring.
        Write("daten/tavorin.ini", "[Config]\nTitle=Büro\nfade=0\nTSsize=3\n"
                                   "[A]\nRoot=Server\nexpand=1\n0b=srv01\n0d=?TSC\n"
                                   "0p=/h:srv01 /u:anna /d:corp\n");
        // The certificate is known unless a test says otherwise.
        sys.trust.text = WithTrustedFingerprint(std::nullopt, "srv01:3389", "aa:bb:cc");
    }
    // Clicks the entry inside the event loop, or runs `start` there instead.
    After Click(const std::function<void()>& start = {}) {
        // Whatever the launcher is to find at its start, such as the ini file, the kept passwords
        // and the scripted answers, must be in place before this call, because the previous
        // launcher is replaced here by a new one.
        w = Start();
        ShowActive(*w);
        w->Tree->setCurrentItem(w->Tree->topLevelItem(0)->child(0));
        return Run(start ? start : [this] { w->TreeClick(); });
    }
    // Tells three outcomes apart by how the event loop ends. If the window is still visible right
    // after the start, the timer exits with 7. If it is hidden, the loop runs on until the program
    // ends itself with 0 or the window is shown again and ExitOnShow exits with 8.
    After Run(const std::function<void()>& start) {
        // The zero timer fires once exec below is running, so an exit requested by the start
        // really reaches this loop. The reference captures stay valid because Run does not return
        // before the loop has ended.
        QTimer::singleShot(0, w.get(), [&] {
            Guarded(dialogs, start); // as the click's handler runs
            if (w->isVisible())
                QCoreApplication::exit(7);
        });
        const ExitOnShow comeBack(w.get());
        switch (QCoreApplication::exec()) {
        case 0:
            return After::Ended;
        case 7:
            return After::StayedOpen;
        // Code 8 lands here. The visibility check also catches an unexpected exit code that came
        // while the window was hidden.
        default:
            EXPECT_TRUE(w->isVisible());
            return After::CameBack;
        }
    }
    // The inputs in the order the clients were started, one per start, with the newline that ends
    // the password still in place. A retry after a wrong password therefore gives two elements,
    // such as "Alt\n" and "Neu\n".
    std::vector<std::string> Inputs() const {
        std::vector<std::string> inputs;
        for (const auto& run : sys.clients.runs)
            inputs.push_back(run.input);
        return inputs;
    }
    // XDG_RUNTIME_DIR must be set when this is called, as its value goes straight into a
    // std::string.
    std::string ConnectionFile() const {
        return test::TempDir::Read(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/!.rdp");
    }
    // The keyring's content when just the entry's own account is kept. It serves both as the state
    // before a case and as the state expected after it.
    std::vector<std::pair<LogonKey, std::string>> Kept(std::string password) const {
        return {{LogonKey{"srv01", "corp", "anna"}, std::move(password)}};
    }

    test::ScriptedDialogs& dialogs = sys.dialogs;
    std::unique_ptr<TFMain> w;
};

// Each row sets up entry, keyring, client ends and dialog answers, clicks once, and then compares
// the outcome with everything the click left behind: client inputs, keyring, dialogs shown and
// connection file.
TEST_F(SessionLogon, TheLogonDialogAndTheKeyring) {
    using Answer = test::ScriptedDialogs::Answer;
    using Logon = test::ScriptedDialogs::Logon;
    using KeptList = std::vector<std::pair<LogonKey, std::string>>;
    struct Case {
        const char* name;
        std::string entry; // the entry's option string
        KeptList keptBefore;
        // An End value is a client that failed before its session; nullopt is a start whose
        // session showed. An empty list works as success too: the "OK" row scripts no end and
        // still expects Ended.
        std::deque<std::optional<End>> ends; // one per client start
        // Answers are taken in the order the dialogs open, whatever their kind, so a confirm
        // between two logons needs its own answer. In the row with a wrong password and no tick
        // that makes three: first password, yes to the retry, second password.
        std::deque<Answer> answers;
        After after;
        std::vector<std::string> inputs; // what each client read on its standard input
        KeptList keptAfter;
        std::vector<std::string> asked; // the dialogs' kinds
        std::vector<Logon> logons;      // what each logon dialog showed
        // Rows that leave this out expect anna. It is given where the account used is the login
        // name, testnutzer, instead of the one in the entry or the keyring.
        std::string user = "anna";      // the connection file's user name
    };
    const std::string named = "/h:srv01 /u:anna /d:corp";
    const std::string login = "/h:srv01 /u:%username% /d:corp"; // the login name: testnutzer
    const Answer ja{.ok = true};
    // Prefilled from the entry, the tick off.
    const Logon anna{
        .host = "srv01", .userName = "anna", .domain = "corp", .rememberAvailable = true};
    // Takes the expected logon by value, so the shared anna stays unchanged and a row can list
    // both the first dialog and the repeated one. The repeat differs in the problem shown and in
    // the tick, which carries over from the previous attempt.
    const auto again = [&](Logon shown, const std::string& problem, bool remember) {
        shown.problem = problem;
        shown.remember = remember;
        return shown;
    };
    const std::string refused = "Keine Sitzung mit 'srv01': Der Server hat die Anmeldung "
                                "abgelehnt: Benutzername oder Kennwort falsch?";
    // The row for this message types 256 plain letters, one more than the limit. It is refused
    // before a client starts, so the expected inputs hold just the second password, "kurz".
    const std::string tooLong = "Das Kennwort ist zu lang: Der RDP-Client nimmt höchstens 255 "
                                "Zeichen an, mit Zeichen wie „€“ weniger.";
    // With both accounts kept, the entry that names the login name is expected to propose bert
    // first and list anna second, the reverse of their order in the keyring. Picking anna must
    // then hand over "Alt", not the "Berts" that was filled in.
    const LogonKey annaKey{"srv01", "corp", "anna"}, bertKey{"srv01", "corp", "bert"};
    for (Case& c : std::vector<Case>{
             {"cancel",
              named,
              {},
              {},
              {{.ok = false}},
              After::StayedOpen,
              {},
              {},
              {"logon"},
              {anna}},
             {"OK",
              named,
              {},
              {},
              {{.password = "Geheim 1 \"ä\""}},
              After::Ended,
              {"Geheim 1 \"ä\"\n"},
              {},
              {"logon"},
              {anna}},
             {"remember",
              named,
              {},
              {},
              {{.password = "/Geheim", .remember = true}},
              After::Ended,
              {"/Geheim\n"},
              Kept("/Geheim"),
              {"logon"},
              {anna}},
             {"the entry's account kept: used without asking",
              named,
              Kept("Alt"),
              {},
              {},
              After::Ended,
              {"Alt\n"},
              Kept("Alt"),
              {},
              {}},
             {"the entry names no user: the host's one kept account is used",
              "/h:srv01 /d:corp",
              Kept("Alt"),
              {},
              {},
              After::Ended,
              {"Alt\n"},
              Kept("Alt"),
              {},
              {}},
             {"stored password rejected, asked again with the tick on and replaced",
              named,
              Kept("Alt"),
              {kWrongPassword, std::nullopt},
              {ja, {.password = "Neu"}},
              After::Ended,
              {"Alt\n", "Neu\n"},
              Kept("Neu"),
              {"confirm", "logon"},
              {again(anna, refused, true)}},
             {"a wrong password with the tick, then cancel: the window comes back, nothing kept",
              named,
              {},
              {kWrongPassword},
              {{.password = "falsch", .remember = true}, ja, {.ok = false}},
              After::CameBack,
              {"falsch\n"},
              {},
              {"logon", "confirm", "logon"},
              {anna, again(anna, refused, true)}},
             {"a wrong password without the tick: asked again with the tick still off",
              named,
              {},
              {kWrongPassword, std::nullopt},
              {{.password = "falsch"}, ja, {.password = "richtig"}},
              After::Ended,
              {"falsch\n", "richtig\n"},
              {},
              {"logon", "confirm", "logon"},
              {anna, again(anna, refused, false)}},
             {"a password the client would cut is asked again, neither kept nor handed over",
              named,
              {},
              {},
              {{.password = std::string(256, 'a'), .remember = true}, {.password = "kurz"}},
              After::Ended,
              {"kurz\n"},
              Kept("kurz"),
              {"logon", "logon"},
              {anna, again(anna, tooLong, true)}},
             {"the entry names the login name: the host's kept account proposed, its password "
              "filled",
              login,
              Kept("Alt"),
              {},
              {{}},
              After::Ended,
              {"Alt\n"},
              Kept("Alt"),
              {"logon"},
              {{"srv01", "anna", "corp", true, "", true, "Alt", {"anna"}}}},
             {"another kept account picked: its own password",
              login,
              {{annaKey, "Alt"}, {bertKey, "Berts"}},
              {},
              {{.value = "anna"}},
              After::Ended,
              {"Alt\n"},
              {{annaKey, "Alt"}, {bertKey, "Berts"}},
              {"logon"},
              {{"srv01", "bert", "corp", true, "", true, "Berts", {"bert", "anna"}}}},
             {"a new account typed: its own password, the kept one stays",
              login,
              Kept("Alt"),
              {},
              {{.value = "testnutzer", .password = "Neu", .remember = false}},
              After::Ended,
              {"Neu\n"},
              Kept("Alt"),
              {"logon"},
              {{"srv01", "anna", "corp", true, "", true, "Alt", {"anna"}}},
              "testnutzer"},
             {"the tick taken off a kept account forgets it",
              login,
              Kept("Alt"),
              {},
              {{.remember = false}},
              After::Ended,
              {"Alt\n"},
              {},
              {"logon"},
              {{"srv01", "anna", "corp", true, "", true, "Alt", {"anna"}}}},
             {"an account kept for another domain is not proposed",
              login,
              {{{"srv01", "andere", "anna"}, "Alt"}},
              {},
              {{.password = "x"}},
              After::Ended,
              {"x\n"},
              {{{"srv01", "andere", "anna"}, "Alt"}},
              {"logon"},
              {{.host = "srv01",
              .userName = "testnutzer",
              .domain = "corp",
              .rememberAvailable = true}},
              "testnutzer"},
         }) {
        SCOPED_TRACE(c.name);
        // Same settings as in SetUp apart from the option string. They are written before Click,
        // which starts the launcher that reads them.
        Write("daten/tavorin.ini", "[Config]\nTitle=Büro\nfade=0\nTSsize=3\n"
                                   "[A]\nRoot=Server\nexpand=1\n0b=srv01\n0d=?TSC\n0p=" +
                                       c.entry + "\n");
        // Keyring, runs and dialog records live in the fixture and would carry over from the row
        // before. The trusted fingerprint is left as SetUp wrote it, so no row meets a certificate
        // dialog.
        sys.keyring.kept = c.keptBefore;
        sys.clients.runs.clear();
        sys.clients.ends = c.ends;
        dialogs.shown.clear();
        dialogs.logons.clear();
        dialogs.answers = c.answers;
        EXPECT_EQ(Click(), c.after);
        EXPECT_EQ(w->isVisible(), c.after != After::Ended);
        EXPECT_EQ(Inputs(), c.inputs);
        EXPECT_EQ(sys.keyring.kept, c.keptAfter);
        std::vector<std::string> asked;
        for (const Shown& s : dialogs.shown) {
            asked.push_back(s.kind);
            // The question whether to log on again is exempt from the caption check; the other
            // dialogs must carry the configured title.
            if (s.kind != "confirm") {
                EXPECT_EQ(s.caption, "Büro");
            }
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(dialogs.logons, c.logons);
        // An answer left over means that a dialog the row expects never opened.
        EXPECT_TRUE(dialogs.answers.empty());
        // Without a client start, as in the cancel row, this row has no connection file to look
        // at.
        if (!c.inputs.empty()) {
            const std::string file = ConnectionFile();
            // The line end belongs to the search text, so a longer name that merely begins with
            // the expected one does not match.
            EXPECT_NE(file.find("username:s:" + c.user + "\r\n"), std::string::npos) << file;
            // The tail fixes the order: the entry's own options come first, then the switch that
            // makes the client read the password from standard input, then the trusted
            // fingerprint.
            EXPECT_TRUE(file.ends_with("/d:corp\r\n/from-stdin:force\r\n"
                                       "/cert:fingerprint:sha256:aa:bb:cc\r\n"))
                << file;
            // The password must not reach the file. Inputs end in a newline, so the last character
            // is cut off before the search: "Neu\n" is looked up as "Neu".
            EXPECT_EQ(file.find(c.inputs.back().substr(0, c.inputs.back().size() - 1)),
                      std::string::npos);
        }
    }
}

TEST_F(SessionLogon, WithoutASecretServiceTheTickIsOff) {
    sys.keyring.available = false;
    // The scripted answer sets the tick although the dialog is told that remembering is
    // unavailable. The logon must still go through with the typed password, and the keyring must
    // stay empty.
    dialogs.answers = {{.password = "x", .remember = true}};
    EXPECT_EQ(Click(), After::Ended);
    ASSERT_EQ(dialogs.logons.size(), 1u);
    EXPECT_FALSE(dialogs.logons[0].rememberAvailable);
    EXPECT_TRUE(sys.keyring.kept.empty());
}

// Runs the certificate question through unknown, known and changed fingerprints. The scripted
// server shows aa:bb:cc throughout, so a row with 99:99:99 trusted before is a changed
// certificate.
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
    // The bare braces make an initializer_list here, whose type must be deduced from its elements.
    // That is why each element names Case, unlike the tables built as std::vector of Case.
    for (const Case& c : {
             Case{"first connection, trusted always", std::nullopt,
                  test::ScriptedDialogs::Answer{.trust = Trust::Always}, "srv01", true, "aa:bb:cc"},
             Case{"first connection, this time only", std::nullopt,
                  test::ScriptedDialogs::Answer{.trust = Trust::ThisTime}, "srv01", true,
                  std::nullopt},
             Case{"known certificate: not asked", "aa:bb:cc", std::nullopt, "", true, "aa:bb:cc"},
             Case{"changed certificate: a warning, cancelled", "99:99:99",
                  test::ScriptedDialogs::Answer{.ok = false}, "srv01 geändert von 99:99:99", false,
                  "99:99:99"},
             Case{"changed certificate, trusted always", "99:99:99",
                  test::ScriptedDialogs::Answer{.trust = Trust::Always},
                  "srv01 geändert von 99:99:99", true, "aa:bb:cc"},
         }) {
        SCOPED_TRACE(c.name);
        // Drops the fingerprint SetUp stored. For a first connection nothing is put in its place,
        // so the launcher finds no trust data at all.
        sys.trust.text.reset();
        if (c.trusted)
            sys.trust.text = WithTrustedFingerprint(std::nullopt, "srv01:3389", *c.trusted);
        sys.clients.runs.clear();
        dialogs.shown.clear();
        dialogs.answers.clear();
        // The certificate is asked before the password, so its answer goes in first. A cancelled
        // certificate ends the start there, and a password answer would stay unused.
        if (c.certificateAnswer)
            dialogs.answers.push_back(*c.certificateAnswer);
        if (c.started)
            dialogs.answers.push_back({.password = "x"});
        EXPECT_EQ(Click(), c.started ? After::Ended : After::StayedOpen);
        EXPECT_EQ(sys.clients.runs.size(), c.started ? 1u : 0u);
        if (c.shown.empty()) {
            EXPECT_EQ(dialogs.shown.front().kind, "logon");
        } else {
            EXPECT_EQ(dialogs.shown.front(), (Shown{"certificate", "Büro", c.shown}));
            // The list of certificates is not cleared between rows, so the last one is compared,
            // while the list of shown dialogs starts empty and can be read from the front.
            EXPECT_EQ(dialogs.certificates.back(), *sys.certificates.certificate);
        }
        // Trusting for this time leaves nothing stored, cancelling keeps the old 99:99:99, and
        // trusting always replaces it with aa:bb:cc.
        EXPECT_EQ(TrustedFingerprint(sys.trust.text, "srv01:3389"), c.trustedAfter);
    }
    // The entry gives just the host, so this also checks that port 3389 is added when none is
    // named.
    EXPECT_EQ(sys.certificates.asked.back(), "srv01:3389");
}

// Covers a failure at three stages: fetching the certificate, starting the client, and the client
// ending before its session. The window has closed by the third stage only, so that row alone
// expects CameBack.
TEST_F(SessionLogon, FailuresAreTold) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<End> end;
        Shown told;
        After after;
    };
    for (const Case& c : std::vector<Case>{
             {"the server not reached: asked nothing, the launcher stays",
              [&] { sys.certificates.failure = "Der Rechner 'srv01' ist unbekannt"; },
              std::nullopt,
              {"error", "Büro", "Der Rechner 'srv01' ist unbekannt."},
              After::StayedOpen},
             {"the client not installed",
              [&] { sys.clients.failure = "Der RDP-Client '/x/xfreerdp' ist nicht installiert"; },
              std::nullopt,
              {"error", "Büro",
               "Eintrag 'srv01': Der RDP-Client '/x/xfreerdp' ist nicht installiert."},
              After::StayedOpen},
             {"the client ends before a session: the window comes back",
              [] {},
              End{140, "[ERROR][com.freerdp.core] - freerdp_tcp_is_hostname_resolvable:"
                       "freerdp_set_last_error_ex ERRCONNECT_DNS_NAME_NOT_FOUND [0x00020005]\n"},
              {"error", "Büro", "Keine Sitzung mit 'srv01': Der Rechnername ist unbekannt."},
              After::CameBack},
         }) {
        SCOPED_TRACE(c.name);
        // Both failures are cleared before arrange sets the row's own, as the one from the
        // previous row would otherwise strike first.
        sys.certificates.failure.clear();
        sys.clients.failure.clear();
        c.arrange();
        sys.clients.ends = {c.end};
        dialogs.shown.clear();
        dialogs.answers.clear();
        // The certificate is fetched before the logon dialog, even for a host already trusted.
        // When the fetch fails no password is asked, and an answer queued here would be left over.
        if (sys.certificates.failure.empty())
            dialogs.answers.push_back({.password = "x"});
        EXPECT_EQ(Click(), c.after);
        // The error is the last dialog shown, after a logon where there was one. The fakes give
        // their reason without a full stop and the launcher adds it; a client that cannot start is
        // also reported with the entry's name in front.
        EXPECT_EQ(dialogs.shown.back(), c.told);
        EXPECT_TRUE(dialogs.answers.empty());
    }
}

// After a failed session the launcher is there again as before the start, for another try.
TEST_F(SessionLogon, AFailedSessionBringsTheWindowBackAsItWas) {
    // Connects through the host box and its action instead of the tree, so the test can also check
    // that the typed host is still there when the window returns.
    const auto quickConnect = [this] {
        w->rdphost->setEditText(QStringLiteral("srv01"));
        w->alterRDPClient1->trigger();
    };
    sys.clients.ends = {kWrongPassword};
    dialogs.answers = {{.password = "falsch"}, {.ok = false}}; // "Erneut anmelden?": Nein
    sys.windows.mainWindowShown = false;
    // Declining the retry leaves no further client start, so the window must come back after one
    // failed session.
    ASSERT_EQ(Click(quickConnect), After::CameBack);
    EXPECT_TRUE(sys.windows.withdrawn);
    EXPECT_EQ(w->rdphost->currentText(), "srv01");
    EXPECT_EQ(w->ConfigName, "tavorin.ini");
    EXPECT_EQ(w->Tree->topLevelItemCount(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_TRUE(sys.windows.mainWindowShown); // listed again, as an instance
    EXPECT_FALSE(w->SessionPending());

    // It goes on as a launcher: the next close ends it, and the host stays in the history.
    QTimer::singleShot(0, w.get(), [&] { w->Close(); });
    // Exit code 0 shows that the returned window again ends the program when it closes. The close
    // also writes the settings, which is why the host can be looked up in the store afterwards.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_NE(sys.store.text->find("\"1\"=\"srv01\""), std::string::npos);

    // A launcher started while this one waited keeps the desktop: this one says so and ends.
    sys.clients.ends = {End{140, ""}};
    dialogs.answers = {{.password = "x"}};
    dialogs.shown.clear();
    // Click would start the launcher and run the entry in one go. Here the other instance has to
    // appear between the two, so the steps are done by hand and Run is called directly.
    w = Start();
    ShowActive(*w);
    // Two processes share one program path, and of these process 77 owns a visible window. That
    // window is the one expected to be activated below.
    sys.windows.files = {{1, "/opt/tavorin/tavorin"}, {77, "/opt/tavorin/tavorin"}};
    sys.windows.windows = {{.wnd = 77, .visible = true, .processId = 77}};
    w->Tree->setCurrentItem(w->Tree->topLevelItem(0)->child(0));
    // The client fails here as well, but the result is Ended, not CameBack: with another launcher
    // on the desktop the window stays hidden and the program ends after its message.
    EXPECT_EQ(Run([&] { w->TreeClick(); }), After::Ended);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dialogs.shown.back(), (Shown{"message", "Büro", kAlreadyRunningMessage}));
    ASSERT_EQ(sys.windows.activated.size(), 1u);
    EXPECT_EQ(sys.windows.activated[0].first, 77u);
}

TEST_F(SessionLogon, TheWaitingProgramCountsAsNoInstance) {
    sys.clients.showIn = nullptr; // the session's window does not come
    dialogs.answers = {{.password = "x"}};
    w = Start();
    ShowActive(*w);
    w->Tree->setCurrentItem(w->Tree->topLevelItem(0)->child(0));
    // Called directly and not through Run, so no event loop of the test is running and the state
    // during the wait can be checked before anything ends it.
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
        // Cleared for each case so that the counts below are exact: one fetch asked and one
        // cancel, despite the two extra Return keys.
        sys.certificates.asked.clear();
        sys.certificates.cancels = 0;
        dialogs.shown.clear();
        w = Start();
        ShowActive(*w);
        w->rdphost->setEditText(QStringLiteral("srv01:3390"));
        // Text and cursor are recorded during the fetch and compared after it, because by then the
        // box shows the typed host again and the busy cursor is gone.
        QString hostBox;
        std::optional<Qt::CursorShape> cursor;
        sys.certificates.waiting = [&] {
            QEventLoop server;
            sys.certificates.onCancel = [&] { server.exit(); };
            // The loop object is the timer's context, so the timer goes away with it and cannot
            // fire into the next case.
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
            // gordpClick returns after the fetch has given up. With Esc the launcher lives on, so
            // the test must end the loop itself; in the close case the loop has to end through the
            // window, giving 0.
            if (!c.ends_program)
                QCoreApplication::exit(7);
        });
        EXPECT_EQ(QCoreApplication::exec(), c.ends_program ? 0 : 7);
        EXPECT_EQ(hostBox, QStringLiteral("Verbinde mit srv01:3390 …"));
        EXPECT_EQ(cursor, Qt::BusyCursor);
        EXPECT_EQ(sys.certificates.asked, std::vector<std::string>{"srv01:3390"});
        EXPECT_EQ(sys.certificates.cancels, 1);
        // Giving up is the person's own choice, so no error dialog follows it, and the Return keys
        // sent meanwhile opened none either.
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

// The real dialogs, answered with keys as a person answers them.
class Dialogs : public ::testing::Test {
protected:
    // Runs `answer` on the modal dialog once it shows.
    static void WhenShown(std::function<void(QWidget& dialog)> answer) {
        // Must be called before the dialog opens: the dialog call blocks in its own loop, and this
        // timer fires inside it. A dialog that never becomes active is closed, so the blocked call
        // returns and the test cannot hang.
        QTimer::singleShot(0, [answer = std::move(answer)] {
            QWidget* dialog = nullptr;
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()); }));
            if (dialog && QTest::qWaitForWindowActive(dialog))
                answer(*dialog);
            else if (dialog)
                dialog->close();
        });
    }
};

// Drives the real logon dialog through picking and typing account names, and checks after each
// step which domain and password go with the name. The request is passed in filled and read back
// after the dialog is accepted.
TEST_F(Dialogs, TheLogonProposesAKeptAccountAndFillsThePasswordOfTheOnePicked) {
    LogonRequest r;
    r.host = "srv01";
    r.userName = "bert";
    r.domain = "corp";
    r.password = Secret("Berts");
    r.remember = true;
    r.rememberAvailable = true;
    r.saved.push_back({{"srv01", "corp", "bert"}, Secret("Berts")});
    r.saved.push_back({{"srv01", "andere", "anna"}, Secret("Alt")});
    WhenShown([](QWidget& dialog) {
        auto* user = dialog.findChild<QComboBox*>(QStringLiteral("Benutzername"));
        auto* domain = dialog.findChild<QLineEdit*>(QStringLiteral("Domäne"));
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("Kennwort"));
        auto* remember = dialog.findChild<QCheckBox*>(QStringLiteral("Speichern"));
        ASSERT_TRUE(user && domain && password && remember);
        // Joins the three fields into one string so that a single comparison covers them. An empty
        // password shows as a trailing bar, as in "carla|andere|".
        const auto fields = [&] {
            return (QStringList{user->currentText(), domain->text(), password->text()})
                .join(QLatin1Char('|'))
                .toStdString();
        };
        EXPECT_EQ(fields(), "bert|corp|Berts");
        EXPECT_TRUE(remember->isChecked());
        EXPECT_EQ(password, QApplication::focusWidget()); // Enter takes it as proposed
        // The other kept account, picked from the list.
        user->setFocus();
        QTest::keyClick(user, Qt::Key_Down);
        EXPECT_EQ(fields(), "anna|andere|Alt");
        // A name typed anew: no kept password goes with it.
        user->lineEdit()->selectAll();
        QTest::keyClicks(user->lineEdit(), QStringLiteral("carla"));
        // The domain of the account picked before stays; just the password is emptied.
        EXPECT_EQ(fields(), "carla|andere|");
        // A kept one's name typed: its own password again.
        user->lineEdit()->selectAll();
        QTest::keyClicks(user->lineEdit(), QStringLiteral("bert"));
        EXPECT_EQ(fields(), "bert|corp|Berts");
        QTest::keyClick(password, Qt::Key_Return);
    });
    QtDialogs dialogs;
    ASSERT_TRUE(dialogs.AskLogon("Büro", r));
    // The dialog went through anna and carla in between, so these values show that the final state
    // of the fields is written back, with bert's domain and password restored together.
    EXPECT_EQ(r.userName, "bert");
    EXPECT_EQ(r.domain, "corp");
    EXPECT_EQ(r.password.View(), "Berts");
    EXPECT_TRUE(r.remember);
}

TEST_F(Dialogs, AChangedCertificateShowsTheFingerprintTrustedBeforeBesideTheNewOne) {
    const ServerCertificate c{"CN=srv01", "CN=Firmen-CA", "01.01.2026 00:00", "01.01.2027 00:00",
                              "aa:bb:cc"};
    std::string text;
    WhenShown([&](QWidget& dialog) {
        // The texts of all labels are gathered into one string, so the checks below do not depend
        // on which label holds which fingerprint. Esc then closes the dialog, which must count as
        // Cancel.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            text += label->text().toStdString();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.AskCertificate("Büro", "srv01", c, "99:99:99"), CertificateTrust::Cancel);
    EXPECT_NE(text.find("<tt>aa:bb:cc</tt>"), std::string::npos) << text;
    EXPECT_NE(text.find("<tt>99:99:99</tt>"), std::string::npos) << text;
}

} // namespace
} // namespace tavorin
