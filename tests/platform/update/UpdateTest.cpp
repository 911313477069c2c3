// The update commands on real files: an update directory with stand-ins for the updater and the
// editor, file times set by the test, and scripted answers.
#include "support/Fakes.h"
#include "support/TempDir.h"
#include "update/DiskFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace tavorin {
namespace {

// What the update commands ask of the system besides the files.
struct StarterAndDialogs {
    test::RecordingStarter starter;
    test::ScriptedDialogs dialogs;
};

namespace fs = std::filesystem;
using Shown = test::ScriptedDialogs::Shown;

// An even second, so that it and the next share one slot of the two-second date stamp.
constexpr time_t kProgramTime = 1780000000;

// Sets access and modification time to the same whole second. The ASSERT leaves only this helper
// when it fails; the calling test is marked as failed but runs on.
void SetTime(const std::string& path, time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Gives the stamp expected from FileAge for a file of time `t`: the time is broken down as local
// time first and then packed.
std::int64_t AgeOf(time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return PackFileAge(local);
}

// Names in a directory, to see that no temporary file was left behind.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // The order in which a directory is iterated is unspecified, so the names are sorted before a
    // test compares them with a fixed list. Subfolders are listed too, but not what is in them.
    std::sort(names.begin(), names.end());
    return names;
}

// The program directory with the running program and its data directory, the update directory
// with a newer program, the updater, the editor and the set's file.
class UpdateCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("programm/tavorin", "alt");
        SetTime(program, kProgramTime);
        dir.Write("programm/daten/tavorin.ini", "[A]\nRoot=lokal\n");
        StandIn("programm/settavorin");
        dir.Write("upd/tavorin", "neu");
        // Two seconds is the smallest step that is sure to reach the next slot of the date stamp,
        // so by default the update directory holds a newer program.
        SetTime(upd + "tavorin", kProgramTime + 2);
        StandIn("upd/simpleupdate");
        StandIn("upd/settavorin");
        dir.Write("upd/tavorin.ini", "[A]\nRoot=zentral\n");
    }
    // An executable that the starter takes for a program; the recording starter never runs it.
    void StandIn(const std::string& name) {
        fs::permissions(dir.Write(name, "#!/bin/sh\nexit 0\n"), fs::perms::owner_all);
    }
    // The expected record of a single message box. "Titel" has to match the title given to each
    // UpdateEnv; questions are recorded with an empty title instead.
    std::vector<Shown> Message(const std::string& text) const {
        return {{"message", "Titel", text}};
    }

    // The order of the members matters: the paths below are built from `dir`, `local` from
    // `dataDir`, and `env` from `files` and `sys`, and members are initialised in the order of
    // their declaration. Being first, `dir` is also destroyed last.
    test::TempDir dir;
    StarterAndDialogs sys;
    test::ScriptedDialogs& dialogs = sys.dialogs;
    DiskFiles files;
    UpdateEnv env{files, sys.starter, sys.dialogs, "Titel"};
    const std::string program = dir / "programm/tavorin";
    const std::string dataDir = dir / "programm/daten/";
    const std::string local = dataDir + "tavorin.ini";
    const std::string upd = dir / "upd/";
};

TEST_F(UpdateCommands, FileAgeAndExistenceCountFilesOnly) {
    EXPECT_TRUE(files.FileExists(program));
    EXPECT_EQ(files.FileAge(program), AgeOf(kProgramTime));
    fs::create_symlink(program, dir / "verweis");
    EXPECT_TRUE(files.FileExists(dir / "verweis"));
    // A directory, a missing name and a path that leads through a regular file all count as no
    // file, and their age is -1. The link checked above counts, because it is followed to the
    // program.
    for (const std::string& notAFile : {dataDir, dataDir + "fehlt", program + "/x"}) {
        EXPECT_FALSE(files.FileExists(notAFile)) << notAFile;
        EXPECT_EQ(files.FileAge(notAFile), -1) << notAFile;
    }
}

