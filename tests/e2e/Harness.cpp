#include "Harness.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace e2e {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Tested before the clock, so the condition is tried at least once even with a zero limit,
        // and once more after the sleep that passes the deadline.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

// The result borrows the characters of `strings`: these must outlive the spawn call and stay
// unchanged until then. The const_cast is there because the spawn functions take char* arrays,
// which end at the null pointer.
std::vector<char*> ArgPointers(const std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (const std::string& s : strings)
        p.push_back(const_cast<char*>(s.c_str()));
    p.push_back(nullptr);
    return p;
}

// Folds both kinds of ending into one number, as a shell does: a normal exit 3 gives 3, and death
// by SIGKILL (9) gives 137.
int ExitCode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Written text may still sit in the stream's buffer, so a full disk could go unseen without
    // the flush. A failed open ends up here too.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// "KEY=value" entries of the test's environment, with `overrides` replacing or adding keys.
std::vector<std::string>
Environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        // The "=" is part of the comparison, so an override of HOME drops "HOME=/x" but keeps
        // "HOMEPAGE=/y".
        for (const auto& [key, value] : overrides)
            replaced = replaced || entry.compare(0, key.size() + 1, key + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [key, value] : overrides)
        env.push_back(key + "=" + value);
    return env;
}

} // namespace

ToolResult RunTool(const std::vector<std::string>& argv) {
    int fds[2];
    // Close-on-exec keeps both original pipe ends out of the started program; the copy that dup2
    // puts on its standard output does not carry the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args = ArgPointers(argv);
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end before reading, or the read loop would never see the
    // end of the output.
    close(fds[1]);
    ToolResult result;
    if (err == 0) {
        char buf[4096];
        ssize_t n;
        // The output is drained before the wait: a tool that fills the pipe would block and never
        // exit. A read interrupted by a signal is tried again.
        while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                result.out.append(buf, static_cast<size_t>(n));
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.exitCode = ExitCode(status);
    }
    close(fds[0]);
    return result;
}

std::string ShortHostName() {
    return Trimmed(RunTool({"hostname", "-s"}).out);
}

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

std::vector<std::string> VisibleWindowsOf(pid_t pid) {
    // The exit code is not looked at: a search without a match leaves no output and so gives an
    // empty list.
    const ToolResult r =
        RunTool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
    std::vector<std::string> ids;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            ids.push_back(line);
    return ids;
}

std::string WindowName(const std::string& id) {
    const ToolResult r = RunTool({"xdotool", "getwindowname", id});
    // An empty string stands for a failed lookup as well as for a window without a name.
    return r.exitCode == 0 ? Trimmed(r.out) : std::string();
}

std::optional<Rect> ClientRect(const std::string& id) {
    const ToolResult r = RunTool({"xwininfo", "-id", id});
    if (r.exitCode != 0)
        return std::nullopt;
    Rect rect;
    // Each pattern is tried on each line, and the leading blank in it skips the indentation. Only
    // when all four numbers were found is the rectangle returned, so a partly filled one never
    // gets out.
    int found = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const char* l = line.c_str();
        found += std::sscanf(l, " Absolute upper-left X: %d", &rect.x) == 1;
        found += std::sscanf(l, " Absolute upper-left Y: %d", &rect.y) == 1;
        found += std::sscanf(l, " Width: %d", &rect.w) == 1;
        found += std::sscanf(l, " Height: %d", &rect.h) == 1;
    }
    return found == 4 ? std::optional<Rect>(rect) : std::nullopt;
}

std::optional<Rect> FrameRect(const std::string& id) {
    const ToolResult r = RunTool({"xprop", "-id", id, "-notype", "_NET_FRAME_EXTENTS"});
    int left, right, top, bottom;
    // The property lists left, right, top, bottom in that order. When the window lacks it, the
    // text does not match and there is no frame rectangle.
    if (r.exitCode != 0 || std::sscanf(r.out.c_str(), "_NET_FRAME_EXTENTS = %d, %d, %d, %d", &left,
                                       &right, &top, &bottom) != 4)
        return std::nullopt;
    std::optional<Rect> c = ClientRect(id);
    if (!c)
        return std::nullopt;
    // With extents 1, 1, 30, 1 a client area at 100,130 of 800x600 becomes a frame at 99,100 of
    // 802x631.
    return Rect{c->x - left, c->y - top, c->w + left + right, c->h + top + bottom};
}

