#pragma once
// The certificate probe and the keyring live in a module of their own, in the folder "module" of
// the program directory: the libraries they need (Qt Network, libsecret with GLib's GIO) are then
// loaded by the first session that needs them, not by every start. The program holds stand-ins
// that load the module at their first call; a module that is missing or broken is told in German
// as the calls' error.
#include "rdp/ClientLogon.h"

#include <memory>
#include <mutex>
#include <string>

namespace tavorin {

// What the module hands the program. The version comes first and is compared before anything
// else is used: a module of another build may lay out the rest differently.
struct SessionModuleEntry {
    const char* version;
    std::unique_ptr<CertificateProbe> (*makeProbe)();
    std::unique_ptr<Keyring> (*makeKeyring)();
};

// Its place in the program directory. A folder of its own: a shared object right in a folder
// under /usr/lib would have the package run ldconfig, which has nothing to do for it.
inline constexpr const char* kSessionModuleFile = "module/tavorin-session.so";
// The module's one exported symbol: a C function without arguments that returns its entry.
inline constexpr const char* kSessionModuleSymbol = "tavorin_session_module";
using SessionModuleFunction = const SessionModuleEntry* (*)();

// The module at `path`, loaded at the first Entry() and kept for the rest of the run.
class SessionModule {
public:
    explicit SessionModule(std::string path) : m_path(std::move(path)) {}
    SessionModule(const SessionModule&) = delete;
    SessionModule& operator=(const SessionModule&) = delete;

    // The module's entry. Raises Error (German) when the module is missing, cannot be loaded,
    // is none of ours or belongs to another version; a load that failed is not tried again.
    const SessionModuleEntry& Entry();

private:
    struct Close {
        void operator()(void* handle) const;
    };
    const std::string m_path;
    std::mutex m_mutex;
    std::unique_ptr<void, Close> m_handle;
    const SessionModuleEntry* m_entry = nullptr;
    std::string m_problem;
};

// The module's certificate probe, made at the first fetch.
class ModuleProbe : public CertificateProbe {
public:
    explicit ModuleProbe(SessionModule& module) : m_module(module) {}
    std::optional<ServerCertificate> Fetch(const HostPort& host) override;
    void Cancel() override;

private:
    CertificateProbe& Real();
    SessionModule& m_module;
    std::mutex m_mutex;
    std::unique_ptr<CertificateProbe> m_real;
};

// The module's keyring, made at the first call. Without the module no passwords can be kept:
// Available says why, the other calls raise that as Error.
class ModuleKeyring : public Keyring {
public:
    explicit ModuleKeyring(SessionModule& module) : m_module(module) {}
    bool Available(std::string& why) override;
    std::vector<StoredLogon> Find(const LogonKey& account) override;
    bool Store(const LogonKey& key, const Secret& password) override;
    void Remove(const LogonKey& key) override;
    int Count() override;
    int RemoveAll() override;

private:
    Keyring& Real();
    SessionModule& m_module;
    std::mutex m_mutex;
    std::unique_ptr<Keyring> m_real;
};

} // namespace tavorin
