#include "settings/Registry.h"

#include "tools/Error.h"

#include <algorithm>
#include <cstdio>

namespace tavorin {

namespace {

constexpr const char* kRoot = "HKEY_CURRENT_USER";

// The store holds nothing to change; nothing is written.
struct Unchanged {};

// The key at `path` alone, read from `text` (none when the text has no such key); an
// unparsable text is never replaced.
RegFile KeyAlone(std::string_view text, const std::string& path) {
    RegKeyParse parsed = ParseRegKey(text, path);
    if (!parsed.ok)
        throw SettingsStore::Failure(parsed.error + "; die Datei bleibt unverändert");
    RegFile file;
    if (parsed.key)
        file.keys.push_back(std::move(*parsed.key));
    return file;
}

// Whether writes that changed nothing at open may leave `current` as it is, once checked on
// the key alone. A store in UTF-16 (an export copied over from Windows) is turned into our
// form by the first write, whether or not a value changes.
bool MayStay(const std::optional<std::string>& current, bool changes) {
    return !changes && current && !current->starts_with("\xFF\xFE");
}

// The store's text as a file; an unparsable one is never replaced.
RegFile Parsed(std::optional<std::string> text) {
    if (!text)
        return {};
    RegParse parsed = ParseRegFile(std::move(*text));
    if (!parsed.file)
        throw SettingsStore::Failure(parsed.error + "; die Datei bleibt unverändert");
    return std::move(*parsed.file);
}

std::string FullPath(const std::string& path) {
    std::string full = path.starts_with('\\') ? kRoot + path : std::string(kRoot) + "\\" + path;
    while (full.ends_with('\\'))
        full.pop_back();
    return full;
}

} // namespace

bool Registry::OpenKey(const std::string& path, bool create) {
    CloseKey();
    const std::string full = FullPath(path);
    // Reads need the key alone; a write that changes a value parses the store whole again
    // under its lock.
    m_file = {};
    try {
        if (const std::optional<std::string> text = m_store.Read())
            m_file = KeyAlone(*text, full);
    } catch (const SettingsStore::Failure& failure) {
        m_store.Complain(failure.what());
        return false;
    }
    if (!m_file.FindKey(full)) {
        if (!create)
            return false;
        m_file.CreateKey(full); // stored with the first write
    }
    m_key = full;
    return true;
}

bool Registry::Change(const std::string& path, const std::function<void(Registry&)>& change) {
    if (!OpenKey(path, true))
        return false;
    // On the store as it is first: an error of the rule leaves before the lock is taken, and
    // a failed write can name its first value.
    try {
        change(*this);
    } catch (...) {
        Release();
        throw;
    }
    if (m_writes.empty()) {
        Release();
        return true;
    }
    const std::string first = m_writes.front().name;
    const std::string key = m_key;
    const bool changes = m_changes;
    const auto run = [this, &key, &change](RegFile file) {
        m_file = std::move(file);
        m_key = key;
        m_writes.clear();
        m_changes = false;
        change(*this);
    };
    try {
        m_store.Update([&](std::optional<std::string> current) {
            // What changed nothing a moment ago is tried on the key alone first.
            if (MayStay(current, changes)) {
                RegFile alone = KeyAlone(*current, key);
                alone.CreateKey(key);
                run(std::move(alone));
                if (!m_changes)
                    throw Unchanged{};
            }
            RegFile file = Parsed(std::move(current));
            file.CreateKey(key);
            run(std::move(file));
            return WriteRegFile(m_file);
        });
    } catch (const Unchanged&) {
    } catch (const SettingsStore::Failure& failure) {
        Release();
        m_store.Complain(failure.what());
        throw Error("Fehler beim Setzen der Daten für '" + first + "'");
    } catch (...) {
        Release();
        throw;
    }
    Release();
    return true;
}

void Registry::Release() {
    m_key.clear();
    m_writes.clear();
    m_changes = false;
    m_file = {}; // after a change, the whole store and its text
}

const RegItem* Registry::Find(const std::string& name) const {
    if (m_key.empty())
        return nullptr;
    const RegKey* key = m_file.FindKey(m_key);
    return key ? FindValue(*key, name) : nullptr;
}

std::string Registry::ReadString(const std::string& name) const {
    const RegItem* item = Find(name);
    if (!item)
        return {};
    const RegData data = Interpret(item->data);
    if (data.size == 0)
        return {};
    if (data.type != RegType::String && data.type != RegType::ExpandString)
        throw Error("Ungültiger Datentyp für '" + name + "'");
    return data.text;
}

std::int32_t Registry::ReadInteger(const std::string& name) const {
    const RegItem* item = Find(name);
    const RegData data = item ? Interpret(item->data) : RegData{};
    if (!item || data.size > 4)
        throw Error("Fehler beim Holen der Daten für '" + name + "'");
    if (data.type != RegType::Dword)
        throw Error("Ungültiger Datentyp für '" + name + "'");
    return static_cast<std::int32_t>(data.dword);
}

void Registry::Put(const std::string& name, std::string data) {
    if (m_key.empty())
        throw Error("Fehler beim Setzen der Daten für '" + name + "'");
    const RegItem* now = Find(name);
    if (!now || now->data != data)
        m_changes = true;
    m_writes.push_back({name, std::move(data)});
    SetValue(m_file.CreateKey(m_key), name, m_writes.back().data);
}

void Registry::WriteString(const std::string& name, const std::string& text) {
    Put(name, StringData(text));
}

void Registry::WriteInteger(const std::string& name, std::int32_t value) {
    Put(name, DwordData(static_cast<std::uint32_t>(value)));
}

bool Registry::DeleteKey(const std::string& name) {
    if (m_key.empty())
        return false;
    const std::string full = m_key + "\\" + name;
    try {
        m_store.Update([&full](std::optional<std::string> current) {
            RegFile file = Parsed(std::move(current));
            if (!file.DeleteTree(full))
                throw Unchanged{};
            return WriteRegFile(file);
        });
    } catch (const Unchanged&) {
        return false;
    } catch (const SettingsStore::Failure& failure) {
        m_store.Complain(failure.what());
        return false;
    }
    m_file.DeleteTree(full);
    return true;
}

void Registry::CloseKey() {
    const std::string key = std::move(m_key);
    const std::vector<Write> writes = std::move(m_writes);
    const bool changes = m_changes;
    m_key.clear();
    m_writes.clear();
    m_changes = false;
    if (writes.empty())
        return;
    try {
        m_store.Update([&key, &writes, changes](std::optional<std::string> current) {
            // What changed nothing when the key was opened is checked again on the key alone.
            if (MayStay(current, changes)) {
                const RegFile alone = KeyAlone(*current, key);
                const RegKey* now = alone.FindKey(key);
                if (now && std::all_of(writes.begin(), writes.end(), [now](const Write& w) {
                        const RegItem* value = FindValue(*now, w.name);
                        return value && value->data == w.data;
                    }))
                    throw Unchanged{};
            }
            RegFile file = Parsed(std::move(current));
            RegKey& target = file.CreateKey(key);
            for (const Write& w : writes)
                SetValue(target, w.name, w.data);
            return WriteRegFile(file);
        });
    } catch (const Unchanged&) {
    } catch (const SettingsStore::Failure& failure) {
        m_store.Complain(failure.what());
        throw Error("Fehler beim Setzen der Daten für '" + writes.front().name + "'");
    }
}

} // namespace tavorin
