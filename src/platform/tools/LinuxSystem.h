#pragma once
// The real implementations of the system interfaces, and what the program asks of the system
// directly: names of the user and the machine.
#include "tools/System.h"

#include <string>

namespace tavorin {

// Starts the plan detached through QProcess, in its working folder or the launcher's own;
// failures reach the user through `notifier`.
class ProcessStarter : public ProgramStarter {
public:
    explicit ProcessStarter(Notifier& notifier) : m_notifier(notifier) {}
    bool Start(const StartPlan& plan) override;
    // On PATH, as FindOnPath finds it.
    std::string Find(const std::string& name) override;
    void NotStarted(const std::string& text) override;

private:
    Notifier& m_notifier;
};

// The monotonic clock; ProcessMessages serves the application's events.
class SystemClock : public Clock {
public:
    std::uint32_t Tick() override;
    Moment Now() override;
    void SleepUntil(Moment moment) override;
    void ProcessMessages() override;
};

// This machine's names and places, from the functions below.
class LinuxMachine : public Machine {
public:
    std::string UserName() override;
    std::string HostName() override;
    std::string ProgramFile() override;
    std::string ClientSystemDir() override;
    // Compiled in.
    VersionTexts ProgramVersion() override;
};

// Login name of the effective user ("" when the system cannot tell).
std::string GetLogonUserName();

// Short host name, without any domain part ("" when the system cannot tell).
std::string GetMachineName();

// The full path of the running program's file, from /proc/self/exe ("" when the system cannot
// tell).
std::string RunningProgramFile();

// The program file of a process, from /proc/<pid>/exe; "" when it cannot be read.
std::string ProcessProgramFile(std::uint32_t pid);

// The remote desktop client's system directory: where the first "xfreerdp" on PATH lies, else
// "/usr/bin"; without a trailing "/".
std::string ClientSystemDir();

} // namespace tavorin
