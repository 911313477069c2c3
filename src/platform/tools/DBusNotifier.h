#pragma once
// Desktop notifications through the freedesktop notification service on the session bus.
#include "tools/System.h"

namespace tavorin {

class DBusNotifier : public Notifier {
public:
    // Waits for the service's answer (at most a few seconds each), so that a launcher closing
    // right afterwards has handed the notification over. False without a session bus or
    // without a service on it.
    bool Notify(const std::string& summary, const std::string& body) override;
};

} // namespace tavorin