std::string ActiveWindow() {
    return Trimmed(RunTool({"xdotool", "getactivewindow"}).out);
}

// No --sync: it waits for a motion that never comes when the pointer is already there. The
// server takes the move and the click in order anyway.
void Click(int x, int y) {
    RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void Key(const std::string& key) {
    RunTool({"xdotool", "key", key});
}

void CloseAtOnce(const std::vector<std::string>& ids) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and that object must be released too. Without
    // a display no request is sent and the caller is not told.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const auto atom = [c](const char* name) {
        // The reply is allocated by the library and belongs to the caller; free accepts the null
        // of a failed request.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    };
    const xcb_atom_t close = atom("_NET_CLOSE_WINDOW");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const std::string& id : ids) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        // The ids are read as decimal numbers, the form xdotool prints.
        e.window = static_cast<xcb_window_t>(std::stoul(id));
        e.type = close;
        e.data.data32[0] = XCB_CURRENT_TIME;
        e.data.data32[1] = 2; // from a pager or a tool, as a user's click there
        // The event goes to the root window, where the window manager listens with these masks,
        // and names the window to close inside. It is queued in the connection's buffer and need
        // not leave yet.
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    }
    // A round trip before leaving: requests of a connection that closes at once can be lost.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// ---------------------------------------------------------------------------------------------

