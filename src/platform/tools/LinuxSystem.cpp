/*
 * Starts programs detached, supplies the steady clock and event pumping, and looks up user, host
 * and program paths. The LinuxMachine methods only forward to the free functions further down,
 * which report a failed lookup through their return value instead of throwing. Nothing here is
 * cached, so each call asks the system again.
 */
#include "tools/LinuxSystem.h"

#include "tools/Shell.h"
#include "update/VersionInfo.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace tavorin {

bool ProcessStarter::Start(const StartPlan& plan) {
    QStringList args;
    for (const std::string& a : plan.args)
        args << QString::fromStdString(a);
    // The arguments travel as a list with no shell between, so spaces and quotes in them need no
    // escaping. True means the program was launched, not that it goes on running.
    return QProcess::startDetached(QString::fromStdString(plan.program), args,
                                   QString::fromStdString(plan.workingDir));
}

std::string ProcessStarter::Find(const std::string& name) {
    return FindOnPath(name);
}

void ProcessStarter::NotStarted(const std::string& text) {
    m_notifier.Notify("Start fehlgeschlagen", text);
}

std::uint32_t SystemClock::Tick() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned differences stay
    // right across it: 5 - 4294967290 gives 11.
    return static_cast<std::uint32_t>(ms.count());
}

Clock::Moment SystemClock::Now() {
    return std::chrono::steady_clock::now();
}

void SystemClock::SleepUntil(Moment moment) {
    std::this_thread::sleep_until(moment);
}

void SystemClock::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Keep serving input without spinning a core at full load.
    QThread::usleep(200);
}

std::string LinuxMachine::UserName() {
    return GetLogonUserName();
}

std::string LinuxMachine::HostName() {
    return GetMachineName();
}

std::string LinuxMachine::ProgramFile() {
    return RunningProgramFile();
}

std::string LinuxMachine::ClientSystemDir() {
    // The qualification matters: a bare name would find this method itself and recurse without
    // end.
    return tavorin::ClientSystemDir();
}

VersionTexts LinuxMachine::ProgramVersion() {
    return ProgramVersionTexts();
}

std::string GetLogonUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    return {};
}

std::string GetMachineName() {
    char buf[256] = {};
    // The last byte stays zero, so even a truncated name is terminated.
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    std::string name(buf);
    // "desk.lan" becomes "desk".
    if (auto dot = name.find('.'); dot != std::string::npos)
        name.resize(dot);
    return name;
}

std::string RunningProgramFile() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.native();
}

std::string ProcessProgramFile(std::uint32_t pid) {
    if (pid == 0)
        return {};
    std::error_code error;
    const std::filesystem::path exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : exe.native();
}

std::string ClientSystemDir() {
    const std::string client = FindOnPath("xfreerdp");
    return client.empty() ? "/usr/bin" : std::filesystem::path(client).parent_path().native();
}

} // namespace tavorin
