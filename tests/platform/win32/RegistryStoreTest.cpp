// The settings store in Wine's registry: values of their types written, read back by the
// rules and by reg.exe, the rules' read errors for other types, and one writer at a time.
#include "win32/RegistryStore.h"

#include "Win32Test.h"
#include "settings/Settings.h"
#include "tools/Error.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <thread>

namespace tavorin {
namespace {

constexpr wchar_t kKey[] = L"Software\\Quibex\\Tavorin";
constexpr wchar_t kHosts[] = L"Software\\Quibex\\Tavorin\\RDPHosts";
const std::string kShownKey = "HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin";

struct Value {
    DWORD type = REG_NONE;
    std::string bytes;
    bool operator==(const Value&) const = default;
};

void PrintTo(const Value& value, std::ostream* out) {
    *out << "type " << value.type << ", bytes";
    for (unsigned char c : value.bytes)
        *out << ' ' << std::hex << static_cast<int>(c) << std::dec;
}

// A value as the registry holds it; type REG_NONE when there is none.
Value Query(const wchar_t* key, const wchar_t* name) {
    DWORD type = 0, size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                       &size) != ERROR_SUCCESS)
        return {};
    std::string bytes(size, '\0');
    ::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, bytes.data(),
                   &size);
    bytes.resize(size);
    return {type, bytes};
}

Value Sz(const std::wstring& text) {
    return {REG_SZ, std::string(reinterpret_cast<const char*>(text.c_str()),
                                (text.size() + 1) * sizeof(wchar_t))};
}

Value Dword(std::uint32_t n) {
    return {REG_DWORD, std::string(reinterpret_cast<const char*>(&n), 4)};
}

void Set(const wchar_t* key, const wchar_t* name, const Value& value) {
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key, name, value.type, value.bytes.data(),
                                static_cast<DWORD>(value.bytes.size())),
              ERROR_SUCCESS);
}

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    RegistryStore store;
};

TEST_F(RegistryStoreTest, SettingsAndHostsAreValuesOfTheirTypesThatComeBack) {
    EXPECT_EQ(store.Read(), std::nullopt); // no key yet
    WriteSettings(store, {true, false, "Büro.ini", false, true, 3, 20, 80});
    ASSERT_TRUE(WriteHostHistory(store, "srv01"));
    ASSERT_TRUE(WriteHostHistory(store, "Rechner-Ü"));

    EXPECT_EQ(Query(kKey, L"Standard"), Sz(L"B\u00fcro.ini"));
    EXPECT_EQ(Query(kKey, L"Console"), Dword(1));
    EXPECT_EQ(Query(kKey, L"nofade"), Dword(0));
    EXPECT_EQ(Query(kKey, L"lastsize"), Dword(3));
    EXPECT_EQ(Query(kHosts, L"1"), Sz(L"Rechner-\u00dc"));
    EXPECT_EQ(Query(kHosts, L"2"), Sz(L"srv01"));
    EXPECT_EQ(Query(kHosts, L"20"), Sz(L""));

    // The registry's own tool sees them.
    const std::string listed = test::Output("reg.exe query HKCU\\Software\\Quibex\\Tavorin /s");
    for (const char* line :
         {"Console    REG_DWORD    0x1", "fitheight    REG_DWORD    0x50",
          "HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts", "2    REG_SZ    srv01"})
        EXPECT_NE(listed.find(line), std::string::npos) << line << " in:\n" << listed;

    StartSettings start;
    ASSERT_TRUE(ReadStartGroup(store, start));
    EXPECT_EQ(start, (StartSettings{"Büro.ini", false, true, "", "", 3, 80, 20}));
    std::vector<std::string> hosts;
    ReadHostHistory(store, hosts);
    EXPECT_EQ(hosts, (std::vector<std::string>{"Rechner-Ü", "srv01"}));
}

