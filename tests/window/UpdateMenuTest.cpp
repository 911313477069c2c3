// The update, editor and version entries of the settings menu, in the window.
#include "Application.h"
#include "TFMain.h"
#include "Widgets.h"
#include "support/Fakes.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace tavorin {
namespace {

namespace fs = std::filesystem;
using Shown = test::ScriptedDialogs::Shown;

// Each test lays out its files under one folder, with the launcher's own in programm/ and the
// update source in upd/, before Start() creates the window. It then triggers menu actions and
// compares what the fakes recorded: dialogs.shown for the questions and messages,
// sys.starter.started for the programs launched. Files written after Start() stand for changes
// made while the launcher runs.
class UpdateMenu : public test::WindowTest {
protected:
    // Ends in a slash, so names are appended directly; WriteAt relies on its exact length.
    std::string Root() const { return dir.path() + "/"; }
    std::string Program() const override { return Root() + "programm/"; }
    std::string Upd() const { return Root() + "upd/"; }
    // Writes the file at `path`, anywhere under the test's folder.
    std::string WriteAt(const std::string& path, const std::string& text) {
        // Cuts the root off by length without comparing it, so `path` must begin with Root():
        // Root() + "upd/tavorin" becomes "upd/tavorin".
        return dir.Write(path.substr(Root().size()), text);
    }
    // An executable that the starter takes for a program; the recording starter never runs it.
    void StandIn(const std::string& path) {
        // Replaces the mode with 0700, which sets the execute bit a freshly written file lacks.
        fs::permissions(WriteAt(path, "#!/bin/sh\nexit 0\n"), fs::perms::owner_all);
    }
    // The set names the update directory (without its slash) and enables every update entry.
    void WriteSet(const std::string& root) {
        // `root` becomes the caption of the first tree entry, so a test can tell by TopCaption
        // which configuration is loaded.
        WriteAt(Program() + "daten/tavorin.ini", "[Config]\nTitle=Testmenü\nfade=0\nupdatetyp=3\n"
                                                 "Update=" +
                                                     Upd().substr(0, Upd().size() - 1) +
                                                     "\n[A]\nRoot=" + root + "\n");
    }
    // Runs `act` inside the event loop; true when the program then ended (exit code 0) with
    // the window still open, so FormClose and its writing never ran.
    static bool EndsWithoutClosing(TFMain& w, const std::function<void()>& act) {
        // Queued rather than called, because a quit requested before exec() has started would be
        // lost.
        QTimer::singleShot(0, &w, act);
        QTimer guard; // in case it never ends; gone with the call
        guard.setSingleShot(true);
        // Exit code 1 keeps a timeout apart from the normal end with 0.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        // The order matters: visibility is read only after the loop has ended with 0.
        return QCoreApplication::exec() == 0 && w.isVisible();
    }
    // Needs at least one top-level entry; with an empty tree the item would be null.
    static std::string TopCaption(const TFMain& w) {
        return w.Tree->topLevelItem(0)->text(0).toStdString();
    }

