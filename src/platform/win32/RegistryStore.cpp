/*
 * Turns a registry key of the current user into export text and carries edited export text back as
 * single registry calls. Read walks the key and its subkeys into a RegFile and serialises that.
 * Update takes the lock, reads, hands the text to its callback, parses the text before and after,
 * and applies the difference: first the keys that went, then for each remaining key its changed
 * and its dropped values. Registry errors and text that does not parse both end as
 * SettingsStore::Failure.
 */
#include "win32/RegistryStore.h"

#include "settings/RegFile.h"
#include "tools/TextDecode.h"
#include "win32/Win32.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace tavorin {

namespace {

// The trailing backslash is part of it, so cutting these 18 characters off a full path leaves a
// subkey path without a leading separator, the form the registry calls take.
constexpr std::string_view kRoot = "HKEY_CURRENT_USER\\";

// The registry functions return their error instead of setting GetLastError, so the caller passes
// the status in.
[[noreturn]] void Fail(const std::string& what, long status) {
    throw SettingsStore::Failure(what + ": " + SystemErrorText(static_cast<DWORD>(status)));
}

// "'name' what". Appended piece by piece: GCC 12 warns of an overlap in "'" + name + ...
std::string Named(std::string_view name, const char* what) {
    std::string text = "'";
    text += name;
    text += "' ";
    text += what;
    return text;
}

// A value as the export writes it.
std::string ExportData(DWORD type, const std::string& bytes) {
    if (type == REG_SZ) {
        std::wstring text(bytes.size() / 2, L'\0');
        // Copied into a wchar_t buffer rather than read in place: the bytes are UTF-16 in a char
        // string. The six bytes 41 00 42 00 00 00 become three units, of which the cut below
        // leaves "AB".
        bytes.copy(reinterpret_cast<char*>(text.data()), text.size() * 2);
        text.resize(std::wcslen(text.c_str())); // up to the first NUL, if there is one
        return StringData(Utf8(text));
    }
    // A REG_DWORD whose data is not four bytes long falls through to the hex form, which keeps its
    // bytes as they are.
    if (type == REG_DWORD && bytes.size() == 4) {
        std::uint32_t value = 0;
        // The low byte is stored first, so the loop starts at the last one: 2C 01 00 00 gives 0,
        // 0, 1 and then 0x12C, that is 300.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
        return DwordData(value);
    }
    return HexData({type, bytes});
}

// Adds the key `path` (below HKEY_CURRENT_USER) with its values and subkeys to `file`.
void ExportKey(HKEY key, const std::string& path, RegFile& file) {
    // `out` is filled completely before the recursion below adds more keys to `file`, and is not
    // touched after it.
    RegKey& out = file.CreateKey(std::string(kRoot) + path);
    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
    LSTATUS status = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey,
                                        nullptr, &values, &maxName, &maxData, nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        Fail("nicht lesbar", status);
    // The reported maximum leaves out the closing NUL, which the enumeration needs room for; the
    // same holds for subName below.
    std::vector<wchar_t> name(maxName + 1);
    std::string data(maxData, '\0');
    for (DWORD i = 0; i < values; ++i) {
        // Both sizes go in as the room available and come back as the length used, so they are set
        // anew for each value.
        DWORD nameSize = static_cast<DWORD>(name.size()), type = 0;
        DWORD dataSize = static_cast<DWORD>(data.size());
        status = ::RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type,
                                 reinterpret_cast<BYTE*>(data.data()), &dataSize);
        // The count was taken before the loop; when values have gone since, the enumeration just
        // ends early.
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            Fail("nicht lesbar", status);
        SetValue(out, Utf8({name.data(), nameSize}), ExportData(type, data.substr(0, dataSize)));
    }
    std::vector<wchar_t> subName(maxSubkey + 1);
    for (DWORD i = 0; i < subkeys; ++i) {
        DWORD size = static_cast<DWORD>(subName.size());
        status = ::RegEnumKeyExW(key, i, subName.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            Fail("nicht lesbar", status);
        HKEY sub = nullptr;
        status = ::RegOpenKeyExW(key, subName.data(), 0, KEY_READ, &sub);
        if (status != ERROR_SUCCESS)
            Fail("nicht lesbar", status);
        // Owns the subkey before the recursion, so that a Failure thrown further down still closes
        // the handle at each level.
        const Key held(sub);
        ExportKey(sub, path + "\\" + Utf8({subName.data(), size}), file);
    }
}

// One writer at a time in this session.
class Lock {
public:
    // Registry paths ignore case, so the name is lowered: "Software\A" and "software\a" both give
    // "software/a" and thereby the same mutex.
    explicit Lock(const std::string& subKey) {
        std::wstring name = Wide("Tavorin-Einstellungen-" + LowerAscii(subKey));
        std::replace(name.begin(), name.end(), L'\\', L'/'); // a backslash names a namespace
        name = L"Local\\" + name;
        m_mutex.reset(::CreateMutexW(nullptr, FALSE, name.c_str()));
        if (!m_mutex)
            Fail("Sperre nicht anlegbar", static_cast<long>(::GetLastError()));
        // A writer that ended while holding it left the store as it was or whole: go on.
        const DWORD waited = ::WaitForSingleObject(m_mutex.get(), INFINITE);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
            Fail("Sperre nicht erhalten", static_cast<long>(::GetLastError()));
    }
    // Runs only when the constructor finished, that is when the mutex is held; a failed wait just
    // closes the handle. The release must come from the thread that took the lock, and happens
    // before m_mutex closes.
    ~Lock() { ::ReleaseMutex(m_mutex.get()); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Handle m_mutex;
};

// A store that does not exist counts as an empty file, so Update then finds every key of the new
// text to be new.
RegFile Parsed(const std::optional<std::string>& text) {
    if (!text)
        return {};
    RegParse parsed = ParseRegFile(*text);
    if (!parsed.file)
        throw SettingsStore::Failure(parsed.error);
    return std::move(*parsed.file);
}

// The path below HKEY_CURRENT_USER of a key of the text.
std::wstring SubPath(const std::string& path) {
    // The bare root is refused too: its subkey path would be empty and mean HKEY_CURRENT_USER
    // itself, which the deleting loop in Update must never be given. The prefix is compared
    // without regard to case.
    if (path.size() <= kRoot.size() || !EqualFoldingAscii(path.substr(0, kRoot.size()), kRoot))
        throw SettingsStore::Failure("Schlüssel " + path + " liegt nicht unter HKEY_CURRENT_USER");
    return Wide(path.substr(kRoot.size()));
}

void SetRegistryValue(HKEY key, const RegItem& item) {
    const std::wstring name = Wide(item.name);
    LSTATUS status = ERROR_SUCCESS;
    // The hex forms are tried first because they carry their own type, which the value keeps; what
    // is left is written as REG_DWORD or else as REG_SZ.
    if (const std::optional<RegHex> hex = HexValueOf(item.data)) {
        status = ::RegSetValueExW(key, name.c_str(), 0, hex->type,
                                  reinterpret_cast<const BYTE*>(hex->bytes.data()),
                                  static_cast<DWORD>(hex->bytes.size()));
    } else {
        const RegData data = Interpret(item.data);
        if (data.type == RegType::Dword) {
            const DWORD value = data.dword;
            status = ::RegSetValueExW(key, name.c_str(), 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&value), sizeof value);
        } else {
            const std::wstring text = Wide(data.text);
            // The size is in bytes and includes the closing NUL: "ab" is three units, six bytes.
            status = ::RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(text.c_str()),
                                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        }
    }
    if (status != ERROR_SUCCESS)
        Fail(Named(item.name, "nicht schreibbar"), status);
}

} // namespace

