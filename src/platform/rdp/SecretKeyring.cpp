/*
 * Logons are saved, looked up and deleted through libsecret's blocking calls, so a caller waits
 * until the service has answered. The object itself holds no state: what ties the methods together
 * is one schema, passed to each libsecret call, and the attributes host, domain and user.
 * Available asks the session bus whether the service runs; the other methods do not repeat that
 * check, so the caller asks first. Failures go to stderr and come back as an empty list, false or
 * 0, not as exceptions.
 */
#include "rdp/SecretKeyring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <libsecret/secret.h>

namespace tavorin {

namespace {

// The schema is static because libsecret gets a pointer to it. The entry with the null name ends
// the attribute list, and the zeros after it fill the reserved fields. Changing the schema's name
// or an attribute's name would leave items already stored unfound.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "de.quibex.Tavorin.Anmeldung",
        SECRET_SCHEMA_NONE,
        {
            {"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"domain", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Takes ownership of the error and frees it. Null means the call succeeded and nothing is printed,
// so it can follow each call unconditionally. The caller's pointer dangles afterwards and must be
// reset before it is used again.
void Complain(const char* what, GError* error) {
    if (error) {
        std::fprintf(stderr, "tavorin: Schlüsselbund: %s: %s\n", what, error->message);
        g_error_free(error);
    }
}

// A session bus that can be reached without starting one: glib would otherwise launch a bus
// of its own for the X display.
bool SessionBusKnown() {
    // An address that is set but empty counts as none, and the socket file is tried instead.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // With XDG_RUNTIME_DIR=/run/user/1000 this looks for /run/user/1000/bus. The error_code
    // overload makes an unreadable folder count as "no bus" instead of throwing.
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

} // namespace

bool SecretKeyring::Available(std::string& why) {
    // Set before the first check so that each false return below has its reason; the text is there
    // even when the result is true.
    why = "Kein Schlüsselbund (Secret Service) in dieser Sitzung: das Kennwort kann nicht "
          "gespeichert werden.";
    if (!SessionBusKnown())
        return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        Complain("Sitzungsbus", error);
        return false;
    }
    // NameHasOwner merely asks who is there, whereas a call to the service itself could have the
    // bus start it. The wait is limited to 2000 ms.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        Complain("Sitzungsbus", error);
        return false;
    }
    gboolean running = FALSE;
    g_variant_get(reply, "(b)", &running);
    g_variant_unref(reply);
    return running;
}

// An empty domain or user is left out of the search and so matches any value: host "srv" with both
// empty finds each account kept for srv. The search may ask the person to unlock the keyring.
std::vector<StoredLogon> SecretKeyring::Find(const LogonKey& account) {
    GHashTable* wanted = g_hash_table_new(g_str_hash, g_str_equal);
    // The table has no destroy functions and borrows its strings, so `account` must outlive the
    // search.
    g_hash_table_insert(wanted, const_cast<char*>("host"), const_cast<char*>(account.host.c_str()));
    if (!account.domain.empty())
        g_hash_table_insert(wanted, const_cast<char*>("domain"),
                            const_cast<char*>(account.domain.c_str()));
    if (!account.userName.empty())
        g_hash_table_insert(wanted, const_cast<char*>("user"),
                            const_cast<char*>(account.userName.c_str()));
    GError* error = nullptr;
    GList* items = secret_password_searchv_sync(
        Schema(), wanted,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                       SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error);
    g_hash_table_unref(wanted);
    // After a failed search the list is null: the loop is skipped and the result is empty.
    Complain("Kennwort suchen", error);
    std::vector<std::pair<guint64, StoredLogon>> found;
    for (GList* it = items; it; it = it->next) {
        SecretRetrievable* item = SECRET_RETRIEVABLE(it->data);
        GHashTable* attributes = secret_retrievable_get_attributes(item);
        const auto attribute = [&](const char* name) {
            const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
            return std::string(value ? value : "");
        };
        // GLib wants a null error before each call, and Complain has freed the previous one.
        error = nullptr;
        SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &error);
        Complain("Kennwort lesen", error);
        // An item whose password cannot be read is left out; the rest are still returned.
        if (value) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(value, &length);
            found.emplace_back(
                secret_retrievable_get_modified(item),
                StoredLogon{{attribute("host"), attribute("domain"), attribute("user")},
                            Secret(std::string_view(bytes, length))});
            secret_value_unref(value); // wipes it
        }
        g_hash_table_unref(attributes);
    }
    g_list_free_full(items, g_object_unref);
    // Items changed at 100, 300 and 200 come out as 300, 200, 100, and equal times keep the
    // service's order. RdpSession::Begin relies on this when it proposes the first one.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<StoredLogon> newestFirst;
    newestFirst.reserve(found.size());
    for (auto& [modified, logon] : found)
        newestFirst.push_back(std::move(logon));
    return newestFirst;
}

// An item with the same host, domain and user is replaced, so a changed password leaves no second
// item. An empty domain is stored as an empty string.
bool SecretKeyring::Store(const LogonKey& key, const Secret& password) {
    const std::string label = "Tavorin: " + key.userName + "@" + key.host;
    // libsecret wants a null-terminated string, hence this plain copy, which is wiped right after
    // the call whether or not it succeeded.
    const std::string text(password.View());
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), nullptr, &error, "host",
        key.host.c_str(), "domain", key.domain.c_str(), "user", key.userName.c_str(), nullptr);
    WipeBytes(const_cast<char*>(text.data()), text.size());
    Complain("Kennwort speichern", error);
    return stored;
}

// Unlike Find, this passes empty fields too: an empty domain matches an item stored with an empty
// domain, not one of another domain.
void SecretKeyring::Remove(const LogonKey& key) {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "host", key.host.c_str(), "domain",
                               key.domain.c_str(), "user", key.userName.c_str(), nullptr);
    Complain("Kennwort löschen", error);
}

// Without the unlock and load flags locked items are counted as well, and the person is not
// prompted. A failed search gives a null list and so 0.
int SecretKeyring::Count() {
    GError* error = nullptr;
    GHashTable* any = g_hash_table_new(g_str_hash, g_str_equal);
    GList* items = secret_password_searchv_sync(Schema(), any, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(any);
    Complain("Kennwörter suchen", error);
    const int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

int SecretKeyring::RemoveAll() {
    // Counted beforehand because the clearing call reports just whether something was removed, not
    // how much.
    const int count = Count();
    // Every item of our schema: it is matched by its name.
    GError* error = nullptr;
    GHashTable* any = g_hash_table_new(g_str_hash, g_str_equal);
    const gboolean cleared = secret_password_clearv_sync(Schema(), any, nullptr, &error);
    g_hash_table_unref(any);
    Complain("Kennwörter löschen", error);
    return cleared ? count : 0;
}

} // namespace tavorin
