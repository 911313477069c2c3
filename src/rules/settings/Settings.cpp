#include "settings/Settings.h"

#include "tools/TextDecode.h"

namespace tavorin {

bool ReadStartGroup(SettingsStore& store, StartSettings& s) {
    Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true)) {
        // A store that cannot be read (standard error says why) gives the start values.
        if (s.configName.empty())
            s.configName = "tavorin.ini";
        return true;
    }
    const auto readBool = [&reg](const char* name, bool& to) {
        if (reg.ValueExists(name))
            to = reg.ReadBool(name);
    };
    const auto readInteger = [&reg](const char* name, std::int32_t& to) {
        if (reg.ValueExists(name))
            to = reg.ReadInteger(name);
    };
    try {
        s.configName = reg.ReadString("Standard");
        if (s.configName.empty())
            s.configName = "tavorin.ini";
        readBool("DontClose", s.dontClose);
        readBool("Startrechts", s.startrechts);
        s.adminLogon = reg.ReadString("admin");
        s.userLogon = reg.ReadString("user");
        readInteger("lastsize", s.lastSize);
        readInteger("fitheight", s.fitHeight);
        readInteger("fitwidth", s.fitWidth);
        if (s.fitHeight == 0)
            s.fitHeight = 80;
        if (s.fitWidth == 0)
            s.fitWidth = 20;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void ReadClientGroup(SettingsStore& store, const std::string& clientDir, ClientSettings& s) {
    Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    if (reg.ValueExists("nofade"))
        s.nofade = reg.ReadBool("nofade");
    if (reg.ValueExists("Console"))
        s.console = reg.ReadBool("Console");
    s.mstscPath = reg.ReadString("mstscpath");
    if (s.mstscPath.empty())
        s.mstscPath = clientDir;
    s.labelsSet = true;
}

void WriteSettings(SettingsStore& store, const CloseSettings& s) {
    Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    reg.WriteBool("Console", s.console);
    reg.WriteBool("nofade", s.nofade);
    reg.WriteString("Standard", s.configName);
    reg.WriteBool("DontClose", s.dontClose);
    reg.WriteBool("Startrechts", s.startrechts);
    reg.WriteInteger("lastsize", s.lastsize);
    reg.WriteInteger("fitwidth", s.fitWidth);
    reg.WriteInteger("fitheight", s.fitHeight);
    reg.CloseKey();
}

void WriteLogonNames(SettingsStore& store, const std::string& user, const std::string& admin) {
    Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    reg.WriteString("User", user);
    reg.WriteString("Admin", admin);
    reg.CloseKey();
}

void WriteMstscPath(SettingsStore& store, const std::string& dir) {
    Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    reg.WriteString("mstscpath", dir);
    reg.CloseKey();
}

void ReadHostHistory(SettingsStore& store, std::vector<std::string>& hosts) {
    Registry reg(store);
    if (!reg.OpenKey(kHostsKey, true))
        return;
    for (int n = 1;; ++n) {
        std::string host = reg.ReadString(std::to_string(n));
        if (host.empty())
            break;
        hosts.push_back(std::move(host));
    }
}

HostSlots UpdateHostHistory(HostSlots slots, const std::string& host) {
    int pos = kHistorySlots;
    for (int k = 1; k <= kHistorySlots; ++k) {
        const std::string& slot = slots[static_cast<size_t>(k - 1)];
        if (slot.empty() || EqualFoldingAscii(slot, host)) {
            pos = k;
            break;
        }
    }
    if (slots[0] == host)
        return slots;
    for (int k = pos; k >= 2; --k)
        slots[static_cast<size_t>(k - 1)] = slots[static_cast<size_t>(k - 2)];
    slots[0] = host;
    return slots;
}

bool WriteHostHistory(SettingsStore& store, const std::string& host) {
    Registry reg(store);
    if (!reg.OpenKey(kHostsKey, true))
        return false;
    // A box left empty must not put an empty slot in front, which would hide the whole list.
    if (Trim(host).empty())
        return true;
    HostSlots slots;
    for (int k = 1; k <= kHistorySlots; ++k)
        slots[static_cast<size_t>(k - 1)] = reg.ReadString(std::to_string(k));
    slots = UpdateHostHistory(std::move(slots), host);
    for (int k = 1; k <= kHistorySlots; ++k)
        reg.WriteString(std::to_string(k), slots[static_cast<size_t>(k - 1)]);
    reg.CloseKey();
    return true;
}

void DeleteHostHistory(SettingsStore& store) {
    Registry reg(store);
    if (reg.OpenKey(kSettingsKey, true))
        reg.DeleteKey("rdphosts");
    reg.CloseKey();
}

} // namespace tavorin