Sandbox::Sandbox() {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string;
    // afterwards it holds the real path.
    std::string pattern = (fs::temp_directory_path() / "tavorin-e2e-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    m_root = fs::canonical(pattern).string(); // the stand-ins record resolved directories
    // Only this path ends in a slash: file names are appended to it directly, while the other
    // directories need one added.
    m_program = m_root + "/programm/";
    m_work = m_root + "/arbeit";
    m_log = m_root + "/starts";
    for (const char* dir : {"programm/daten", "arbeit", "starts", "bin", "home", "config"})
        fs::create_directories(m_root + "/" + dir);
    fs::create_directory(RuntimeDir());
    fs::permissions(RuntimeDir(), fs::perms::owner_all);
    // ping only needs to be there: the terminal that would run it is a stand-in too.
    for (const char* name : {"aufzeichner", "xdg-open", "xfreerdp", "x-terminal-emulator", "ping"})
        WriteStandIn(m_root + "/bin/", name);
}

// Its windows go too before the next test looks: a launcher left on the display would make
// the next one a second instance.
void Sandbox::Kill(pid_t pid) {
    // Needs a child that has not been reaped, as Running has just confirmed; until then its
    // process id cannot pass to another process. The wait below is needed because the display
    // server drops the windows shortly after the death, not with it.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    WaitFor([pid] { return VisibleWindowsOf(pid).empty(); }, std::chrono::seconds(5));
}

Sandbox::~Sandbox() {
    if (Running())
        Kill(m_pid);
    for (pid_t pid : m_others)
        if (Running(pid))
            Kill(pid);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

// The script writes its working directory and then each argument, each ended by a NUL, since
// arguments may contain blanks and newlines. Shell process 123 writes ".123" and renames it to
// "xdg-open.123", so each process has its own record.
void Sandbox::WriteStandIn(const std::string& dir, const std::string& name) const {
    const std::string path = dir + name;
    // The rename lets a record appear only once it is whole.
    WriteFile(path, "#!/bin/sh\n"
                    "tmp='" +
                        m_log +
                        "/.'$$\n"
                        "printf '%s\\0' \"$(pwd -P)\" \"$@\" >\"$tmp\" && mv \"$tmp\" '" +
                        m_log + "/" + name + ".'$$\n");
    fs::permissions(path, fs::perms::owner_all);
}

void Sandbox::WriteProgramStandIn(const std::string& name) const {
    WriteStandIn(m_program, name);
}

void Sandbox::WriteSet(const std::string& name, const std::string& text) const {
    WriteFile(m_program + "daten/" + name, text);
}

std::string Sandbox::WriteDocument(const std::string& name) const {
    const std::string path = m_root + "/" + name;
    WriteFile(path, "%PDF-1.4\n");
    return path;
}

// Copied, not linked: the program finds its directory, and the session module in it, through
// /proc/self/exe.
void Sandbox::CopyProgram(const std::string& exe) const {
    const fs::path module = fs::path(exe).parent_path() / "module";
    fs::create_directories(module);
    fs::copy_file(TAVORIN_BINARY, exe, fs::copy_options::overwrite_existing);
    fs::copy_file(TAVORIN_SESSION_MODULE, module / "tavorin-session.so",
                  fs::copy_options::overwrite_existing);
}

bool Sandbox::Start(const std::vector<std::string>& args) {
    // Forgets the exit of an earlier launcher; otherwise Running would report the new one as
    // ended.
    m_exit.reset();
    const std::string exe = m_program + "tavorin";
    CopyProgram(exe);
    m_pid = Spawn(exe, args, m_root + "/launcher.log");
    return m_pid > 0;
}

pid_t Sandbox::StartFile(const std::string& path, const std::vector<std::string>& args) {
    const std::string exe = m_root + "/" + path;
    // An existing copy is left alone: an earlier start may still be executing it, and Linux
    // refuses to write to a running program file.
    if (!fs::exists(exe))
        CopyProgram(exe);
    // Numbered by the successful starts so far, so the first writes launcher.1.log and parallel
    // launchers keep separate logs.
    const pid_t pid =
        Spawn(exe, args, m_root + "/launcher." + std::to_string(m_others.size() + 1) + ".log");
    if (pid > 0)
        m_others.push_back(pid);
    return pid;
}

bool Sandbox::Running(pid_t pid) {
    // The stored exits come first, because waitpid can no longer report a child that was already
    // collected.
    for (const auto& [ended, code] : m_otherExits)
        if (ended == pid)
            return false;
    int status = 0;
    // WNOHANG makes this a glance: it returns 0 at once while the child runs.
    if (waitpid(pid, &status, WNOHANG) != pid)
        return true;
    m_otherExits.emplace_back(pid, ExitCode(status));
    return false;
}

std::optional<int> Sandbox::WaitExit(pid_t pid) {
    WaitFor([this, pid] { return !Running(pid); });
    for (const auto& [ended, code] : m_otherExits)
        if (ended == pid)
            return code;
    return std::nullopt;
}

pid_t Sandbox::Spawn(const std::string& exe, const std::vector<std::string>& args,
                     const std::string& out) {
    const char* path = std::getenv("PATH");
    std::vector<std::pair<std::string, std::string>> overrides = {
        {"PATH", m_root + "/bin" + (path ? ":" + std::string(path) : std::string())},
        {"HOME", m_root + "/home"},
        {"XDG_CONFIG_HOME", m_root + "/config"},
        {"XDG_RUNTIME_DIR", RuntimeDir()},
    };
    overrides.insert(overrides.end(), m_env.begin(), m_env.end());
    // Both `env` and `argv` must live until the spawn call, since the pointer arrays made below
    // refer to their strings.
    const std::vector<std::string> env = Environment(overrides);
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, m_work.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added, so standard error follows standard output
    // into the log opened just before.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argp = ArgPointers(argv);
    std::vector<char*> envp = ArgPointers(env);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? pid : -1;
}

bool Sandbox::Running() {
    // Without a started launcher m_pid is -1, which would make waitpid collect any child, such as
    // one from StartFile, and lose its exit code.
    if (m_pid <= 0 || m_exit)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    m_exit = ExitCode(status);
    return false;
}

std::optional<int> Sandbox::WaitExit() {
    WaitFor([this] { return !Running(); });
    // Still empty when the wait ran out or nothing was started.
    return m_exit;
}

std::string Sandbox::LauncherOutput() const {
    return ReadFile(m_root + "/launcher.log");
}

// The records come in directory order, which need not be the order of the starts.
std::vector<StartRecord> Sandbox::Starts(const std::string& program) const {
    std::vector<StartRecord> starts;
    for (const fs::directory_entry& e : fs::directory_iterator(m_log)) {
        // A prefix test: rfind from position 0 can match only at the start. Unfinished records
        // begin with a dot and are passed over.
        if (e.path().filename().string().rfind(program + ".", 0) != 0)
            continue;
        const std::string text = ReadFile(e.path().string());
        std::vector<std::string> fields;
        // Cuts at each NUL, so "/w\0-a\0\0" gives "/w", "-a" and an empty argument, which is kept.
        // The first field is the directory, the rest are the arguments.
        for (size_t from = 0, nul; (nul = text.find('\0', from)) != std::string::npos;
             from = nul + 1)
            fields.push_back(text.substr(from, nul - from));
        if (fields.empty())
            continue;
        starts.push_back({fields.front(), {fields.begin() + 1, fields.end()}});
    }
    return starts;
}

} // namespace e2e
