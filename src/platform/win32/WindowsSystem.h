#pragma once
// The real implementations of the system interfaces on Windows: programs opened through the
// shell, the tick count, this machine's names, and messages in a box of the system's.
#include "rdp/ClientLogon.h"
#include "tools/System.h"

#include <string>
#include <vector>

namespace tavorin {

// Opens files through the shell (ShellExecuteW, verb "open", no working folder, SW_SHOW), with
// the parameter string as it stands; a plan's arguments are quoted so that the program gets
// them back one by one. Failures reach the user through `notifier`.
class ShellStarter : public ProgramStarter {
public:
    explicit ShellStarter(Notifier& notifier) : m_notifier(notifier) {}
    bool Start(const StartPlan& plan) override;
    // Where the system finds a bare name (SearchPathW, ".exe" added when it has no extension).
    std::string Find(const std::string& name) override;
    // "" once opened, else "konnte nicht geöffnet werden: " and the system's own reason.
    std::string Open(const std::string& file, const std::string& params) override;
    void NotStarted(const std::string& text) override;

private:
    Notifier& m_notifier;
};

// A message box of the system's, in front of every window: a program that could not be
// started is said there, also when the launcher has closed its window.
class MessageNotifier : public Notifier {
public:
    bool Notify(const std::string& summary, const std::string& body) override;
};

// GetTickCount and Sleep; ProcessMessages serves the application's events.
class WindowsClock : public Clock {
public:
    std::uint32_t Tick() override;
    Moment Now() override;
    void SleepUntil(Moment moment) override;
    void ProcessMessages() override;
};

// This machine's names and places, from the functions below.
class WindowsMachine : public Machine {
public:
    std::string UserName() override;
    std::string HostName() override;
    std::string ProgramFile() override;
    std::string ClientSystemDir() override;
    // The program file's version resource (GetFileVersionInfoW): its file version, description
    // and copyright in the language it names first.
    VersionTexts ProgramVersion() override;
};

// GetUserNameW ("" when the system cannot tell).
std::string GetLogonUserName();
// GetComputerNameW ("" when the system cannot tell).
std::string GetMachineName();
// GetModuleFileNameW of the program ("" when the system cannot tell).
std::string RunningProgramFile();
// The program's arguments after its own name, as the command line gives them
// (CommandLineToArgvW), in UTF-8.
std::vector<std::string> ProgramArguments();
// The value of the environment variable `name` (any case), "" when it is not set.
std::string EnvironmentValue(const std::string& name);
// The directory of the standard remote desktop client: "windir" followed by "\system32".
std::string ClientSystemDir();

// The remote desktop client mstsc, started through the shell on the connection file. It asks
// for the password and judges the server's certificate itself, so it is handed nothing on its
// standard input and is done with once started.
class ShellClients : public ClientLauncher {
public:
    std::unique_ptr<ClientProcess> Start(const StartPlan& plan, Secret input) override;
};

// What mstsc does itself on Windows: the launcher keeps no passwords and trusts no server
// certificates of its own. Sessions never ask it (win32/SessionStart.cpp); the settings menu's
// "Gespeicherte Kennwörter löschen" learns where the passwords are kept instead.
class MstscLogon : public CertificateProbe, public Keyring {
public:
    std::optional<ServerCertificate> Fetch(const HostPort& host) override;
    void Cancel() override {}
    bool Available(std::string& why) override;
    std::vector<StoredLogon> Find(const LogonKey&) override { return {}; }
    bool Store(const LogonKey&, const Secret&) override { return false; }
    void Remove(const LogonKey&) override {}
    int Count() override { return 0; }
    int RemoveAll() override { return 0; }
};

} // namespace tavorin