RegistryStore::RegistryStore(std::string subKey) : m_subKey(std::move(subKey)) {}

std::optional<std::string> RegistryStore::Read() {
    HKEY key = nullptr;
    const LSTATUS status =
        ::RegOpenKeyExW(HKEY_CURRENT_USER, Wide(m_subKey).c_str(), 0, KEY_READ, &key);
    // A missing key is a normal state and differs from an existing empty one, which gives the text
    // of a key without values.
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (status != ERROR_SUCCESS)
        Fail("nicht lesbar", status);
    const Key held(key);
    RegFile file;
    ExportKey(key, m_subKey, file);
    return WriteRegFile(file);
}

// The callback runs while the lock is held, so other writers of this key wait until it returns.
void RegistryStore::Update(const std::function<std::string(std::optional<std::string>)>& change) {
    const Lock lock(m_subKey);
    // Read under the lock: what another writer stored a moment ago is kept.
    const std::optional<std::string> current = Read();
    const RegFile before = Parsed(current);
    // Both texts are parsed before the first write: when the callback throws or returns text that
    // does not parse, the registry is unchanged.
    const RegFile after = Parsed(change(current));

    // Keys that went, each with its subkeys; a subkey of one deleted before is gone already.
    for (const RegKey& old : before.keys) {
        if (after.FindKey(old.path))
            continue;
        const LSTATUS status = ::RegDeleteTreeW(HKEY_CURRENT_USER, SubPath(old.path).c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            Fail("Schlüssel " + old.path + " nicht löschbar", status);
    }
    for (const RegKey& next : after.keys) {
        // Null for a new key; then every value counts as changed and there are none to remove.
        const RegKey* old = before.FindKey(next.path);
        HKEY key = nullptr;
        // Opens the key when it exists and otherwise creates it, along with missing keys above it.
        LSTATUS status =
            ::RegCreateKeyExW(HKEY_CURRENT_USER, SubPath(next.path).c_str(), 0, nullptr, 0,
                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS)
            Fail("Schlüssel " + next.path + " nicht anlegbar", status);
        const Key held(key);
        for (const RegItem& item : next.items) {
            if (item.comment)
                continue; // the registry keeps no comments
            const RegItem* was = old ? FindValue(*old, item.name) : nullptr;
            // Data is compared in its text form, so a value whose text stayed the same causes no
            // write.
            if (!was || was->data != item.data)
                SetRegistryValue(key, item);
        }
        if (!old)
            continue;
        for (const RegItem& item : old->items) {
            if (item.comment || FindValue(next, item.name))
                continue;
            // A value that has disappeared in the meantime is what was wanted, so not found is no
            // error here.
            status = ::RegDeleteValueW(key, Wide(item.name).c_str());
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
                Fail(Named(item.name, "nicht löschbar"), status);
        }
    }
}

} // namespace tavorin
