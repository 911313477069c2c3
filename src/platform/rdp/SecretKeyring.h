#pragma once
// Passwords kept in the desktop's keyring through the Secret Service (libsecret), one item per
// host, domain and user name.
#include "rdp/ClientLogon.h"

namespace tavorin {

class SecretKeyring : public Keyring {
public:
    // Available only while a Secret Service runs on the session bus; nothing is started.
    bool Available(std::string& why) override;
    std::vector<StoredLogon> Find(const LogonKey& account) override;
    bool Store(const LogonKey& key, const Secret& password) override;
    void Remove(const LogonKey& key) override;
    int Count() override;
    int RemoveAll() override;
};

} // namespace tavorin
