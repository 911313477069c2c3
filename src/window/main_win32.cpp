// Program entry on Windows: the main window with the system's classes of win32/.
#include "Application.h"
#include "QtDialogs.h"
#include "TFMain.h"
#include "tools/Path.h"
#include "win32/RegistryStore.h"
#include "win32/Win32WindowList.h"
#include "win32/WindowsFiles.h"
#include "win32/WindowsSystem.h"

#include <QApplication>
#include <QTranslator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // In UTF-8 from the system's command line: argv holds the names in the code page, where an
    // umlaut may be lost.
    std::vector<std::string> args = tavorin::ProgramArguments();
    // The command line belongs to the program alone: Qt sees none of it.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    tavorin::Application app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("tavorin"));
    QApplication::setOrganizationName(QStringLiteral("Quibex"));

    // All user-visible text is German, the standard dialogs' buttons included; Qt's German
    // texts are part of the program file.
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral(":/i18n/qtbase_de.qm")))
        QApplication::installTranslator(&qtGerman);

    tavorin::SetAppTitle(QStringLiteral("Tavorin"));
    // Failed starts are said in a box of the system's: the window has often closed by then.
    tavorin::MessageNotifier notifier;
    tavorin::ShellStarter starter(notifier);
    tavorin::WindowsClock clock;
    tavorin::QtDialogs dialogs;
    tavorin::RegistryStore store;
    tavorin::Win32WindowList windows;
    tavorin::WindowsMachine machine;
    tavorin::WindowsFiles files;
    // mstsc asks for the password and judges certificates itself: the launcher keeps none, and
    // the store for trusted certificates is never written.
    tavorin::MstscLogon logon;
    tavorin::RegistryStore trust("Software\\Quibex\\Tavorin\\Zertifikate");
    tavorin::ShellClients clients;
    tavorin::System system{starter, clock, dialogs, store, windows, machine,
                           files,   logon, trust,   logon, clients};

    std::string programDir = tavorin::RunningProgramFile();
    programDir.resize(tavorin::LastSeparator(programDir) + 1); // "" when unknown: the current
    tavorin::TFMain FMain(system, std::move(args), programDir);
    FMain.show();
    return QApplication::exec();
}
