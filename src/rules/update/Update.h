#pragma once
// The update commands of the settings menu: the program and the configuration from the update
// directory, the hand-off to the configuration editor. The decisions live here; the file system
// is reached through UpdateFiles (the real one: update/DiskFiles.h).
#include "ProgramNames.h"
#include "tools/System.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace tavorin {

// File names looked for in the program and the update directory.
inline constexpr const char* kProgramFile = "tavorin" TAVORIN_PROGRAM_SUFFIX;
inline constexpr const char* kUpdaterFile = "simpleupdate" TAVORIN_PROGRAM_SUFFIX;
inline constexpr const char* kEditorFile = "settavorin" TAVORIN_PROGRAM_SUFFIX;

// Why a copy failed: the file or folder where it failed, the system's error number there, and
// for a folder the user may not write to, its owner's login name. Where the system words its
// errors itself (Windows), `why` holds its text, and `error` is not looked at.
struct CopyFailure {
    std::string path;
    int error = 0;
    std::string owner;
    std::string why{};
    bool operator==(const CopyFailure&) const = default;
};

// What the update commands ask of the file system.
class UpdateFiles {
public:
    virtual ~UpdateFiles() = default;
    // True when `path` is a file; a directory does not count.
    virtual bool FileExists(const std::string& path) = 0;
    // The modification time as PackFileAge gives it; -1 for a missing file or a directory.
    virtual std::int64_t FileAge(const std::string& path) = 0;
    // Puts a copy of `source` in the place of `target`: either `target` then holds the whole
    // copy, or it is left as it was (also when it did not exist). nullopt when the copy is in
    // place, else why it is not.
    virtual std::optional<CopyFailure> ReplaceWithCopy(const std::string& source,
                                                       const std::string& target) = 0;
};

// The text after "Kopieren fehlgeschlagen: ": the place and the reason, and for a folder the
// user may not write to, whose it is (on a packaged install the sets belong to the
// administrator).
std::string CopyFailureText(const CopyFailure& failure);

// A local time packed into the file-system date stamp: the date (years since 1980, month, day)
// in the upper 16 bits, the time (hours, minutes, seconds halved) in the lower, so that later
// times are larger numbers and times within the same two seconds are equal. The stamp is
// compared as an unsigned 32-bit number, so years from 2044 on still count as later. -1 for a
// year the stamp cannot hold (before 1980, after 2107).
std::int64_t PackFileAge(const std::tm& local);

// What the window does once a command has run.
enum class AfterUpdate {
    Nothing,    // the command stopped or is done; the launcher goes on as it was
    ReloadTree, // the configuration was (or was to be) replaced: load the tree again
    End,        // a program took over: the launcher ends without writing its settings
};

// What the commands need of the system. `title` is the caption of the plain messages (the
// application title).
struct UpdateEnv {
    UpdateFiles& files;
    ProgramStarter& starter;
    UserDialogs& dialogs;
    std::string title;
};

// Makes sure `updateDir` names a directory ending in "/": an empty one is asked for with the
// folder browser "Updateverzeichnis". False when the user cancels; `updateDir` then stays empty.
// A directory already set is taken as it is, without looking whether it exists.
bool EnsureUpdateDir(UserDialogs& dialogs, std::string& updateDir);

// The parameter string of the updater: the new program file, the running one, the set's name.
std::string ProgramUpdateParams(const std::string& updateDir, const std::string& programFile,
                                const std::string& configName);

// The program update from `updateDir` (as EnsureUpdateDir left it): only when the update
// directory holds a strictly newer program file than the running `programFile`, and the user
// agrees, the updater of the update directory is started and the launcher ends.
AfterUpdate UpdateProgram(UpdateEnv& env, const std::string& updateDir,
                          const std::string& programFile, const std::string& configName);

// The configuration update from `updateDir` (as EnsureUpdateDir left it): the set's file of the
// update directory replaces the one in `dataDir` once the user agrees. After the attempt, failed
// or not, the tree is to be loaded again.
AfterUpdate UpdateConfiguration(UpdateEnv& env, const std::string& updateDir,
                                const std::string& dataDir, const std::string& configName);

// The editor of the update directory on the set's file there. `updateDir` is taken as it stands,
// also when empty, and "/" is always put between it and the names.
AfterUpdate EditServerFile(UpdateEnv& env, const std::string& updateDir,
                           const std::string& configName);

// The editor beside the program on the local set. It is not looked for again: the command is
// enabled only when the editor was there at start.
AfterUpdate EditLocalFile(ProgramStarter& starter, const std::string& programDir,
                          const std::string& configName);

} // namespace tavorin