TEST_F(UpdateCommands, ProgramUpdateOnlyForAStrictlyNewerFile) {
    const std::string question = "Auf dem Aktualisierungs-Verzeichnis liegt eine neuere "
                                 "Tavorin-Datei. Soll diese jetzt aktualisiert werden?";
    // The updater is told the new file, the installed program to replace and the name of the set's
    // file, in this order.
    const StartPlan updater{upd + "simpleupdate", {upd + "tavorin", program, "tavorin.ini"}};
    struct Case {
        time_t updateTime;
        std::optional<bool> answer;
        bool asked;
        AfterUpdate after;
    };
    // The stamps decide, not the seconds: with an even start, +0 and +1 fall in the same slot and
    // count as equal, while +2 falls in the next and brings the question. The case 400 days on
    // changes the year in the stamp as well, where the newer file must still compare as greater.
    for (const Case& c : {
             Case{kProgramTime - 10, {}, false, AfterUpdate::Nothing},
             Case{kProgramTime, {}, false, AfterUpdate::Nothing},
             Case{kProgramTime + 1, {}, false, AfterUpdate::Nothing}, // same two seconds
             Case{kProgramTime + 2, false, true, AfterUpdate::Nothing},
             Case{kProgramTime + 2, true, true, AfterUpdate::End},
             Case{kProgramTime + 86400 * 400, true, true, AfterUpdate::End},
         }) {
        SetTime(upd + "tavorin", c.updateTime);
        StarterAndDialogs fresh;
        UpdateEnv e{files, fresh.starter, fresh.dialogs, "Titel"};
        // An answer is queued only where the question is expected. Dialogs and starter are new in
        // each round, so the records compared below hold nothing from earlier cases.
        if (c.answer)
            fresh.dialogs.answers.push_back({*c.answer, ""});
        const long offset = static_cast<long>(c.updateTime - kProgramTime);

        EXPECT_EQ(UpdateProgram(e, upd, program, "tavorin.ini"), c.after) << offset;
        const std::vector<Shown> asked{{"confirm", "", question}};
        // The full list is compared: after a "no" the question stands alone, without the message
        // that the version is current.
        EXPECT_EQ(fresh.dialogs.shown, c.asked ? asked : Message("Sie haben die aktuelle Version."))
            << offset;
        const std::vector<StartPlan> started = c.after == AfterUpdate::End
                                                   ? std::vector<StartPlan>{updater}
                                                   : std::vector<StartPlan>{};
        EXPECT_EQ(fresh.starter.started, started) << offset;
    }
}

TEST_F(UpdateCommands, ProgramUpdateWithoutAProgramFileInTheUpdateDirectory) {
    dir.Write("datei", "kein Verzeichnis");
    fs::remove(upd + "tavorin");
    fs::create_directory(dir / "leer");
    fs::create_directory(dir / "leer/tavorin");
    // Four ways to have no program there: the file is removed, a directory bears its name, the
    // update path is itself a file, or it does not exist. All must give the same message, with the
    // path as it was passed in.
    for (const std::string& updateDir : {upd, dir / "leer/", dir / "datei/", dir / "fehlt/"}) {
        StarterAndDialogs fresh;
        UpdateEnv e{files, fresh.starter, fresh.dialogs, "Titel"};
        EXPECT_EQ(UpdateProgram(e, updateDir, program, "tavorin.ini"), AfterUpdate::Nothing);
        EXPECT_EQ(fresh.dialogs.shown,
                  Message("Im Update-Verzeichnis " + updateDir + " liegt keine tavorin"));
        EXPECT_TRUE(fresh.starter.started.empty());
    }
}