    // Answers are queued before the action that asks for them. `shown` keeps growing, so tests
    // clear it before checking a later step alone.
    test::ScriptedDialogs& dialogs = sys.dialogs;
};

// The cursor is busy exactly while the copy runs, and comes back also when the copy fails.
TEST(BusyCursor, WhileTheCopyRuns) {
    // Touches no files: it notes the cursor at the moment of each copy and lets the target name
    // decide the outcome.
    struct Files : UpdateFiles {
        bool FileExists(const std::string&) override { return true; }
        std::int64_t FileAge(const std::string&) override { return 0; }
        std::optional<CopyFailure> ReplaceWithCopy(const std::string&,
                                                   const std::string& target) override {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            // Without an override cursor the pointer is null; recording an arrow makes the
            // comparison below fail instead of crashing.
            shapes.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
            if (target == "voll")
                return CopyFailure{target, ENOSPC, {}};
            return std::nullopt;
        }
        std::vector<Qt::CursorShape> shapes;
    } files;
    BusyWhileCopying busy(files);
    EXPECT_EQ(busy.ReplaceWithCopy("a", "b"), std::nullopt);
    // The failure must come through the wrapper unchanged, with its target and error code.
    EXPECT_EQ(busy.ReplaceWithCopy("a", "voll"), (CopyFailure{"voll", ENOSPC, {}}));
    EXPECT_EQ(files.shapes, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
    // Qt stacks override cursors, so one left behind by either call would still show here.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(UpdateMenu, CtrlBInTheTreeStartsTheLocalEditorAndEnds) {
    WriteSet("a");
    StandIn(Program() + "settavorin");
    auto w = Start();
    ASSERT_TRUE(w->Bearbeiten1->isEnabled());
    // The window must be showing for the visibility check in EndsWithoutClosing, and active for
    // the shortcut to reach its action.
    ShowActive(*w);
    w->Tree->setFocus();
    EXPECT_TRUE(
        EndsWithoutClosing(*w, [&] { QTest::keyClick(w->Tree, Qt::Key_B, Qt::ControlModifier); }));
    EXPECT_EQ(sys.starter.started,
              (std::vector<StartPlan>{{Program() + "settavorin", {"tavorin.ini"}}}));
}

TEST_F(UpdateMenu, ServerFileEditorStartsFromTheUpdateDirectoryAndEnds) {
    WriteSet("a");
    StandIn(Upd() + "settavorin");
    auto w = Start();
    // Missing server file: a message with the application title, and the launcher stays.
    w->Serverdateibearbeiten1->trigger();
    EXPECT_EQ(dialogs.shown,
              (std::vector<Shown>{{"message", "Testmenü",
                                   "Konnte Datei " + Upd() + "tavorin.ini" + " nicht finden!"}}));
    EXPECT_TRUE(sys.starter.started.empty());

    // An empty file is enough, as only its presence changes between the two attempts.
    WriteAt(Upd() + "tavorin.ini", "");
    ShowActive(*w);
    EXPECT_TRUE(EndsWithoutClosing(*w, [&] { w->Serverdateibearbeiten1->trigger(); }));
    // A single entry covers both attempts: the first one started nothing.
    EXPECT_EQ(sys.starter.started,
              (std::vector<StartPlan>{{Upd() + "settavorin", {"tavorin.ini"}}}));
}

TEST_F(UpdateMenu, NewerProgramIsHandedToTheUpdaterAndTheLauncherEnds) {
    WriteSet("a");
    StandIn(Upd() + "simpleupdate");
    // The test binary itself plays the installed program, so its own path and modification time
    // are the reference.
    const std::string running = fs::read_symlink("/proc/self/exe").string();
    struct stat self {};
    ASSERT_EQ(stat(running.c_str(), &self), 0);
    const std::string update = WriteAt(Upd() + "tavorin", "neu");
    // A failed ASSERT in here leaves only the lambda; the test goes on.
    auto setUpdateTime = [&](time_t t) {
        const timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, update.c_str(), times, 0), 0);
    };
    auto w = Start();

    // The same second counts as current, even if the binary's own time has a fraction that the
    // update's lacks.
    setUpdateTime(self.st_mtime);
    w->NurProgramm1->trigger();
    EXPECT_EQ(dialogs.shown,
              (std::vector<Shown>{{"message", "Testmenü", "Sie haben die aktuelle Version."}}));
    EXPECT_EQ(w->UpdateDir, Upd()); // the slash added for good

    // Two seconds later is newer, so a confirmation is asked and the queued yes accepts it.
    setUpdateTime(self.st_mtime + 2);
    dialogs.shown.clear();
    dialogs.answers.push_back({true, ""});
    ShowActive(*w);
    EXPECT_TRUE(EndsWithoutClosing(*w, [&] { w->NurProgramm1->trigger(); }));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "confirm");
    // The updater receives the new file, the program to replace and the settings name, in that
    // order.
    EXPECT_EQ(sys.starter.started,
              (std::vector<StartPlan>{
                  {Upd() + "simpleupdate", {Upd() + "tavorin", running, "tavorin.ini"}}}));
}

