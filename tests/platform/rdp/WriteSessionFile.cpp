// Writes the connection file for an option string exactly as the launcher does, starting
// nothing, and prints the file's path. For the check against a real client and server.
// Usage: write_session_file OPTIONS ROW SCREEN_WIDTH SCREEN_HEIGHT
#include "rdp/SessionStart.h"
#include "support/Fakes.h"
#include "tools/Error.h"
#include "tools/LinuxSystem.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OPTIONS ROW SCREEN_WIDTH SCREEN_HEIGHT\n", argv[0]);
        return 2;
    }
    tavorin::test::RecordingStarter starter;
    std::string mstscPath;
    try {
        tavorin::StartRdpSession(starter,
                                 {argv[1], std::atoi(argv[2]), std::atoi(argv[3]),
                                  std::atoi(argv[4]), 20, 80, "", "", "",
                                  tavorin::GetLogonUserName(), tavorin::ClientSystemDir()},
                                 mstscPath);
    } catch (const tavorin::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (starter.started.size() != 1 || starter.started[0].args.size() != 1)
        return 1;
    std::printf("%s\n", starter.started[0].args[0].c_str());
    return 0;
}
