#pragma once
// Running the built launcher from a program directory of its own, with recording stand-ins
// first on PATH, and looking at its windows through the X tools, as a user's desktop would.
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// Slow machines and sanitizers make every step slower; this only bounds a wait that fails.
inline constexpr std::chrono::seconds kPatience{60};

// Polls until `done` holds; false when it still does not after `limit`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience);

struct ToolResult {
    int exitCode = -1;
    std::string out; // standard output; standard error is dropped
};
// Runs a program found on PATH and waits for it.
ToolResult RunTool(const std::vector<std::string>& argv);

std::string ShortHostName();

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r);

// X11 windows by id, as xdotool prints them.
std::vector<std::string> VisibleWindowsOf(pid_t pid);
std::string WindowName(const std::string& id);
std::optional<Rect> ClientRect(const std::string& id);
// The client area grown by the window manager's _NET_FRAME_EXTENTS.
std::optional<Rect> FrameRect(const std::string& id);
std::string ActiveWindow();
void Click(int x, int y);
void Key(const std::string& key);
// Asks the window manager to close each window, as its close button does, in one go: the
// requests leave together, so the programs close at the same moment.
void CloseAtOnce(const std::vector<std::string>& ids);

// What a stand-in recorded about one of its starts.
struct StartRecord {
    std::string dir; // working directory
    std::vector<std::string> args;
};

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Writes a file of the program's "daten/" directory.
    void WriteSet(const std::string& name, const std::string& text) const;
    // A plain file (no execute bit) under the sandbox; returns its path.
    std::string WriteDocument(const std::string& name) const;
    // A recording stand-in beside the launcher's program file (such as its editor).
    void WriteProgramStandIn(const std::string& name) const;

    // The launcher's program directory, ending in "/".
    const std::string& ProgramDir() const { return m_program; }

    // Starts the launcher copy with `args`; false when it could not be started.
    bool Start(const std::vector<std::string>& args);
    pid_t Pid() const { return m_pid; }
    bool Running();
    // The exit code (128 + signal for a killed launcher); nullopt when it did not end in time.
    std::optional<int> WaitExit();
    std::string LauncherOutput() const;

    // XDG_CONFIG_HOME of the launcher.
    std::string ConfigHome() const { return m_root + "/config"; }
    // A further start, in the same environment, of the launcher file at `path` under the
    // sandbox: "programm/tavorin" is the one Start uses; another path gets a copy (folders
    // made as needed). Returns its process id, -1 when it could not be started. It is ended
    // with the sandbox.
    pid_t StartFile(const std::string& path, const std::vector<std::string>& args = {});
    bool Running(pid_t pid);
    // As WaitExit, for a process of StartFile.
    std::optional<int> WaitExit(pid_t pid);

    // Sets an environment variable for the starts that follow.
    void SetEnv(const std::string& key, const std::string& value) {
        m_env.emplace_back(key, value);
    }
    // The directory the launcher runs in, which its starts inherit.
    const std::string& WorkDir() const { return m_work; }
    // The launcher's XDG_RUNTIME_DIR, made before it starts.
    std::string RuntimeDir() const { return m_root + "/runtime"; }
    // Starts of the stand-in `program` ("aufzeichner", "xdg-open", "xfreerdp",
    // "x-terminal-emulator" or "ping", all first on PATH, or one beside the program) recorded so
    // far.
    std::vector<StartRecord> Starts(const std::string& program) const;

private:
    void CopyProgram(const std::string& exe) const;
    void WriteStandIn(const std::string& dir, const std::string& name) const;
    pid_t Spawn(const std::string& exe, const std::vector<std::string>& args,
                const std::string& log);
    void Kill(pid_t pid);

    std::string m_root;
    std::string m_program;
    std::string m_work;
    std::string m_log;
    pid_t m_pid = -1;
    std::optional<int> m_exit;
    std::vector<std::pair<std::string, std::string>> m_env;
    std::vector<pid_t> m_others;
    std::vector<std::pair<pid_t, int>> m_otherExits;
};

} // namespace e2e
