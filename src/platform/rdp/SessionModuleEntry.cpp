// The session module's entry (built into tavorin-session.so only): the real certificate probe
// and keyring, made for the program's stand-ins (rdp/SessionModule.h).
#include "rdp/SecretKeyring.h"
#include "rdp/SessionModule.h"
#include "rdp/TlsProbe.h"
#include "update/VersionInfo.h"

extern "C" __attribute__((visibility("default"))) const tavorin::SessionModuleEntry*
tavorin_session_module() {
    static const std::string version = tavorin::ProgramVersionTexts().fileVersion;
    static const tavorin::SessionModuleEntry entry{
        version.c_str(),
        []() -> std::unique_ptr<tavorin::CertificateProbe> {
            return std::make_unique<tavorin::TlsProbe>();
        },
        []() -> std::unique_ptr<tavorin::Keyring> {
            return std::make_unique<tavorin::SecretKeyring>();
        },
    };
    return &entry;
}
