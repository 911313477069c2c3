#pragma once
// The client started as a child of its own session, its standard input a pipe that carries
// the password and is closed at once, its output in a file only the user can read (a pipe
// would break once the launcher ends while the client still writes).
#include "rdp/ClientLogon.h"

#include <string>

namespace tavorin {

class SpawnedClients : public ClientLauncher {
public:
    // `logPath`: where the client's output goes, replaced at every start.
    explicit SpawnedClients(std::string logPath) : m_logPath(std::move(logPath)) {}
    std::unique_ptr<ClientProcess> Start(const StartPlan& plan, Secret input) override;

private:
    std::string m_logPath;
};

} // namespace tavorin
