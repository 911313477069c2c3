#include "rdp/SessionStart.h"

#include "rdp/ConnectionFile.h"
#include "rdp/DisplaySizes.h"
#include "rdp/QuickConnect.h"
#include "rdp/SessionOptions.h"
#include "tools/Error.h"
#include "tools/LinuxSystem.h"
#include "tools/PosixFile.h"
#include "tools/Shell.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace tavorin {

namespace {

[[noreturn]] void RaiseFileError(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        throw Error("Ungültiger Dateiname");
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
    case EISDIR: // a directory where the file goes
        throw Error("Dateizugriff verweigert");
    default:
        throw Error("E/A-Fehler " + std::to_string(err));
    }
}

} // namespace

std::string WriteConnectionFile(const ConnectionFilePlace& place, const std::string& text) {
    const Fd dir(OpenRuntimeDir(place));
    if (dir.get() < 0)
        RaiseFileError(errno);

    // A fresh name, created exclusively: an existing file or link there is never opened.
    std::random_device entropy;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = std::string(kConnectionFileName) + "." + std::to_string(entropy());
        fd = ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        if (fd < 0 && errno != EEXIST)
            RaiseFileError(errno);
    }
    if (fd < 0)
        RaiseFileError(EEXIST);
    Fd file(fd);
    int err = 0;
    if (!WriteAll(file.get(), text) || ::fsync(file.get()) != 0)
        err = errno;
    if (!file.Close() && err == 0)
        err = errno;
    if (err == 0 && ::renameat(dir.get(), temp.c_str(), dir.get(), kConnectionFileName) != 0)
        err = errno;
    if (err != 0) {
        ::unlinkat(dir.get(), temp.c_str(), 0);
        RaiseFileError(err);
    }
    return place.dir + "/" + kConnectionFileName;
}

void StartRdpSession(ProgramStarter& starter, const SessionRequest& r, std::string& mstscPath) {
    const SessionOptions options =
        ParseSessionOptions(r.options, {r.userLogon, r.adminLogon, GetLogonUserName()});
    const ScreenChoice screen = ChooseScreen(r.sizeRow, options.standardClient, r.screenWidth,
                                             r.screenHeight, r.fitWidth, r.fitHeight);
    const std::string path = WriteConnectionFile(
        RuntimeDirFromEnvironment(), ConnectionFileText(ConnectionFileLines(options, screen)));
    const std::string client = ChooseClient(mstscPath, options.standardClient, ClientSystemDir());
    RunWithParams(starter, client, QuoteArgument(path), r.what);
}

void StartPing(ProgramStarter& starter, const std::string& host) {
    const bool haveAlternative = !FindOnPath("x-terminal-emulator").empty();
    const StartPlan plan = PingPlan(haveAlternative ? "x-terminal-emulator" : "xterm", host);
    if (!starter.Start(plan))
        ReportNotStarted(starter, plan.program, "Ping");
}

} // namespace tavorin