TEST_F(UpdateMenu, ConfigurationUpdateReloadsTheTreeWhateverTheCopyGave) {
    WriteSet("lokal");
    auto w = Start();
    ASSERT_EQ(TopCaption(*w), "lokal");
    // Written after Start(), so the tree still shows "lokal" until an update is accepted. Its
    // different Update value reveals whether the settings were reread as well.
    WriteAt(Upd() + "tavorin.ini",
            "[Config]\nTitle=Neu\nUpdate=/srv/anderswo\nupdatetyp=3\n[A]\nRoot=zentral\n");

    // Declining leaves the loaded tree as it was.
    dialogs.answers.push_back({false, ""});
    w->NurKonfiguration1->trigger();
    EXPECT_EQ(TopCaption(*w), "lokal");

    dialogs.answers.push_back({true, ""});
    w->NurKonfiguration1->trigger();
    EXPECT_EQ(TopCaption(*w), "zentral");
    EXPECT_EQ(w->UpdateDir, "/srv/anderswo"); // the reload reads it from the new file
    // Both questions name the old directory, since the second is asked before the reload changes
    // it.
    const std::string question = "Soll die Konfiguration von \"" + Upd() + "\" gelesen werden?";
    EXPECT_EQ(dialogs.shown,
              (std::vector<Shown>{{"confirm", "", question}, {"confirm", "", question}}));
}

TEST_F(UpdateMenu, EmptyUpdateDirectoryIsAskedForUntilChosen) {
    // With no Update entry the directory starts empty; with no Title the message further down
    // carries "Start-Menü".
    WriteAt(Program() + "daten/tavorin.ini", "[Config]\nfade=0\nupdatetyp=3\n[A]\nRoot=a\n");
    // The directory exists but holds no program, so choosing it leads to the message about the
    // absent file.
    fs::create_directories(Upd());
    auto w = Start();
    const std::vector<Shown> browser{{"directory", "Updateverzeichnis", "Updateverzeichnis"}};

    dialogs.answers.push_back({false, ""});
    w->NurKonfiguration1->trigger();
    EXPECT_EQ(dialogs.shown, browser); // Cancel: nothing more
    EXPECT_EQ(w->UpdateDir, "");

    dialogs.shown.clear();
    // Chosen without the slash, yet UpdateDir must end in one.
    dialogs.answers.push_back({true, Upd().substr(0, Upd().size() - 1)});
    w->NurProgramm1->trigger();
    EXPECT_EQ(w->UpdateDir, Upd());
    // First the directory question, then the message.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1], (Shown{"message", "Start-Menü",
                                       "Im Update-Verzeichnis " + Upd() + " liegt keine tavorin"}));

    dialogs.shown.clear();
    w->NurProgramm1->trigger(); // chosen once, not asked again
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "message");
}

TEST_F(UpdateMenu, VersionAndProgramDirectoryKeepTheLauncherRunning) {
    WriteSet("a");
    auto w = Start();
    ShowActive(*w);
    w->Tree->setFocus();
    // Sent without a running event loop, as this entry is not expected to end the program.
    QTest::keyClick(w->Tree, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(dialogs.shown,
              (std::vector<Shown>{{"information", "Information",
                                   "Version: 2.2.0.43 \r\n(startet Programme aus Baumansicht)\r\n"
                                   "Copyright (C) Quibex"}}));

    w->Programmpfadffnen1->trigger();
    // The only start recorded, so showing the version launched nothing.
    EXPECT_EQ(sys.starter.started, (std::vector<StartPlan>{{"xdg-open", {Program()}}}));
    EXPECT_TRUE(w->isVisible());
}

} // namespace
} // namespace tavorin
