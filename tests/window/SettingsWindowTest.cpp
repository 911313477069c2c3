// The window's settings and host history: read at start, written at close, and the three menu
// commands, on a store in memory.
#include "Application.h"
#include "TFMain.h"
#include "Widgets.h"
#include "settings/Settings.h"
#include "support/Fakes.h"
#include "support/WindowFixture.h"
#include "tools/Mtools.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

namespace tavorin {
namespace {

const std::string kHead = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n";
// Opens the history key. Whatever follows it in a store text is a host slot, so settings values
// have to be appended before it.
const std::string kHosts = "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n";
const std::string kUps =
    "Ups - da ist wohl was schief gelaufen. Bitte das Programm beenden und neu starten.";

class Settings : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Each set has a single root entry, so one top-level item means that a set was loaded and
        // none that it was not. lastsize=1 makes this set show the size stored at the last close;
        // buero.ini has no such line.
        Write("daten/tavorin.ini", "[Config]\ntsbox=1\nlastsize=1\nfade=0\n[A]\nRoot=Ordner\n");
        Write("daten/buero.ini", "[A]\nRoot=Büro\n");
    }
    // Closes the window as its close button does, and lets the program end.
    static void CloseAndEnd(TFMain& w) {
        w.show();
        // The close is queued rather than called, because ending the program only works on an
        // event loop that is already running. Called before exec(), it would leave the loop
        // waiting for good.
        QTimer::singleShot(0, &w, [&w] { w.Close(); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_FALSE(w.isVisible());
    }
    // Gives the entries of the drop-down list only. The text in the edit field can differ from
    // them and is checked separately.
    static std::vector<std::string> Items(const QComboBox& box) {
        std::vector<std::string> items;
        for (int i = 0; i < box.count(); ++i)
            items.push_back(box.itemText(i).toStdString());
        return items;
    }
    // The stored value `name` of the settings key, or of the history key.
    std::string Stored(const std::string& name, bool hosts = false) {
        // Opens the store anew on each call, so the result is what the store holds now and not
        // what a window read earlier.
        Registry reg(sys.store);
        // A missing key and a missing value give the same marker, which keeps both apart from a
        // value stored as an empty string.
        if (!reg.OpenKey(hosts ? kHostsKey : kSettingsKey, false) || !reg.ValueExists(name))
            return "(fehlt)";
        try {
            return reg.ReadString(name);
        } catch (const std::exception&) {
            // A number makes ReadString throw and is then returned in decimal: dword:0000001e
            // comes back as "30". The result therefore does not show whether a value was stored as
            // text or as a number.
            return std::to_string(reg.ReadInteger(name));
        }
    }
};

TEST_F(Settings, AFirstStartShowsTheTreeWithStartValuesAndTheCloseStoresThem) {
    auto w = Start();
    EXPECT_TRUE(sys.dialogs.shown.empty());
    EXPECT_EQ(w->ConfigName, "tavorin.ini");
    EXPECT_EQ(w->Tree->topLevelItemCount(), 1);
    EXPECT_EQ(w->FitWidth, 20);
    EXPECT_EQ(w->FitHeight, 80);
    EXPECT_EQ(w->MstscPath, sys.machine.clientDir);
    EXPECT_EQ(w->abox->currentIndex(), 0); // LastSize 0
    EXPECT_EQ(w->rdphost->count(), 0);
    // Off is struck out, on is plain.
    EXPECT_TRUE(w->lconsole->font().strikeOut());
    EXPECT_FALSE(w->lrdp->font().strikeOut());
    EXPECT_FALSE(sys.store.text); // reading writes nothing

    w->rdphost->setEditText(QStringLiteral("srv01"));
    // No size selected is a state of its own: it has to reach the store as -1 and not as the first
    // size, 0.
    w->abox->setCurrentIndex(-1);
    CloseAndEnd(*w);
    const std::pair<const char*, std::string> values[] = {
        {"Console", "0"},     {"nofade", "0"},    {"Standard", "tavorin.ini"}, {"DontClose", "0"},
        {"Startrechts", "0"}, {"lastsize", "-1"}, {"fitwidth", "20"},          {"fitheight", "80"}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(Stored(name), value) << name;
    EXPECT_EQ(Stored("1", true), "srv01");
    // With no history stored before, the close fills all twenty slots: the host in slot 1 and
    // empty strings in 2 to 20. An absent slot would read "(fehlt)" and fail here.
    for (int k = 2; k <= 20; ++k)
        EXPECT_EQ(Stored(std::to_string(k), true), "") << k;
    EXPECT_EQ(Stored("mstscpath"), "(fehlt)"); // the default is not written back
}

TEST_F(Settings, StoredSettingsAreTheStartStateAndTheCloseWritesTheStateOfThen) {
    // The values differ from the start values, so each check proves a read. Two are edge cases:
    // DontClose is 5, which counts as on like any 1, and fitheight is 0, which is replaced by 80
    // while a fitwidth of 7 is taken as it is.
    sys.store.text = kHead +
                     "\"Standard\"=\"buero.ini\"\n\"DontClose\"=dword:00000005\n"
                     "\"Startrechts\"=dword:00000001\n\"admin\"=\"annaadm\"\n"
                     "\"user\"=\"x-anna\"\n\"lastsize\"=dword:00000004\n"
                     "\"fitheight\"=dword:00000000\n\"fitwidth\"=dword:00000007\n"
                     "\"nofade\"=dword:00000001\n\"Console\"=dword:00000001\n"
                     "\"mstscpath\"=\"/opt/rdp\"\n" +
                     kHosts + "\"1\"=\"srv1\"\n\"2\"=\"srv2\"\n\"3\"=\"\"\n\"4\"=\"srv4\"\n";
    auto w = Start();
    EXPECT_TRUE(sys.dialogs.shown.empty());
    EXPECT_EQ(w->ConfigName, "buero.ini");
    EXPECT_TRUE(w->dontclose->isChecked());
    EXPECT_TRUE(w->Startrechts->isChecked());
    EXPECT_EQ(w->AdminLogon, "annaadm");
    EXPECT_EQ(w->UserLogon, "x-anna");
    EXPECT_EQ(w->LastSize, 4);
    EXPECT_EQ(w->FitHeight, 80);
    EXPECT_EQ(w->FitWidth, 7);
    EXPECT_TRUE(w->nofade->isChecked());
    EXPECT_TRUE(w->Console->isChecked());
    EXPECT_EQ(w->MstscPath, "/opt/rdp");
    EXPECT_FALSE(w->lconsole->font().strikeOut());
    // The empty slot 3 ends the list, so srv4 is not offered although it is stored.
    EXPECT_EQ(Items(*w->rdphost), (std::vector<std::string>{"srv1", "srv2"}));
    EXPECT_EQ(w->rdphost->currentText(), "srv1");
    EXPECT_EQ(w->Tree->topLevelItem(0)->text(0), "Büro");

    // The tab switched to and the size picked are what the close stores.
    w->tab->tabs()->setCurrentIndex(1); // "tavorin", which applies lastsize=1
    // The 4 comes from the store: the set now shown asks for the last size, and that is still the
    // one read at start.
    EXPECT_EQ(w->abox->currentIndex(), 4);
    w->abox->setCurrentIndex(2);
    // Differs from a stored host in case only. It counts as the same host, so it moves to slot 1
    // in the new spelling, srv1 shifts to slot 2 and slot 3 stays empty, with no second srv2.
    w->rdphost->setEditText(QStringLiteral("SRV2"));
    // Switches the option off again, so the stored 5 has to become 0.
    w->dontclose->trigger();
    CloseAndEnd(*w);
    EXPECT_EQ(Stored("Standard"), "tavorin.ini");
    EXPECT_EQ(Stored("lastsize"), "2");
    EXPECT_EQ(Stored("DontClose"), "0");
    EXPECT_EQ(Stored("fitheight"), "80");
    EXPECT_EQ(Stored("user"), "x-anna");
    EXPECT_EQ(Stored("1", true), "SRV2");
    EXPECT_EQ(Stored("2", true), "srv1");
    EXPECT_EQ(Stored("3", true), "");
    EXPECT_EQ(Stored("4", true), "srv4"); // beyond the first empty slot, untouched
}

TEST_F(Settings, AWrongTypeInTheFirstGroupSaysUpsAndTheStartGoesOn) {
    // DontClose is text where a number is expected. Standard is read before it and still counts;
    // lastsize comes after it and is skipped, so LastSize stays 0 although 4 is stored.
    sys.store.text = kHead + "\"Standard\"=\"buero.ini\"\n\"DontClose\"=\"1\"\n"
                             "\"lastsize\"=dword:00000004\n";
    auto w = Start();
    ASSERT_EQ(sys.dialogs.shown.size(), 1u);
    EXPECT_EQ(sys.dialogs.shown[0], (test::ScriptedDialogs::Shown{"message", "Tavorin", kUps}));
    EXPECT_EQ(w->ConfigName, "buero.ini");
    EXPECT_EQ(w->LastSize, 0);
    EXPECT_EQ(w->Tree->topLevelItemCount(), 1);

    // A set named on the command line replaces "Standard" alone: the rest is read as before.
    sys.dialogs.shown.clear();
    SetAppTitle(QStringLiteral("Tavorin")); // as at every start, before a set gives its title
    auto withArgument = Start({"tavorin.ini"});
    EXPECT_EQ(sys.dialogs.shown,
              (std::vector<test::ScriptedDialogs::Shown>{{"message", "Tavorin", kUps}}));
    EXPECT_EQ(withArgument->ConfigName, "tavorin.ini");
}

// Another launcher, started with a set, must not reset what the user stored.
TEST_F(Settings, AStartWithASetKeepsTheStoredSettings) {
    // The dwords are hexadecimal: 00000060 is the height 96 and 0000001e the width 30 expected
    // below.
    const std::string stored = kHead + "\"Standard\"=\"buero.ini\"\n\"DontClose\"=dword:00000001\n"
                                       "\"Startrechts\"=dword:00000001\n\"user\"=\"x-anna\"\n"
                                       "\"lastsize\"=dword:00000003\n\"fitheight\"=dword:00000060\n"
                                       "\"fitwidth\"=dword:0000001e\n";
    sys.store.text = stored;
    // Both windows start before either closes, so they read the same stored state and their sizes
    // can be compared.
    auto without = Start();
    auto w = Start({"tavorin.ini"});
    EXPECT_TRUE(sys.dialogs.shown.empty());
    EXPECT_EQ(w->ConfigName, "tavorin.ini");
    EXPECT_TRUE(w->dontclose->isChecked());
    EXPECT_TRUE(w->Startrechts->isChecked());
    EXPECT_EQ(w->UserLogon, "x-anna");
    EXPECT_EQ(w->FitWidth, 30);
    EXPECT_EQ(w->FitHeight, 96);
    // The set asks for the size of the last close; a start without argument shows it alike.
    EXPECT_EQ(w->abox->currentIndex(), 3);
    without->tab->tabs()->setCurrentIndex(1); // "tavorin"
    EXPECT_EQ(without->abox->currentText(), w->abox->currentText());

    CloseAndEnd(*w);
    // The set given on the command line becomes the stored Standard at the close, while the other
    // values come out as they went in.
    const std::pair<const char*, std::string> values[] = {
        {"Standard", "tavorin.ini"}, {"DontClose", "1"}, {"Startrechts", "1"},
        {"lastsize", "3"},           {"fitwidth", "30"}, {"fitheight", "96"}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(Stored(name), value) << name;
}

TEST_F(Settings, AWrongTypeInTheSecondGroupOrTheHistoryEndsTheStart) {
    // Each row holds one bad value, the message it must give and the hosts already in the list by
    // then. Text and five bytes of binary data fail with different messages. In the last row slot
    // 1 is read before slot 2 fails, so "a" remains.
    const struct {
        std::string store;
        std::string error;
        std::vector<std::string> hosts;
    } rows[] = {
        {kHead + "\"nofade\"=\"1\"\n",
         "Ungültiger Datentyp für 'nofade' in der Datei /speicher/Tavorin.reg.",
         {}},
        {kHead + "\"Console\"=hex:01,02,03,04,05\n",
         "Fehler beim Holen der Daten für 'Console' in der Datei /speicher/Tavorin.reg.",
         {}},
        {kHead + kHosts + "\"1\"=\"a\"\n\"2\"=dword:00000001\n",
         "Ungültiger Datentyp für '2' in der Datei /speicher/Tavorin.reg.",
         {"a"}},
    };
    for (const auto& row : rows) {
        sys.dialogs.shown.clear();
        sys.store.text = row.store;
        auto w = Start();
        // An ASSERT, because the next line indexes the list and would read past its end if no box
        // had been shown.
        ASSERT_EQ(sys.dialogs.shown.size(), 1u) << row.error;
        EXPECT_EQ(sys.dialogs.shown[0],
                  (test::ScriptedDialogs::Shown{"error", "Tavorin", row.error}));
        // The start stops before the tree is filled, unlike after an error in the first group,
        // where the set is still loaded.
        EXPECT_EQ(w->Tree->topLevelItemCount(), 0) << row.error;
        EXPECT_EQ(Items(*w->rdphost), row.hosts);
        // Even when a host was read before the error, none is put into the edit field.
        EXPECT_EQ(w->rdphost->currentText(), "");
        // The label tells the toggle's state.
        EXPECT_EQ(w->lconsole->font().strikeOut(), !w->Console->isChecked()) << row.error;
    }

    // The close after the history's error leaves the values the start did not read, and the
    // bad one, as they were.
    const std::string stored = kHead + "\"Console\"=dword:00000001\n\"nofade\"=dword:00000001\n" +
                               kHosts + "\"1\"=dword:00000001\n";
    sys.store.text = stored;
    auto w = Start();
    // Console is stored as 1 but still off here: the history is read before it, and the error in
    // slot 1 ends the start first.
    EXPECT_FALSE(w->Console->isChecked());
    EXPECT_TRUE(w->lconsole->font().strikeOut());
    CloseAndEnd(*w);
    EXPECT_EQ(Stored("Console"), "1");
    EXPECT_EQ(Stored("nofade"), "1");
    EXPECT_EQ(Stored("Standard"), "tavorin.ini");
    // Looks at the raw text because Stored() returns "1" for the number 1 and for the text "1"
    // alike, and would hide a slot rewritten with the other type.
    EXPECT_NE(sys.store.text->find("\"1\"=dword:00000001\n"), std::string::npos);
}

// A store that cannot be parsed: said once, in a box naming the file and the line, and on
// standard error; the labels tell the toggles' real state; nothing is written.
TEST_F(Settings, AStoreThatCannotBeReadIsSaidAtStartAndKeptAsItIs) {
    const std::string broken = kHead + "\"Console\"=dword:00000001\n\"lastsize\"=dword:\n";
    sys.store.text = broken;
    testing::internal::CaptureStderr();
    auto w = Start();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(sys.dialogs.shown.size(), 1u);
    EXPECT_EQ(
        sys.dialogs.shown[0],
        (test::ScriptedDialogs::Shown{
            "error", "Tavorin",
            "Die Einstellungsdatei /speicher/Tavorin.reg kann nicht gelesen werden.\n"
            "Zeile 5: ungültige Daten des Werts \"lastsize\"\n\n"
            "Bis sie korrigiert oder gelöscht ist, werden keine Einstellungen gespeichert."}));
    EXPECT_EQ(said, "tavorin: /speicher/Tavorin.reg: Zeile 5: ungültige Daten des Werts "
                    "\"lastsize\"; die Datei bleibt unverändert\n");
    // The start goes on with the start values and the standard set. Nothing is taken from the
    // broken store, not even the Console line that stands intact before the bad one.
    EXPECT_EQ(w->ConfigName, "tavorin.ini");
    EXPECT_EQ(w->Tree->topLevelItemCount(), 1);
    EXPECT_FALSE(w->Console->isChecked());
    EXPECT_TRUE(w->lconsole->font().strikeOut());
    EXPECT_FALSE(w->lrdp->font().strikeOut());

    w->rdphost->setEditText(QStringLiteral("srv9"));
    // Captured only to keep the output of the close out of the test log; the text is dropped.
    testing::internal::CaptureStderr();
    CloseAndEnd(*w);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(*sys.store.text, broken);
    // Still the one box from the start: the close does not report the unreadable store again.
    EXPECT_EQ(sys.dialogs.shown.size(), 1u);
}

// The set named by "Standard" was removed by the administrator: the start shows the standard
// set and the dead name is not kept. One named on the command line keeps its empty tree.
TEST_F(Settings, AStoredSetThatNoLongerExistsCountsAsNotStored) {
    sys.store.text = kHead + "\"Standard\"=\"entfernt.ini\"\n";
    auto w = Start();
    EXPECT_EQ(w->ConfigName, "tavorin.ini");
    EXPECT_EQ(w->Tree->topLevelItemCount(), 1);
    // The close stores the set actually shown, which replaces the dead name.
    CloseAndEnd(*w);
    EXPECT_EQ(Stored("Standard"), "tavorin.ini");

    testing::internal::CaptureStderr();
    auto named = Start({"entfernt.ini"});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(named->ConfigName, "entfernt.ini");
    EXPECT_EQ(named->Tree->topLevelItemCount(), 0);
    EXPECT_NE(said.find("Konfigurationssatz entfernt.ini nicht gefunden"), std::string::npos)
        << said;
}

// The remembered host is selected whenever the box takes the focus, so typing replaces it.
TEST_F(Settings, TheHostBoxSelectsItsTextWhenItTakesTheFocus) {
    sys.store.text = kHead + kHosts + "\"1\"=\"srv01\"\n";
    auto w = Start();
    // A widget only has the keyboard focus while its window is active, so showing the window alone
    // would not be enough for the checks below.
    ShowActive(*w);
    QLineEdit* edit = w->rdphost->lineEdit();
    EXPECT_TRUE(w->rdphost->hasFocus());
    EXPECT_EQ(edit->selectedText(), "srv01"); // at start
    const auto focusBy = [&](Qt::FocusReason reason) {
        // The focus has to leave the box first, since setting it on a widget that already has it
        // triggers nothing. Deselecting then makes sure that a selection found afterwards comes
        // from this change of focus.
        w->abox->setFocus(Qt::OtherFocusReason);
        edit->deselect();
        w->rdphost->setFocus(reason);
    };
    for (Qt::FocusReason reason :
         {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::OtherFocusReason}) {
        focusBy(reason);
        EXPECT_EQ(edit->selectedText(), "srv01") << reason;
    }
    // A click places the cursor first; the text is selected once the button is released.
    w->abox->setFocus(Qt::OtherFocusReason);
    edit->deselect();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    // The selection after a click is made later, from the event loop, so pending events must run
    // before it can be checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->rdphost->hasFocus());
    EXPECT_EQ(edit->selectedText(), "srv01");
    // A second click, in the focused box, places the cursor as usual.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->selectedText(), "");
    // Back from the box's own list, the box keeps what the user did.
    focusBy(Qt::PopupFocusReason);
    EXPECT_EQ(edit->selectedText(), "");
}

TEST_F(Settings, AStoreThatCannotBeWrittenKeepsTheWindowOpenAndTheStoreAsItWas) {
    sys.store.text = kHead + "\"Console\"=dword:00000001\n";
    auto w = Start();
    w->show();
    w->rdphost->setEditText(QStringLiteral("srv9"));
    // Set only after the start, so that the close is the first to meet the failing store.
    sys.store.failWrites = true;
    testing::internal::CaptureStderr();
    // Closes directly and not through CloseAndEnd(): the window is to stay open, so the program
    // would not end and exec() would never return.
    w->close();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(sys.dialogs.shown.size(), 1u);
    // The failed write is that of history slot 1, and the close stops there: a single box appears
    // and the settings are not tried one after another.
    EXPECT_EQ(sys.dialogs.shown[0].text, "Fehler beim Setzen der Daten für '1'");
    EXPECT_EQ(*sys.store.text, kHead + "\"Console\"=dword:00000001\n");
}

TEST_F(Settings, EndingThroughTheMenuWritesNothing) {
    auto w = Start();
    w->show();
    w->rdphost->setEditText(QStringLiteral("srv01"));
    // The changed toggle and the typed host are both things a normal close would store, so a store
    // still without text shows that this way out skips the writing.
    w->nofade->trigger();
    QTimer::singleShot(0, w.get(), [&] { w->Beenden1->trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(sys.store.text);
}

TEST_F(Settings, LogonNamesProposeTheLoggedOnUserAndWriteForTheNextStart) {
    sys.store.text = kHead + "\"user\"=\"alt\"\n\"admin\"=\"altadm\"\n";
    auto w = Start();
    const std::string user = sys.machine.user;

    // The answers are used up in order, one per dialog. The first name is confirmed and the second
    // cancelled, and still neither is stored: writing waits until both dialogs are confirmed.
    sys.dialogs.answers = {{true, "x-anna"}, {false, ""}}; // Cancel in the second dialog
    w->LogonNamen1->trigger();
    EXPECT_EQ(Stored("user"), "alt");
    // The proposals come from the logged-on user, not from the stored names "alt" and "altadm".
    EXPECT_EQ(sys.dialogs.inputs, (std::vector<std::string>{user, DerivedAdminName(user)}));

    sys.dialogs.answers = {{true, "x-anna"}, {true, "annaadm"}};
    w->LogonNamen1->trigger();
    EXPECT_EQ(Stored("user"), "x-anna");
    EXPECT_EQ(Stored("admin"), "annaadm");
    EXPECT_EQ(w->UserLogon, "alt"); // in memory only from the next start
    EXPECT_EQ(w->AdminLogon, "altadm");
    // The list was not cleared in between, so entries 0 and 1 are the two dialogs of the first,
    // cancelled run.
    EXPECT_EQ(sys.dialogs.shown[0],
              (test::ScriptedDialogs::Shown{"input", "Standard-Benutzer", "Logon"}));
    EXPECT_EQ(sys.dialogs.shown[1],
              (test::ScriptedDialogs::Shown{"input", "Admin-Benutzer", "Logon"}));

    sys.dialogs.answers = {{false, ""}};
    w->MSTSCPfadVista1->trigger();
    EXPECT_EQ(Stored("mstscpath"), "(fehlt)");
    sys.dialogs.answers = {{true, "/opt/freerdp"}};
    w->MSTSCPfadVista1->trigger();
    EXPECT_EQ(Stored("mstscpath"), "/opt/freerdp");
    EXPECT_EQ(sys.dialogs.shown.back(),
              (test::ScriptedDialogs::Shown{"directory", "Verzeichniswahl", "Verzeichniswahl"}));
    // As with the logon names, the chosen directory is only stored; the running window keeps the
    // path it started with.
    EXPECT_EQ(w->MstscPath, sys.machine.clientDir);
}

TEST_F(Settings, DeletingThePasswordsAsksFirstUnlessThereAreNone) {
    auto w = Start();
    w->Kennwoerterloeschen1->trigger();
    ASSERT_EQ(sys.dialogs.shown.size(), 1u);
    EXPECT_EQ(sys.dialogs.shown[0].kind, "message"); // said, nothing asked

    sys.keyring.kept = {{LogonKey{"srv01", "corp", "anna"}, "a"},
                        {LogonKey{"srv02", "", "bob"}, "b"}};
    // The refusal has to come first, because the confirmed run empties the keyring and would leave
    // nothing to ask about.
    for (const bool yes : {false, true}) {
        sys.dialogs.shown.clear();
        sys.dialogs.answers = {{yes, ""}};
        w->Kennwoerterloeschen1->trigger();
        ASSERT_EQ(sys.dialogs.shown.size(), 1u);
        EXPECT_EQ(sys.dialogs.shown[0].kind, "confirm");
        // Two entries are kept, so the question must contain the digit 2.
        EXPECT_NE(sys.dialogs.shown[0].text.find('2'), std::string::npos) << "how many";
        EXPECT_EQ(sys.keyring.kept.size(), yes ? 0u : 2u);
    }
}

TEST_F(Settings, DeletingTheHistoryEmptiesTheBoxButNotItsList) {
    sys.store.text = kHead + kHosts + "\"1\"=\"srv1\"\n\"2\"=\"srv2\"\n";
    auto w = Start();

    // A refused question must leave both the stored history and the edit field alone.
    sys.dialogs.answers = {{false, ""}};
    w->HostListelschen1->trigger();
    EXPECT_EQ(Stored("1", true), "srv1");
    EXPECT_EQ(w->rdphost->currentText(), "srv1");

    sys.dialogs.answers = {{true, ""}};
    w->HostListelschen1->trigger();
    EXPECT_EQ(sys.dialogs.shown.back(),
              (test::ScriptedDialogs::Shown{"confirm", "",
                                            "Wollen sie die RDP-Host-Liste wirklich löschen?"}));
    EXPECT_EQ(Stored("1", true), "(fehlt)");
    EXPECT_EQ(w->rdphost->currentText(), "");
    EXPECT_EQ(Items(*w->rdphost), (std::vector<std::string>{"srv1", "srv2"}));

    // The emptied history still offers its old hosts in the list. Picking srv2 and closing stores
    // that one alone: srv1, though still listed, does not return in slot 2, so the close does not
    // write the history from the list.
    w->rdphost->setCurrentIndex(1);
    CloseAndEnd(*w);
    EXPECT_EQ(Stored("1", true), "srv2");
    EXPECT_EQ(Stored("2", true), "");
}

} // namespace
} // namespace tavorin
