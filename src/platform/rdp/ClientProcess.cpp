/*
 * Starts the RDP client as a separate process and hands it the secret input through a pipe on its
 * standard input, not through its arguments. Start opens the log, spawns the client with its
 * output going there, writes the input and returns an object holding the process id and log path.
 * That object then tells whether the client has ended and what it wrote.
 */
#include "rdp/ClientProcess.h"

#include "tools/Error.h"
#include "tools/PosixFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tavorin {

namespace {

class SpawnedClient : public ClientProcess {
public:
    SpawnedClient(pid_t pid, std::string logPath) : m_pid(pid), m_logPath(std::move(logPath)) {}
    std::uint32_t Pid() const override { return static_cast<std::uint32_t>(m_pid); }
    // Does not block, and gives no value while the client runs. waitpid hands out the status only
    // once, and the pid may then go to another process, so the result is kept. Exit code 3 gives
    // 3, an end by SIGKILL 128 + 9 = 137, and a child that can no longer be waited for 255.
    std::optional<int> Ended() override {
        if (m_status)
            return m_status;
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            m_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        else if (done < 0 && errno == ECHILD)
            m_status = 255;
        return m_status;
    }
    std::string Output() override {
        std::ifstream in(m_logPath, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        constexpr size_t kKeep = 64 * 1024;
        // Keeps the end of the log: of 70000 bytes the first 4464 go and 65536 stay.
        return text.size() > kKeep ? text.substr(text.size() - kKeep) : text;
    }

private:
    pid_t m_pid;
    std::string m_logPath;
    std::optional<int> m_status;
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnActions() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnActions() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

std::unique_ptr<ClientProcess> SpawnedClients::Start(const StartPlan& plan, Secret input) {
    // The output file: new each time, the user's own, never through a link.
    const int log =
        ::open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (log < 0)
        throw Error("Das Protokoll des RDP-Clients kann nicht angelegt werden: " + m_logPath +
                    ": " + std::strerror(errno));
    Fd logFd(log);
    int pipeFds[2];
    // If the client inherited a copy of the write end, its input would never reach an end. The
    // dup2 actions below give it descriptors 0 to 2, which stay open across exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw Error(std::string("E/A-Fehler ") + std::to_string(errno));
    Fd readEnd(pipeFds[0]);
    Fd writeEnd(pipeFds[1]);

    SpawnActions spawn;
    posix_spawn_file_actions_adddup2(&spawn.actions, readEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&spawn.actions, logFd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&spawn.actions, logFd.get(), STDERR_FILENO);
    if (!plan.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&spawn.actions, plan.workingDir.c_str());
    // A session of its own: the client outlives the launcher and its terminal, if any.
    sigset_t defaults;
    // An ignored signal stays ignored across exec, so SIGPIPE is set back to its default for the
    // client.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&spawn.attributes, &defaults);
    posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> args{plan.program};
    args.insert(args.end(), plan.args.begin(), plan.args.end());
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until posix_spawn returns.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = posix_spawn(&pid, plan.program.c_str(), &spawn.actions, &spawn.attributes,
                                  argv.data(), environ);
    if (error != 0) {
        if (error == ENOENT)
            throw Error("Der RDP-Client '" + plan.program +
                        "' ist nicht installiert (Paket freerdp2-x11)");
        throw Error("Der RDP-Client '" + plan.program +
                    "' kann nicht gestartet werden: " + std::strerror(error));
    }
    // With our own read end closed, a write to a client that has gone fails instead of filling the
    // pipe.
    readEnd.Close();
    // Far below the pipe's capacity: the write never waits for the client. A client that is
    // already gone must not take the launcher with it.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    const bool written = WriteAll(writeEnd.get(), input.View());
    sigaction(SIGPIPE, &before, nullptr);
    input.Wipe();
    // Only now does the client see the end of its input.
    writeEnd.Close();
    // The client has been spawned by now, so a failed write is only reported and the caller still
    // gets the object to watch it.
    if (!written)
        std::fprintf(stderr, "tavorin: Kennwort nicht an den RDP-Client übergeben: %s\n",
                     std::strerror(errno));
    return std::make_unique<SpawnedClient>(pid, m_logPath);
}

} // namespace tavorin
