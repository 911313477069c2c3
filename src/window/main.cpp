// Program entry: a thin shell around the main window.
#include "Application.h"
#include "Pictures.h"
#include "QtDialogs.h"
#include "TFMain.h"
#include "instance/SessionWindowList.h"
#include "rdp/ClientProcess.h"
#include "rdp/SessionModule.h"
#include "settings/FileStore.h"
#include "tools/DBusNotifier.h"
#include "tools/Display.h"
#include "tools/LinuxSystem.h"
#include "tools/PosixFile.h"
#include "update/DiskFiles.h"
#include "x11/XcbWindowList.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The directory of the program file, ending in "/", byte for byte.
std::string ProgramDir() {
    if (const std::string exe = tavorin::RunningProgramFile(); !exe.empty())
        return std::filesystem::path(exe).parent_path().native() + "/";
    return QFile::encodeName(QApplication::applicationDirPath()).toStdString() + "/";
}

} // namespace

int main(int argc, char** argv) {
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    const tavorin::DisplayChoice display =
        tavorin::ChooseDisplay({env("QT_QPA_PLATFORM"), env("WAYLAND_DISPLAY"), env("DISPLAY")});
    switch (display) {
    case tavorin::DisplayChoice::None:
        std::fprintf(stderr, "tavorin: Keine grafische Anzeige gefunden (DISPLAY ist nicht "
                             "gesetzt). Bitte in einer grafischen Sitzung starten.\n");
        return 1;
    case tavorin::DisplayChoice::ThroughX11:
        // Wayland itself when XWayland cannot be reached after all.
        setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
        break;
    case tavorin::DisplayChoice::AsChosen:
        break;
    }
    // One malloc arena for every thread: the font thread below would otherwise get an arena
    // of its own, and the configuration fontconfig keeps for the whole run would hold some
    // 400 KiB more memory there than the same data takes on the main heap.
    mallopt(M_ARENA_MAX, 1);
    // The window's first text has Qt read fontconfig's configuration and font caches, the
    // largest single cost before the window can be shown. Read here beside the application's
    // construction, they are ready when Qt asks; the window waits for them.
    std::jthread fonts([] { FcInit(); });
    // As bytes: a set's name need not be UTF-8.
    std::vector<std::string> args(argv + 1, argv + argc);
    // The command line belongs to the program alone. Qt sees none of it, so "-reverse" is a
    // set's name (or one of two ignored arguments) and never turns the window around.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    tavorin::Application app(qtArgc, qtArgv);
    // The choice was for the launcher; the programs it starts choose for themselves.
    if (display == tavorin::DisplayChoice::ThroughX11)
        unsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("tavorin"));
    QApplication::setOrganizationName(QStringLiteral("Quibex"));
    QApplication::setWindowIcon(tavorin::AppIcon());

    // All user-visible text is German, the standard dialogs' buttons included.
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral("qtbase_de"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    fonts.join();
    tavorin::SetAppTitle(QStringLiteral("Tavorin"));
    // Failed starts reach the user as notifications: the window has often closed by then.
    tavorin::DBusNotifier notifier;
    tavorin::ProcessStarter starter(notifier);
    tavorin::SystemClock clock;
    tavorin::QtDialogs dialogs;
    tavorin::FileStore store(tavorin::FileStore::DefaultPath());
    // Running instances are seen by their windows on X11, elsewhere by a lock of the session.
    std::unique_ptr<tavorin::WindowList> windows;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        windows = std::make_unique<tavorin::XcbWindowList>();
    else
        windows = std::make_unique<tavorin::SessionWindowList>();
    tavorin::LinuxMachine machine;
    tavorin::DiskFiles files;
    // The probe and the keyring load their module from the program directory at the first
    // session.
    const std::string programDir = ProgramDir();
    tavorin::SessionModule sessionModule(programDir + tavorin::kSessionModuleFile);
    tavorin::ModuleProbe certificates(sessionModule);
    // The trusted server certificates beside the settings, written the same careful way.
    std::string trustPath = tavorin::FileStore::DefaultPath();
    trustPath.replace(trustPath.size() - 4, 4, ".certs");
    tavorin::FileStore trust(trustPath);
    tavorin::ModuleKeyring keyring(sessionModule);
    tavorin::SpawnedClients clients(tavorin::RuntimeDirFromEnvironment().dir + "/xfreerdp.log");
    tavorin::System system{starter, clock,        dialogs, store,   *windows, machine,
                           files,   certificates, trust,   keyring, clients};
    tavorin::TFMain FMain(system, std::move(args), programDir);
    FMain.show();
    return QApplication::exec();
}
