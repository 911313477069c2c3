#pragma once
// The settings store in the registry of the current user: the key
// HKEY_CURRENT_USER\Software\Quibex\Tavorin with its subkeys, handed to the rules as the text
// of a registry export.
#include "tools/System.h"

#include <string>

namespace tavorin {

// Read gives the key and its subkeys as a registry export: REG_SZ as "text", REG_DWORD as
// dword:, every other type as its hex form (hex(2): for REG_EXPAND_SZ), so that the rules read
// them as the registry would hand them out. Update writes back exactly what the rules changed:
// values set (REG_SZ, REG_DWORD, the hex forms with their own type), values and keys deleted;
// one process at a time, through a mutex of the session named after the key. The registry
// writes each value whole; a write refused halfway (a policy that forbids the key) leaves the
// values before it written, and says which one failed.
class RegistryStore : public SettingsStore {
public:
    // `subKey` below HKEY_CURRENT_USER.
    explicit RegistryStore(std::string subKey = "Software\\Quibex\\Tavorin");

    std::string Name() const override { return "HKEY_CURRENT_USER\\" + m_subKey; }
    Kind StoreKind() const override { return Kind::RegistryKey; }
    // nullopt while the key does not exist.
    std::optional<std::string> Read() override;
    void Update(const std::function<std::string(std::optional<std::string>)>& change) override;

private:
    std::string m_subKey;
};

} // namespace tavorin
