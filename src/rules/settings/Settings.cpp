/*
 * Moves the per-user settings and the host history between the store and plain structs, with one
 * Registry access per function. The start runs through ReadStartGroup, ReadHostHistory and
 * ReadClientGroup; each adds the names that a failed read skipped to the Unread list, and
 * WriteSettings later leaves those values alone. Writers collect their values in the Registry, and
 * nothing reaches the store before CloseKey. Two functions differ: WriteHostHistory goes through
 * Change, which repeats its rule under the store's lock, and DeleteHostHistory uses DeleteKey,
 * which acts at once.
 */
#include "settings/Settings.h"

#include "tools/Error.h"
#include "tools/TextDecode.h"

#include <algorithm>
#include <iterator>

namespace tavorin {

namespace {

// The values of the two groups in their reading order.
constexpr const char* kStartValues[] = {"Standard", "DontClose", "Startrechts", "admin",
                                        "user",     "lastsize",  "fitheight",   "fitwidth"};
// The order must match the reads in ReadClientGroup, as that of the list above must match
// ReadStartGroup: SkippedFrom takes the failed name and what stands after it as not read.
constexpr const char* kClientValues[] = {"nofade", "Console", "mstscpath"};

// A start that ends within the second group or the history never loads the tree, so the size
// box never shows the remembered row: "lastsize" is left as stored, too.
void TreeNotLoaded(Unread* unread) {
    // ReadStartGroup may have listed "lastsize" already when it stopped early; the check keeps it
    // from being listed twice.
    if (unread && std::find(unread->begin(), unread->end(), "lastsize") == unread->end())
        unread->push_back("lastsize");
}

// `name` and the values read after it in `group`, added to `unread`.
template <size_t N>
void SkippedFrom(const char* const (&group)[N], const std::string& name, Unread* unread) {
    if (!unread)
        return;
    // Compares the text, not the pointers, since `name` is a std::string. A name outside the group
    // gives the end, and nothing is added.
    const auto at = std::find_if(std::begin(group), std::end(group),
                                 [&name](const char* n) { return name == n; });
    // The failed value counts as unread itself: a bad "fitheight" adds "fitheight" and "fitwidth",
    // so the close overwrites neither.
    unread->insert(unread->end(), at, std::end(group));
}

// A bad value is named with the file (or registry key) that holds it, for the user to mend it
// there.
[[noreturn]] void RethrowWithFile(const SettingsStore& store, const std::exception& e) {
    const char* in = store.StoreKind() == SettingsStore::Kind::RegistryKey
                         ? " im Registrierungsschlüssel "
                         : " in der Datei ";
    throw Error(std::string(e.what()) + in + store.Name());
}

} // namespace

std::string StoreProblem(SettingsStore& store) {
    std::string why;
    try {
        const std::optional<std::string> text = store.Read();
        if (!text)
            return {};
        RegKeyParse parsed = ParseRegKey(*text, {}); // checked whole, no key kept
        if (parsed.ok)
            return {};
        why = std::move(parsed.error);
    } catch (const SettingsStore::Failure& failure) {
        why = failure.what();
    }
    if (store.StoreKind() == SettingsStore::Kind::RegistryKey)
        return "Die Einstellungen im Registrierungsschlüssel " + store.Name() +
               " können nicht gelesen werden.\n" + why +
               "\n\nBis das behoben ist, werden keine Einstellungen gespeichert.";
    return "Die Einstellungsdatei " + store.Name() + " kann nicht gelesen werden.\n" + why +
           "\n\nBis sie korrigiert oder gelöscht ist, werden keine Einstellungen gespeichert.";
}

bool ReadStartGroup(SettingsStore& store, StartSettings& s, Unread* unread,
                    const std::optional<std::string>& argument) {
    if (argument)
        s.configName = *argument;
    Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true)) {
        // A store that cannot be read (standard error says why) gives the start values.
        if (!argument && s.configName.empty())
            s.configName = "tavorin.ini";
        return true;
    }
    // Each reader below sets this before it touches the store, so the handler at the end knows
    // which value threw.
    const char* at = kStartValues[0]; // the value being read
    const auto readBool = [&reg, &at](const char* name, bool& to) {
        at = name;
        // ReadInteger, which ReadBool calls, throws for a missing value, so without this check a
        // first start would fail here.
        if (reg.ValueExists(name))
            to = reg.ReadBool(name);
    };
    const auto readInteger = [&reg, &at](const char* name, std::int32_t& to) {
        at = name;
        if (reg.ValueExists(name))
            to = reg.ReadInteger(name);
    };
    const auto readString = [&reg, &at](const char* name, std::string& to) {
        at = name;
        to = reg.ReadString(name);
    };
    try {
        if (!argument) {
            readString("Standard", s.configName);
            if (s.configName.empty())
                s.configName = "tavorin.ini";
        }
        readBool("DontClose", s.dontClose);
        readBool("Startrechts", s.startrechts);
        readString("admin", s.adminLogon);
        readString("user", s.userLogon);
        readInteger("lastsize", s.lastSize);
        readInteger("fitheight", s.fitHeight);
        readInteger("fitwidth", s.fitWidth);
        // A stored 0 counts as not set and gives the same numbers that StartSettings starts with.
        if (s.fitHeight == 0)
            s.fitHeight = 80;
        if (s.fitWidth == 0)
            s.fitWidth = 20;
    } catch (const std::exception&) {
        // The error's text ends here and the caller learns only that a read failed, while
        // ReadClientGroup and ReadHostHistory throw it on.
        SkippedFrom(kStartValues, at, unread);
        return false;
    }
    return true;
}