TEST_F(UpdateCommands, ConfigurationUpdateReplacesTheLocalFileOnJa) {
    // The mode is narrowed to read and write for the owner beforehand, so that the check after the
    // update can tell whether the replaced file still has the mode of the old one.
    fs::permissions(local, fs::perms::owner_read | fs::perms::owner_write);
    dialogs.answers.push_back({true, ""});
    EXPECT_EQ(UpdateConfiguration(env, upd, dataDir, "tavorin.ini"), AfterUpdate::ReloadTree);
    EXPECT_EQ(dialogs.shown,
              (std::vector<Shown>{
                  {"confirm", "", "Soll die Konfiguration von \"" + upd + "\" gelesen werden?"}}));
    EXPECT_EQ(test::TempDir::Read(local), "[A]\nRoot=zentral\n");
    EXPECT_EQ(fs::status(local).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Only the file itself may be in the data folder now; a temporary file left by the copy would
    // show up as a second name.
    EXPECT_EQ(Names(dataDir), std::vector<std::string>{"tavorin.ini"});

    // A set that has no local file yet gets one.
    dir.Write("upd/technik.ini", "[A]\nRoot=Technik\n");
    dialogs.answers.push_back({true, ""});
    EXPECT_EQ(UpdateConfiguration(env, upd, dataDir, "technik.ini"), AfterUpdate::ReloadTree);
    EXPECT_EQ(test::TempDir::Read(dataDir + "technik.ini"), "[A]\nRoot=Technik\n");
    EXPECT_TRUE(sys.starter.started.empty());
}

TEST_F(UpdateCommands, ConfigurationUpdateThatStopsLeavesTheLocalFile) {
    fs::create_directory(dir / "upd2");
    fs::create_directory(dir / "upd2/tavorin.ini");
    struct Case {
        std::string updateDir;
        std::vector<test::ScriptedDialogs::Answer> answers;
        std::vector<Shown> shown;
    };
    // Only the first case gets as far as the question. Where the server file is missing, or a
    // directory has its name, the error comes without asking, so no answer is queued.
    for (const Case& c : {
             Case{upd,
                  {{false, ""}},
                  {{"confirm", "", "Soll die Konfiguration von \"" + upd + "\" gelesen werden?"}}},
             Case{dir / "fehlt/",
                  {},
                  Message("Updatefehler: die Datei \"" + dir / "fehlt/tavorin.ini" +
                          "\" ist nicht vorhanden.")},
             Case{dir / "upd2/",
                  {},
                  Message("Updatefehler: die Datei \"" + dir / "upd2/tavorin.ini" +
                          "\" ist nicht vorhanden.")},
         }) {
        StarterAndDialogs fresh;
        fresh.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        UpdateEnv e{files, fresh.starter, fresh.dialogs, "Titel"};
        EXPECT_EQ(UpdateConfiguration(e, c.updateDir, dataDir, "tavorin.ini"), AfterUpdate::Nothing)
            << c.updateDir;
        EXPECT_EQ(fresh.dialogs.shown, c.shown) << c.updateDir;
        EXPECT_EQ(test::TempDir::Read(local), "[A]\nRoot=lokal\n") << c.updateDir;
    }
}

// The server file vanishes while the question is open: the copy fails, the old file stays
// whole, and the tree is loaded again all the same.
TEST_F(UpdateCommands, ConfigurationCopyThatFailsKeepsTheOldFile) {
    // Deletes the server file inside the question, before the scripted answer is returned. The
    // check that the file exists has already passed by then, so the failure comes from the copy
    // itself.
    struct VanishingDialogs : test::ScriptedDialogs {
        std::string path;
        bool Confirm(const std::string& text) override {
            fs::remove(path);
            return ScriptedDialogs::Confirm(text);
        }
    } vanishing;
    vanishing.path = upd + "tavorin.ini";
    vanishing.answers.push_back({true, ""});
    UpdateEnv e{files, sys.starter, vanishing, "Titel"};
    EXPECT_EQ(UpdateConfiguration(e, upd, dataDir, "tavorin.ini"), AfterUpdate::ReloadTree);
    ASSERT_EQ(vanishing.shown.size(), 2u);
    // Record 0 is the question, record 1 the failure. Message returns a list of one, hence the
    // index.
    EXPECT_EQ(vanishing.shown[1],
              Message("Kopieren fehlgeschlagen: " + upd + "tavorin.ini: nicht vorhanden")[0]);
    EXPECT_EQ(test::TempDir::Read(local), "[A]\nRoot=lokal\n");
}

TEST_F(UpdateCommands, ReplaceWithCopyIsAllOrNothing) {
    // The 7 extra bytes make the last read a short one for any buffer of a whole number of
    // kilobytes.
    std::string big(200 * 1024 + 7, '\0'); // more than one read's worth
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 251);
    // The first term alone repeats every 256 bytes; the second shifts the pattern, so that a block
    // copied twice or to the wrong place would be noticed. Byte 0 is 0, for example, while byte
    // 256 is 7 * 256 + 1, which is 1 after the cast.
    const std::string source = dir.Write("quelle.ini", big);
    ASSERT_EQ(files.ReplaceWithCopy(source, local), std::nullopt);
    EXPECT_EQ(test::TempDir::Read(local), big);
    // An update directory that is the data folder itself copies the file onto itself.
    ASSERT_EQ(files.ReplaceWithCopy(local, local), std::nullopt);
    EXPECT_EQ(test::TempDir::Read(local), big);

    // Sources that cannot be copied, a target that cannot be replaced: nothing changes and
    // nothing is left behind.
    fs::create_directory(dataDir + "ordner.ini");
    dir.Write("programm/daten/ordner.ini/drin", "x");
    // Each says where and why.
    struct Case {
        std::string source, target;
        CopyFailure failure;
    };
    // The failure names the side that caused it: the source when it is missing or a directory, the
    // target when a directory stands in its place. For a target in a missing folder it names the
    // folder, with its slash, and not the file.
    for (const Case& c : {
             Case{dir / "fehlt.ini", local, {dir / "fehlt.ini", ENOENT, ""}},
             Case{upd, local, {upd, EISDIR, ""}},
             Case{source, dataDir + "ordner.ini", {dataDir + "ordner.ini", EISDIR, ""}},
             Case{source, dir / "keinordner/tavorin.ini", {dir / "keinordner/", ENOENT, ""}},
         }) {
        EXPECT_EQ(files.ReplaceWithCopy(c.source, c.target), c.failure)
            << c.source << " " << c.target;
        // Checked after each case, so a failed copy can neither have changed the local file, nor
        // left a temporary one beside it, nor emptied the folder that stood in for a target.
        EXPECT_EQ(test::TempDir::Read(local), big);
        EXPECT_EQ(Names(dataDir), (std::vector<std::string>{"ordner.ini", "tavorin.ini"}));
        EXPECT_EQ(Names(dataDir + "ordner.ini"), std::vector<std::string>{"drin"});
    }
}

