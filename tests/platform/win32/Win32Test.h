#pragma once
// What the Windows platform tests share: where the test programs lie, a wait for what another
// process does, and programs run for their output.
#include "win32/Win32.h"
#include "win32/WindowsSystem.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace tavorin::test {

// The folder of this test program, with its separator.
inline std::string TestDir() {
    std::string dir = RunningProgramFile();
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

// The helper program beside the tests (Helper.cpp).
inline std::string HelperPath() {
    return TestDir() + "win32_helper.exe";
}

// Waits until `done` holds, looking again every 20 ms, for at most 30 s: what another process
// does takes its time under Wine, and no fixed pause stands in for it.
inline bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The whole text of `path` ("" when it cannot be read).
inline std::string FileText(const std::string& path) {
    std::ifstream in(std::filesystem::path(Wide(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `commandLine` hidden and returns what it wrote to its standard output, once it ended.
inline std::string Output(const std::string& commandLine) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0))
        return {};
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = write;
    start.hStdError = write;
    PROCESS_INFORMATION process{};
    std::wstring line = Wide(commandLine);
    const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &start, &process);
    ::CloseHandle(write);
    std::string out;
    if (started) {
        char buffer[4096];
        DWORD n = 0;
        while (::ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0)
            out.append(buffer, n);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    ::CloseHandle(read);
    return out;
}

// Sets an environment variable of this process, and so of the programs it starts, for one
// scope.
class ScopedVariable {
public:
    ScopedVariable(const std::string& name, const std::string& value) : m_name(Wide(name)) {
        m_old = EnvironmentValue(name);
        ::SetEnvironmentVariableW(m_name.c_str(), Wide(value).c_str());
    }
    ~ScopedVariable() {
        ::SetEnvironmentVariableW(m_name.c_str(), m_old.empty() ? nullptr : Wide(m_old).c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::wstring m_name;
    std::string m_old;
};

} // namespace tavorin::test