void ReadClientGroup(SettingsStore& store, const std::string& clientDir, ClientSettings& s,
                     Unread* unread) {
    Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    // Moved on by hand before each read: a bad "Console" leaves "Console" and "mstscpath" unread,
    // while s.nofade is already set.
    const char* at = "nofade";
    try {
        if (reg.ValueExists("nofade"))
            s.nofade = reg.ReadBool("nofade");
        at = "Console";
        if (reg.ValueExists("Console"))
            s.console = reg.ReadBool("Console");
        at = "mstscpath";
        s.mstscPath = reg.ReadString("mstscpath");
    } catch (const std::exception& e) {
        SkippedFrom(kClientValues, at, unread);
        TreeNotLoaded(unread);
        RethrowWithFile(store, e);
    }
    if (s.mstscPath.empty())
        s.mstscPath = clientDir;
}

void WriteSettings(SettingsStore& store, const CloseSettings& s, const Unread& unread) {
    Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    // The comparison minds case, so the names below must be spelled as in the two lists at the
    // top. With the default empty list every value is written.
    const auto read = [&unread](const char* name) {
        return std::find(unread.begin(), unread.end(), name) == unread.end();
    };
    if (read("Console"))
        reg.WriteBool("Console", s.console);
    if (read("nofade"))
        reg.WriteBool("nofade", s.nofade);
    if (read("Standard"))
        reg.WriteString("Standard", s.configName);
    if (read("DontClose"))
        reg.WriteBool("DontClose", s.dontClose);
    if (read("Startrechts"))
        reg.WriteBool("Startrechts", s.startrechts);
    if (read("lastsize"))
        reg.WriteInteger("lastsize", s.lastsize);
    if (read("fitwidth"))
        reg.WriteInteger("fitwidth", s.fitWidth);
    if (read("fitheight"))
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

void ReadHostHistory(SettingsStore& store, std::vector<std::string>& hosts, Unread* unread) {
    Registry reg(store);
    if (!reg.OpenKey(kHostsKey, true))
        return;
    try {
        // A missing value reads as "", so the first gap ends the list: with values 1, 2 and 4
        // stored, two hosts are read.
        for (int n = 1;; ++n) {
            std::string host = reg.ReadString(std::to_string(n));
            if (host.empty())
                break;
            hosts.push_back(std::move(host));
        }
    } catch (const std::exception& e) {
        // The second group is read after the history, so it is listed from its first value on,
        // although none of it was tried.
        SkippedFrom(kClientValues, kClientValues[0], unread);
        TreeNotLoaded(unread);
        RethrowWithFile(store, e);
    }
}

HostSlots UpdateHostHistory(HostSlots slots, const std::string& host) {
    // Stays at the last slot when the list is full and the host is new; that slot is then the one
    // overwritten.
    int pos = kHistorySlots;
    for (int k = 1; k <= kHistorySlots; ++k) {
        const std::string& slot = slots[static_cast<size_t>(k - 1)];
        if (slot.empty() || EqualFoldingAscii(slot, host)) {
            pos = k;
            break;
        }
    }
    // Only an exact match ends here. With "srv" in front and "SRV" as the host, pos is 1, nothing
    // shifts, and the new letter case is stored in front.
    if (slots[0] == host)
        return slots;
    // Runs from the back so that each slot is copied before it is overwritten. With a, b, c
    // stored, "B" gives pos 2 and the list B, a, c; "d" gives pos 4 and d, a, b, c.
    for (int k = pos; k >= 2; --k)
        slots[static_cast<size_t>(k - 1)] = slots[static_cast<size_t>(k - 2)];
    slots[0] = host;
    return slots;
}

bool WriteHostHistory(SettingsStore& store, const std::string& host) {
    Registry reg(store);
    return reg.Change(kHostsKey, [&host](Registry& key) {
        // A box left empty must not put an empty slot in front, which would hide the list.
        if (Trim(host).empty())
            return;
        // Change runs this function twice, so the list is built afresh from `key` each time; one
        // kept outside would carry the first run's result into the second.
        HostSlots slots;
        // All slots are read before any is written. A value of the wrong type throws here, and
        // Change then leaves the store as it was.
        for (int k = 1; k <= kHistorySlots; ++k)
            slots[static_cast<size_t>(k - 1)] = key.ReadString(std::to_string(k));
        slots = UpdateHostHistory(std::move(slots), host);
        for (int k = 1; k <= kHistorySlots; ++k)
            key.WriteString(std::to_string(k), slots[static_cast<size_t>(k - 1)]);
    });
}

void DeleteHostHistory(SettingsStore& store) {
    Registry reg(store);
    if (reg.OpenKey(kSettingsKey, true))
        reg.DeleteKey("rdphosts");
    reg.CloseKey();
}

} // namespace tavorin