TEST_F(UpdateCommands, EditorHandOffs) {
    const StartPlan serverEditor{upd + "/settavorin", {"tavorin.ini"}};
    const std::string bare = upd.substr(0, upd.size() - 1);
    struct Case {
        std::string updateDir;
        std::vector<StartPlan> started;
        std::vector<Shown> shown;
        AfterUpdate after;
    };
    // A precondition of the last case: an empty update directory turns into the path
    // "/tavorin.ini" at the root of the file system. If that file existed, the editor would be
    // started instead of the message shown.
    ASSERT_FALSE(fs::exists("/tavorin.ini"));
    // EditServerFile joins directory and name with a slash of its own, so it expects the directory
    // without one. It looks for the set's file first: where that is missing, nothing is started
    // and the program goes on.
    for (const Case& c : {
             Case{bare, {{bare + "/settavorin", {"tavorin.ini"}}}, {}, AfterUpdate::End},
             // A slash of its own stays: the path has two.
             Case{upd, {{upd + "/settavorin", {"tavorin.ini"}}}, {}, AfterUpdate::End},
             Case{dir / "fehlt",
                  {},
                  Message("Konnte Datei " + dir / "fehlt/tavorin.ini" + " nicht finden!"),
                  AfterUpdate::Nothing},
             Case{"", {}, Message("Konnte Datei /tavorin.ini nicht finden!"), AfterUpdate::Nothing},
         }) {
        StarterAndDialogs fresh;
        UpdateEnv e{files, fresh.starter, fresh.dialogs, "Titel"};
        EXPECT_EQ(EditServerFile(e, c.updateDir, "tavorin.ini"), c.after) << c.updateDir;
        EXPECT_EQ(fresh.starter.started, c.started) << c.updateDir;
        EXPECT_EQ(fresh.dialogs.shown, c.shown) << c.updateDir;
    }

    // Here the directory is passed with its slash, unlike above. The loop used starters of its
    // own, so `sys.starter` holds just this one start.
    EXPECT_EQ(EditLocalFile(sys.starter, dir / "programm/", "technik.ini"), AfterUpdate::End);
    EXPECT_EQ(sys.starter.started,
              (std::vector<StartPlan>{{dir / "programm/settavorin", {"technik.ini"}}}));
}

} // namespace
} // namespace tavorin
