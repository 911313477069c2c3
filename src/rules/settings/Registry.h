#pragma once
// The registry operations the settings logic relies on, kept in a store file (RegFile.h).
#include "settings/RegFile.h"
#include "tools/System.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavorin {

// One registry access under HKEY_CURRENT_USER, as a handler creates and releases it. Reads come
// from the store as it was when the key was opened. Writes are collected and stored together by
// CloseKey, merged into the store's text of that moment, so another process's values written
// in between stay; the release without CloseKey (an error) drops them. Writes that give every
// value the data the store holds at that moment leave the file as it is: a close that changes
// nothing neither parses a large store whole nor writes it.
class Registry {
public:
    explicit Registry(SettingsStore& store) : m_store(store) {}

    // Makes the key at `path` ("\Software\...") current, creating it when `create` is set. False
    // when the store cannot be read or parsed (standard error says why), or when the key is
    // missing and `create` is not set.
    bool OpenKey(const std::string& path, bool create);

    bool ValueExists(const std::string& name) const { return Find(name) != nullptr; }

    // A missing value, or one without data, reads as "". Other types throw Error
    // "Ungültiger Datentyp für '%s'".
    std::string ReadString(const std::string& name) const;
    // A missing value, or one with data longer than four bytes, throws Error "Fehler beim Holen
    // der Daten für '%s'"; another type "Ungültiger Datentyp für '%s'".
    std::int32_t ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

    void WriteString(const std::string& name, const std::string& text);
    void WriteInteger(const std::string& name, std::int32_t value);
    void WriteBool(const std::string& name, bool on) { WriteInteger(name, on ? 1 : 0); }

    // Deletes the subkey `name` of the current key with everything below it, at once; false
    // when it did not exist or the store could not be written.
    bool DeleteKey(const std::string& name);

    // One access that reads, decides and writes, whole: `change` runs with the key at `path`
    // open (created when missing) on the store as it is, and then again under the store's lock
    // on its text of that moment, whose result is stored before another process can read it
    // for a change of its own. A value another process stored meanwhile is thus seen by the
    // rule of `change`. False when the store cannot be read or parsed (standard error says
    // why); an error of `change` leaves the store as it was and goes on out; a failed write
    // throws as CloseKey does.
    bool Change(const std::string& path, const std::function<void(Registry&)>& change);

    // Stores the writes made since OpenKey. A failure throws Error "Fehler beim Setzen der Daten
    // für '%s'" with the first value not stored; none of them is stored then.
    void CloseKey();

private:
    struct Write {
        std::string name;
        std::string data;
    };
    const RegItem* Find(const std::string& name) const;
    void Put(const std::string& name, std::string data);
    void Release();

    SettingsStore& m_store;
    RegFile m_file;    // the current key alone, as read and changed by this access
    std::string m_key; // full path of the current key, "" when none is open
    std::vector<Write> m_writes;
    bool m_changes = false; // a write gave a value other data than it held
};

} // namespace tavorin
