/*
 * Runs the update and editor commands as a chain of checks that stops at the first one that fails,
 * reaching files, dialogs and program starts only through the interfaces passed in.
 * EnsureUpdateDir has to come before UpdateProgram and UpdateConfiguration, because both append
 * file names straight to the directory text. The AfterUpdate result is the only thing handed back,
 * and the caller has to act on it; nothing is remembered between calls.
 */
#include "update/Update.h"

#include "tools/Error.h"
#include "tools/Path.h"
#include "tools/Shell.h"

namespace tavorin {

std::int64_t PackFileAge(const std::tm& local) {
    const int year = local.tm_year + 1900;
    // The year field has seven bits, so 1980 + 127 = 2107 is the last year that fits.
    if (year < 1980 || year > 2107)
        return -1;
    const std::uint32_t date = static_cast<std::uint32_t>(year - 1980) << 9 |
                               static_cast<std::uint32_t>(local.tm_mon + 1) << 5 |
                               static_cast<std::uint32_t>(local.tm_mday);
    // A leap second (60) halves to 30, still inside the five bits.
    const std::uint32_t time = static_cast<std::uint32_t>(local.tm_hour) << 11 |
                               static_cast<std::uint32_t>(local.tm_min) << 5 |
                               static_cast<std::uint32_t>(local.tm_sec / 2);
    // Example: 2024-03-15 13:45:31 gives date 44<<9 | 3<<5 | 15 = 22639 and time 13<<11 | 45<<5 |
    // 15 = 28079, together 1483697583. Widening happens after the unsigned arithmetic, so a stamp
    // is never negative and -1 sorts below all of them.
    return static_cast<std::int64_t>(date << 16 | time);
}

std::string CopyFailureText(const CopyFailure& failure) {
    // A ready-made text in `why` wins; the error number is turned into words only when `why` is
    // empty.
    std::string text =
        failure.path + ": " + (failure.why.empty() ? FileErrorText(failure.error) : failure.why);
    if (failure.owner == "root")
        text += " (der Ordner gehört dem Administrator; nur er kann die Konfiguration hier ändern)";
    else if (!failure.owner.empty())
        text += " (der Ordner gehört " + failure.owner + ")";
    return text;
}

bool EnsureUpdateDir(UserDialogs& dialogs, std::string& updateDir) {
    if (updateDir.empty()) {
        std::string chosen;
        if (!dialogs.SelectDirectory("Updateverzeichnis", chosen))
            return false;
        // Assigned only after the dialog was accepted, so a cancel cannot leave a half-chosen path
        // behind.
        updateDir = chosen;
    }
    // The empty test must come first, since back() on an empty string is undefined.
    if (updateDir.empty() || !IsPathSeparator(updateDir.back()))
        updateDir += kPathSeparator;
    return true;
}

std::string ProgramUpdateParams(const std::string& updateDir, const std::string& programFile,
                                const std::string& configName) {
    // Unquoted, as the updater expects it.
    return updateDir + kProgramFile + " " + programFile + " " + configName;
}

AfterUpdate UpdateProgram(UpdateEnv& env, const std::string& updateDir,
                          const std::string& programFile, const std::string& configName) {
    const std::string newProgram = updateDir + kProgramFile;
    if (!env.files.FileExists(newProgram)) {
        env.dialogs.MessageBox(env.title, "Im Update-Verzeichnis " + updateDir + " liegt keine " +
                                              kProgramFile);
        return AfterUpdate::Nothing;
    }
    // Equal stamps count as current, so files within the same two seconds offer no update. A
    // running file without a readable age (-1) loses to any dated new one.
    if (env.files.FileAge(programFile) >= env.files.FileAge(newProgram)) {
        env.dialogs.MessageBox(env.title, "Sie haben die aktuelle Version.");
        return AfterUpdate::Nothing;
    }
    if (!env.dialogs.Confirm("Auf dem Aktualisierungs-Verzeichnis liegt eine neuere "
                             "Tavorin-Datei. Soll diese jetzt aktualisiert werden?"))
        return AfterUpdate::Nothing;
    // The updater is started from the update directory, not from the program's own.
    RunWithParams(env.starter, updateDir + kUpdaterFile,
                  ProgramUpdateParams(updateDir, programFile, configName), "Aktualisierung");
    return AfterUpdate::End;
}

AfterUpdate UpdateConfiguration(UpdateEnv& env, const std::string& updateDir,
                                const std::string& dataDir, const std::string& configName) {
    const std::string source = updateDir + configName;
    if (!env.files.FileExists(source)) {
        env.dialogs.MessageBox(env.title,
                               "Updatefehler: die Datei \"" + source + "\" ist nicht vorhanden.");
        return AfterUpdate::Nothing;
    }
    if (!env.dialogs.Confirm("Soll die Konfiguration von \"" + updateDir + "\" gelesen werden?"))
        return AfterUpdate::Nothing;
    // A filled optional means failure, so this branch runs when the copy did not succeed; the
    // reload is returned either way.
    if (const auto failure = env.files.ReplaceWithCopy(source, dataDir + configName))
        env.dialogs.MessageBox(env.title, "Kopieren fehlgeschlagen: " + CopyFailureText(*failure));
    return AfterUpdate::ReloadTree;
}

AfterUpdate EditServerFile(UpdateEnv& env, const std::string& updateDir,
                           const std::string& configName) {
    const std::string serverFile = updateDir + kPathSeparator + configName;
    if (!env.files.FileExists(serverFile)) {
        env.dialogs.MessageBox(env.title, "Konnte Datei " + serverFile + " nicht finden!");
        return AfterUpdate::Nothing;
    }
    // The editor receives the bare set name, not the full path checked above.
    RunWithParams(env.starter, updateDir + kPathSeparator + kEditorFile, configName, "Editor");
    return AfterUpdate::End;
}

AfterUpdate EditLocalFile(ProgramStarter& starter, const std::string& programDir,
                          const std::string& configName) {
    RunWithParams(starter, programDir + kEditorFile, configName, "Editor");
    return AfterUpdate::End;
}

} // namespace tavorin
