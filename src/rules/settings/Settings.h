#pragma once
// The per-user settings: which values there are, the order they are read in, what a failed
// read skips, and what the close writes. The window hands in its state as plain values and
// takes back what was read.
#include "settings/Registry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavorin {

inline constexpr const char* kSettingsKey = "\\Software\\Quibex\\Tavorin";
inline constexpr const char* kHostsKey = "\\Software\\Quibex\\Tavorin\\RDPHosts";

// The first group, read at start without exactly one argument.
struct StartSettings {
    std::string configName;
    bool dontClose = false;
    bool startrechts = false;
    std::string adminLogon;
    std::string userLogon;
    std::int32_t lastSize = 0;
    std::int32_t fitHeight = 80;
    std::int32_t fitWidth = 20;
    bool operator==(const StartSettings&) const = default;
};

// Names of values that a bad value kept the start from reading: the close leaves them as they
// are stored, so a start cut short does not reset what the user had.
using Unread = std::vector<std::string>;

// When the store exists but cannot be read or parsed, the message that says so to the user:
// the file, the line and what is wrong there, and that nothing is saved until it is mended.
// "" when the store can be read or does not exist yet.
std::string StoreProblem(SettingsStore& store);

// Reads the first group into `s` in its order. A value that is not stored keeps what `s` holds
// (a first start reads without complaint). False when a read failed: a value of the wrong type
// or unreadable data; what was read before it is in `s`, the rest is left as it was and named
// in `unread`. A store that cannot be read gives "tavorin.ini" and true.
// `argument` is the set named on the command line, when there is one: it takes the place of
// "Standard", which is then not read; the rest of the group is read all the same, so that a
// start with a set keeps the user's other settings.
bool ReadStartGroup(SettingsStore& store, StartSettings& s, Unread* unread = nullptr,
                    const std::optional<std::string>& argument = std::nullopt);

// The second group, read at start after the host history.
struct ClientSettings {
    bool nofade = false;
    bool console = false;
    std::string mstscPath;
    bool operator==(const ClientSettings&) const = default;
};

// Reads the second group into `s`; an empty or missing "mstscpath" gives `clientDir` (not
// written back). A failed read throws, naming the value and the store's file, with what was
// read before it in `s` and the rest named in `unread`.
void ReadClientGroup(SettingsStore& store, const std::string& clientDir, ClientSettings& s,
                     Unread* unread = nullptr);

// What the close writes, in this order.
struct CloseSettings {
    bool console = false;
    bool nofade = false;
    std::string configName;
    bool dontClose = false;
    bool startrechts = false;
    std::int32_t lastsize = -1; // the size box's selected row, -1 for none
    std::int32_t fitWidth = 20;
    std::int32_t fitHeight = 80;
};
// Writes all but the values named in `unread`. Throws "Fehler beim Setzen der Daten für '%s'"
// when the store cannot be written.
void WriteSettings(SettingsStore& store, const CloseSettings& s, const Unread& unread = {});

// The logon names of the dialog ("User", "Admin") and the client directory ("mstscpath"),
// written for the next start. Nothing is written when the key cannot be opened.
void WriteLogonNames(SettingsStore& store, const std::string& user, const std::string& admin);
void WriteMstscPath(SettingsStore& store, const std::string& dir);

// ---------------------------------------------------------------------------------------------
// Host history: the last 20 hosts, most recent first.

inline constexpr int kHistorySlots = 20;
using HostSlots = std::array<std::string, kHistorySlots>;

// Appends the stored hosts to `hosts`, slot by slot up to the first empty one. A value of the
// wrong type throws, naming it and the store's file, with the hosts before it appended; the
// start ends there, so the second group's values go to `unread`.
void ReadHostHistory(SettingsStore& store, std::vector<std::string>& hosts,
                     Unread* unread = nullptr);

// The list after a close with `host` in the box: a host already listed (A-Z compared without
// regard to case, and only up to the first empty slot) moves to the front in the new letter
// case; a new one goes in front and the last slot drops out.
HostSlots UpdateHostHistory(HostSlots slots, const std::string& host);

// Stores the list updated with `host`, all 20 slots, the rule applied to the list as stored at
// the moment of writing (another launcher's close just before is kept). A host that is empty or
// only blanks leaves the list as it is. False when the key could not be opened: then the
// settings are not written either.
bool WriteHostHistory(SettingsStore& store, const std::string& host);

// Removes the stored history; the outcome is not reported.
void DeleteHostHistory(SettingsStore& store);

} // namespace tavorin