// A value of another type than the rules read is said with the key that holds it; what the
// start could not read stays as it is at the close.
TEST_F(RegistryStoreTest, ValuesOfOtherTypesAreTheRulesReadErrors) {
    struct Case {
        const wchar_t* name;
        Value value;
        std::string error;
    };
    const std::string in = " im Registrierungsschlüssel " + kShownKey;
    for (const Case& c : {
             Case{L"Console", Sz(L"1"), "Ungültiger Datentyp für 'Console'" + in},
             Case{L"nofade",
                  {REG_BINARY, std::string(8, '\1')},
                  "Fehler beim Holen der Daten für 'nofade'" + in},
             Case{L"nofade",
                  {REG_QWORD, std::string(8, '\0')},
                  "Fehler beim Holen der Daten für 'nofade'" + in},
             Case{L"nofade",
                  {REG_BINARY, std::string(4, '\0')},
                  "Ungültiger Datentyp für 'nofade'" + in},
             Case{L"mstscpath", Dword(1), "Ungültiger Datentyp für 'mstscpath'" + in},
             Case{L"mstscpath",
                  {REG_MULTI_SZ, std::string("a\0\0\0\0\0", 6)},
                  "Ungültiger Datentyp für 'mstscpath'" + in},
         }) {
        Clear();
        Set(kKey, L"nofade", Dword(1));
        Set(kKey, L"Console", Dword(1));
        Set(kKey, c.name, c.value);
        ClientSettings settings;
        Unread unread;
        try {
            ReadClientGroup(store, "C:\\windows\\system32", settings, &unread);
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        // The close writes what was read and leaves the value as it is, of its type.
        WriteSettings(store, {true, true, "tavorin.ini", false, false, 2, 20, 80}, unread);
        EXPECT_EQ(Query(kKey, c.name), c.value) << c.error;
        EXPECT_EQ(Query(kKey, L"Standard"), Sz(L"tavorin.ini")) << c.error;
    }
    // An expandable string reads as its text, unexpanded.
    Clear();
    Set(kKey, L"nofade", Dword(0));
    Set(kKey, L"Console", Dword(0));
    const std::wstring expand = L"%windir%\\rdp";
    Set(kKey, L"mstscpath",
        {REG_EXPAND_SZ, std::string(reinterpret_cast<const char*>(expand.c_str()),
                                    (expand.size() + 1) * sizeof(wchar_t))});
    ClientSettings settings;
    ReadClientGroup(store, "C:\\windows\\system32", settings);
    EXPECT_EQ(settings.mstscPath, "%windir%\\rdp");
}

// A write changes what the rules changed and nothing else: a value of another type that the
// rules keep stays of its type, another program's value stays, a deleted key goes whole.
TEST_F(RegistryStoreTest, AWriteTouchesOnlyWhatChanged) {
    const std::wstring expand = L"%TEMP%\\x";
    const Value expandValue{REG_EXPAND_SZ,
                            std::string(reinterpret_cast<const char*>(expand.c_str()),
                                        (expand.size() + 1) * sizeof(wchar_t))};
    Set(kKey, L"Eigenes", expandValue);
    Set(kKey, L"Binär", {REG_BINARY, "\x01\x02"});
    ASSERT_TRUE(WriteHostHistory(store, "srv01"));
    Set(kHosts, L"Notiz", Sz(L"bleibt"));
    WriteSettings(store, {false, true, "tavorin.ini", false, false, 1, 20, 80});

    EXPECT_EQ(Query(kKey, L"Eigenes"), expandValue);
    EXPECT_EQ(Query(kKey, L"Bin\u00e4r"), (Value{REG_BINARY, "\x01\x02"}));
    EXPECT_EQ(Query(kHosts, L"Notiz"), Sz(L"bleibt"));
    EXPECT_EQ(Query(kKey, L"nofade"), Dword(1));

    DeleteHostHistory(store);
    HKEY hosts = nullptr;
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kHosts, 0, KEY_READ, &hosts),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(kKey, L"nofade"), Dword(1));
}

// A key the user may only read: the close says which value it could not set, and the store
// is left as it was.
TEST_F(RegistryStoreTest, ARefusedWriteSaysWhichValue) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    const Key held(key);
    Set(kKey, L"Standard", Sz(L"alt.ini"));
    // Everyone may read the key and change its security, no more.
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;KRRC;;;WD)", SDDL_REVISION_1, &readOnly, nullptr));
    ASSERT_EQ(::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly), ERROR_SUCCESS);
    ::LocalFree(readOnly);
    try {
        WriteSettings(store, {false, false, "neu.ini", false, false, 1, 20, 80});
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Fehler beim Setzen der Daten für 'Console'");
    }
    EXPECT_EQ(Query(kKey, L"Standard"), Sz(L"alt.ini"));
    // Writable again, so that the test can remove it.
    PSECURITY_DESCRIPTOR all = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;KA;;;WD)", SDDL_REVISION_1, &all, nullptr));
    ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, all);
    ::LocalFree(all);
}

// Two writers at once each read, decide and write in turn: no increment is lost.
TEST_F(RegistryStoreTest, OneWriterAtATime) {
    const auto count = [](RegistryStore& own) {
        for (int i = 0; i < 15; ++i) {
            Registry reg(own);
            reg.Change(kSettingsKey, [](Registry& r) {
                r.WriteInteger("n", r.ValueExists("n") ? r.ReadInteger("n") + 1 : 1);
            });
        }
    };
    RegistryStore first, second;
    std::thread other([&] { count(second); });
    count(first);
    other.join();
    EXPECT_EQ(Query(kKey, L"n"), Dword(30));
}

} // namespace
} // namespace tavorin
