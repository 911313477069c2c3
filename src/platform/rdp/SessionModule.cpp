#include "rdp/SessionModule.h"

#include "tools/Error.h"
#include "update/VersionInfo.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <link.h>

namespace tavorin {

namespace {

// True for a shared object of this machine's kind whose program headers or loaded segments
// reach beyond the end of the file, as a copy cut short leaves it. The system loader maps such
// segments all the same, and the first touch of a page past the end kills the program
// (SIGBUS); anything else that is wrong the loader tells itself.
bool CutShort(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::uint64_t>(in.tellg());
    ElfW(Ehdr) header{};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    if (header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)) > size)
        return true;
    in.seekg(static_cast<std::streamoff>(header.e_phoff));
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment))
            return true;
        if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > size)
            return true;
    }
    return false;
}

} // namespace

void SessionModule::Close::operator()(void* handle) const {
    dlclose(handle);
}

const SessionModuleEntry& SessionModule::Entry() {
    const std::lock_guard lock(m_mutex);
    if (m_entry)
        return *m_entry;
    if (!m_problem.empty())
        throw Error(m_problem);

    const std::string module = "Das Modul für Remotedesktop-Sitzungen '" + m_path + "'";
    const std::string reinstall = ". Bitte Tavorin neu installieren.";
    std::error_code error;
    if (!std::filesystem::exists(m_path, error)) {
        m_problem = module + " fehlt" + reinstall;
        throw Error(m_problem);
    }
    if (CutShort(m_path)) {
        m_problem = module + " ist unvollständig" + reinstall;
        throw Error(m_problem);
    }
    // Every symbol bound now, so that one missing is told here and not by a crash later. The
    // code stays mapped after dlclose: the libraries it brought in register exit handlers.
    std::unique_ptr<void, Close> handle(
        dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!handle) {
        std::string why = dlerror();
        if (why.starts_with(m_path + ": "))
            why.erase(0, m_path.size() + 2);
        m_problem = module + " lässt sich nicht laden (" + why + ")" + reinstall;
        throw Error(m_problem);
    }
    const auto function =
        reinterpret_cast<SessionModuleFunction>(dlsym(handle.get(), kSessionModuleSymbol));
    const SessionModuleEntry* entry = function ? function() : nullptr;
    if (!entry || !entry->version) {
        m_problem = module + " ist kein Modul von Tavorin" + reinstall;
        throw Error(m_problem);
    }
    const std::string version = ProgramVersionTexts().fileVersion;
    if (entry->version != version) {
        m_problem = module + " gehört zu Version " + entry->version + ", das Programm ist " +
                    "Version " + version + reinstall;
        throw Error(m_problem);
    }
    m_handle = std::move(handle);
    m_entry = entry;
    return *m_entry;
}

CertificateProbe& ModuleProbe::Real() {
    const std::lock_guard lock(m_mutex);
    if (!m_real)
        m_real = m_module.Entry().makeProbe();
    return *m_real;
}

std::optional<ServerCertificate> ModuleProbe::Fetch(const HostPort& host) {
    return Real().Fetch(host);
}

void ModuleProbe::Cancel() {
    // Without a probe made no fetch runs: nothing to load for that.
    const std::lock_guard lock(m_mutex);
    if (m_real)
        m_real->Cancel();
}

Keyring& ModuleKeyring::Real() {
    const std::lock_guard lock(m_mutex);
    if (!m_real)
        m_real = m_module.Entry().makeKeyring();
    return *m_real;
}

bool ModuleKeyring::Available(std::string& why) {
    Keyring* real = nullptr;
    try {
        real = &Real();
    } catch (const Error& e) {
        why = e.what();
        return false;
    }
    return real->Available(why);
}

std::vector<StoredLogon> ModuleKeyring::Find(const LogonKey& account) {
    return Real().Find(account);
}

bool ModuleKeyring::Store(const LogonKey& key, const Secret& password) {
    return Real().Store(key, password);
}

void ModuleKeyring::Remove(const LogonKey& key) {
    Real().Remove(key);
}

int ModuleKeyring::Count() {
    return Real().Count();
}

int ModuleKeyring::RemoveAll() {
    return Real().RemoveAll();
}

} // namespace tavorin
