#include "settings/RegFile.h"

#include "tools/TextDecode.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace tavorin {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return LowerAscii(c) - 'a' + 10;
}

std::string_view WithoutIndent(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.starts_with(prefix);
}

// The end of a quoted text that starts at s[0] == '"': the index of its closing quote, or npos.
size_t ClosingQuote(std::string_view s) {
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
            ++i;
        else if (s[i] == '"')
            return i;
    }
    return std::string_view::npos;
}

// A backslash before anything but a backslash or a quote is an ordinary character: a path
// typed by hand with single backslashes reads as meant.
std::string Unescape(std::string_view s) {
    if (s.find('\\') == std::string_view::npos)
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
            ++i;
        out += s[i];
    }
    return out;
}

void AppendQuoted(std::string& out, std::string_view s) {
    out += '"';
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' || s[i] == '"') {
            out.append(s, from, i - from);
            out += '\\';
            from = i;
        }
    }
    out.append(s, from);
    out += '"';
}

std::string Quote(std::string_view s) {
    std::string out;
    AppendQuoted(out, s);
    return out;
}

// The part after "hex:" or "hex(n):"; nullopt when the data is no hex form.
std::optional<std::string_view> HexBody(std::string_view data, std::string_view* kind = nullptr) {
    if (!StartsWith(data, "hex"))
        return std::nullopt;
    size_t i = 3;
    if (i < data.size() && data[i] == '(') {
        const size_t close = data.find(')', i);
        if (close == std::string_view::npos || close == i + 1)
            return std::nullopt;
        for (size_t k = i + 1; k < close; ++k)
            if (!IsHex(data[k]))
                return std::nullopt;
        if (kind)
            *kind = data.substr(i + 1, close - i - 1);
        i = close + 1;
    } else if (kind) {
        *kind = {};
    }
    if (i >= data.size() || data[i] != ':')
        return std::nullopt;
    return data.substr(i + 1);
}

// "41,00,0a": two hex digits per byte, separated by commas.
bool IsHexBytes(std::string_view body) {
    if (body.empty())
        return true;
    if (body.size() % 3 != 2)
        return false;
    for (size_t i = 0; i < body.size(); i += 3)
        if (!IsHex(body[i]) || !IsHex(body[i + 1]) || (i + 2 < body.size() && body[i + 2] != ','))
            return false;
    return true;
}

// The bytes of such a body; nullopt when malformed.
std::optional<std::string> HexBytes(std::string_view body) {
    if (!IsHexBytes(body))
        return std::nullopt;
    std::string bytes;
    bytes.reserve((body.size() + 1) / 3);
    for (size_t i = 0; i < body.size(); i += 3)
        bytes += static_cast<char>(HexValue(body[i]) * 16 + HexValue(body[i + 1]));
    return bytes;
}

bool IsDword(std::string_view data) {
    if (!StartsWith(data, "dword:") || data.size() != 14)
        return false;
    return std::all_of(data.begin() + 6, data.end(), IsHex);
}

// UTF-16 LE bytes as UTF-8, up to the first NUL when `toNul` is set.
std::string FromUtf16(std::string_view bytes, bool toNul = true) {
    size_t end = bytes.size();
    if (toNul) {
        end = 0;
        while (end + 1 < bytes.size() && (bytes[end] != '\0' || bytes[end + 1] != '\0'))
            end += 2;
    }
    return Utf16ToUtf8(bytes.substr(0, end), false);
}

std::string ToUtf16(std::string_view text) {
    std::string bytes;
    auto unit = [&bytes](char32_t u) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    };
    for (char32_t c : DecodeUtf8(text)) {
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    unit(0);
    return bytes;
}

size_t Utf16Units(std::string_view text) {
    size_t n = 0;
    for (char32_t c : DecodeUtf8(text))
        n += c >= 0x10000 ? 2 : 1;
    return n;
}

// `key` lies somewhere below `path`.
bool IsBelow(std::string_view key, std::string_view path) {
    return key.size() > path.size() && key[path.size()] == '\\' &&
           EqualFoldingAscii(key.substr(0, path.size()), path);
}

std::string Line(size_t number, const std::string& why) {
    return "Zeile " + std::to_string(number) + ": " + why;
}

// Items are made in their place in the key: a large key's vector is reserved, and a temporary
// moved into it would touch each item twice.
void AddComment(RegKey& key, std::string_view line) {
    RegItem& item = key.items.emplace_back();
    item.comment = true;
    item.data = line;
}

// Where each value of a key stands among its items, found by the name without regard to the
// case of A-Z: open addressing over one array, so that a key of a million values costs no
// allocation and no folded copy of a name for each. Positions fit 32 bits: a key of 2^32
// items would need hundreds of gigabytes.
class ValueIndex {
public:
    // The place of the value named `name`; when there is none yet, it is entered as the next
    // item (`items.size()`, true), which the caller then adds.
    std::pair<size_t, bool> Enter(const std::vector<RegItem>& items, std::string_view name) {
        Reserve(m_count + 1, items);
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == 0) {
                m_slots[slot] = static_cast<std::uint32_t>(items.size() + 1);
                ++m_count;
                return {items.size(), true};
            }
            const size_t at = m_slots[slot] - 1;
            if (EqualFoldingAscii(items[at].name, name))
                return {at, false};
        }
    }

    // Room for `count` values, each found at once; `items` are those entered so far.
    void Reserve(size_t count, const std::vector<RegItem>& items) {
        if (2 * count <= m_slots.size())
            return;
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        std::vector<std::uint32_t> old(size);
        old.swap(m_slots);
        for (std::uint32_t entry : old) {
            if (entry == 0)
                continue;
            size_t slot = Hash(items[entry - 1].name) & (size - 1);
            while (m_slots[slot] != 0)
                slot = (slot + 1) & (size - 1);
            m_slots[slot] = entry;
        }
    }

private:
    // FNV-1a over the folded bytes.
    static size_t Hash(std::string_view name) {
        std::uint64_t h = 14695981039346656037u;
        for (char c : name)
            h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211u;
        return static_cast<size_t>(h ^ (h >> 32));
    }

    std::vector<std::uint32_t> m_slots; // item positions plus one, 0 where none
    size_t m_count = 0;
};

} // namespace

RegKey* RegFile::FindKey(std::string_view path) {
    for (RegKey& key : keys)
        if (EqualFoldingAscii(key.path, path))
            return &key;
    return nullptr;
}

const RegKey* RegFile::FindKey(std::string_view path) const {
    return const_cast<RegFile*>(this)->FindKey(path);
}

RegKey& RegFile::CreateKey(std::string_view path) {
    if (RegKey* key = FindKey(path))
        return *key;
    // A new key goes in front of the keys below it, so that a person reads parents first.
    const auto below = std::find_if(keys.begin(), keys.end(),
                                    [path](const RegKey& key) { return IsBelow(key.path, path); });
    return *keys.insert(below, {std::string(path), {}});
}

bool RegFile::DeleteTree(std::string_view path) {
    if (!FindKey(path))
        return false;
    std::erase_if(keys, [path](const RegKey& key) {
        return EqualFoldingAscii(key.path, path) || IsBelow(key.path, path);
    });
    return true;
}

const RegItem* FindValue(const RegKey& key, std::string_view name) {
    for (const RegItem& item : key.items)
        if (!item.comment && EqualFoldingAscii(item.name, name))
            return &item;
    return nullptr;
}

void SetValue(RegKey& key, std::string_view name, std::string data) {
    if (RegItem* item = const_cast<RegItem*>(FindValue(key, name))) {
        item->data = std::move(data);
        return;
    }
    key.items.push_back({false, std::string(name), std::move(data), {}});
}

namespace {

// The store's text read whole, or, with `only`, checked whole with the values of that key
// alone kept: the other keys' values cost no memory then.
RegParse Parse(std::string_view bytes, const std::string_view* only) {
    // The registry editor and "reg export" write UTF-16 LE with its byte order mark; the text
    // is taken as its UTF-8 and written back as such.
    std::string decoded;
    if (StartsWith(bytes, "\xFF\xFE")) {
        if (bytes.size() % 2 != 0)
            return {std::nullopt, Line(1, "die Datei in UTF-16 endet mitten in einem Zeichen")};
        decoded = FromUtf16(bytes.substr(2), false);
        bytes = decoded;
    } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }

    // Only the line holding the first NUL byte can be refused for one: no line is read after.
    const size_t nul = bytes.find('\0');
    size_t from = 0;
    size_t number = 0;
    bool lineHasNul = false;
    // The next line without its line end and the blanks and tabs at its end (a CR LF file, a
    // blank typed after a value); false at the end of the text.
    const auto next = [&bytes, &from, &number, nul, &lineHasNul](std::string_view& line) {
        if (from >= bytes.size())
            return false;
        size_t end = bytes.find('\n', from);
        if (end == std::string_view::npos)
            end = bytes.size(); // a last line without its line break
        lineHasNul = nul >= from && nul < end;
        line = bytes.substr(from, end - from);
        from = end + 1;
        ++number;
        const size_t last = line.find_last_not_of(" \t\r");
        line = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
        return true;
    };
    const auto refuse = [&number](const std::string& why) {
        return RegParse{std::nullopt, Line(number, why)};
    };

    std::string_view line;
    if (!next(line) || line != kHeader)
        return {std::nullopt, Line(1, "erwartet wird die Kopfzeile \"" + std::string(kHeader) +
                                          "\" (Text in UTF-8, oder UTF-16 mit Byte-Order-Mark)")};

    RegFile file;
    std::unordered_map<std::string, size_t> keyIndex; // by the path folded to lower case
    std::vector<ValueIndex> valueIndex;
    RegKey* key = nullptr; // where values go; none in a key that is not kept
    ValueIndex* values = nullptr;
    bool inKey = false;
    // A large key (another tool's, a copied file's) grows at once to what the lines left can
    // hold: growing by doubling would copy it and touch fresh memory again and again.
    size_t lineCount = 0;
    const auto roomFor = [&] {
        if (key->items.size() == key->items.capacity() && key->items.size() >= 1024) {
            if (lineCount == 0)
                lineCount = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
            const size_t left = lineCount > number ? lineCount - number : 0;
            key->items.reserve(key->items.size() + left + 1);
            values->Reserve(key->items.size() + left + 1, key->items);
        }
    };
    std::vector<std::string_view> comments; // comment lines between continued lines
    // Continued hex data is joined here and then copied once: grown in its value, it would
    // take up to twice its size.
    std::string joined;
    while (next(line)) {
        if (lineHasNul)
            return refuse("die Zeile enthält ein NUL-Zeichen");
        const std::string_view t = WithoutIndent(line);
        if (t.empty())
            continue;
        if (t[0] == ';') {
            if (key) {
                roomFor();
                AddComment(*key, line);
            } else if (!inKey) {
                file.preamble.emplace_back(line);
            }
            continue;
        }
        if (t[0] == '[') {
            if (t.size() < 3 || t.back() != ']' || t[1] == '-')
                return refuse("ungültige Schlüsselzeile");
            const std::string_view path = t.substr(1, t.size() - 2);
            inKey = true;
            if (only && !EqualFoldingAscii(path, *only)) {
                key = nullptr;
                values = nullptr;
                continue;
            }
            const auto [at, added] = keyIndex.try_emplace(LowerAscii(path), file.keys.size());
            if (added) {
                file.keys.push_back({std::string(path), {}});
                valueIndex.emplace_back();
            }
            key = &file.keys[at->second];
            values = &valueIndex[at->second];
            continue;
        }
        if (t[0] != '"' && t[0] != '@')
            return refuse("unverständliche Zeile");
        if (!inKey)
            return refuse("Wert vor dem ersten Schlüssel");

        std::string name;
        size_t eq = 1;
        if (t[0] == '"') {
            const size_t close = ClosingQuote(t);
            if (close == std::string_view::npos)
                return refuse("der Name des Werts ist nicht geschlossen");
            name = Unescape(t.substr(1, close - 1));
            eq = close + 1;
        }
        if (eq >= t.size() || t[eq] != '=')
            return refuse("nach dem Namen fehlt \"=\"");
        const size_t valueLine = number;
        const auto bad = [&name, valueLine] {
            return RegParse{std::nullopt,
                            Line(valueLine, "ungültige Daten des Werts \"" + name + "\"")};
        };
        std::string_view rest = t.substr(eq + 1);
        std::string data;
        std::string_view note; // what follows the data: nothing, or blanks and a ";" comment
        comments.clear();
        if (StartsWith(rest, "\"")) {
            const size_t close = ClosingQuote(rest);
            if (close == std::string_view::npos)
                return bad();
            data = rest.substr(0, close + 1);
            note = rest.substr(close + 1);
        } else if (StartsWith(rest, "dword:")) {
            rest.remove_prefix(6);
            rest = WithoutIndent(rest);
            size_t digits = 0;
            std::uint32_t value = 0;
            while (digits < rest.size() && IsHex(rest[digits])) {
                value = value * 16 + static_cast<std::uint32_t>(HexValue(rest[digits]));
                if (++digits > 8)
                    return bad();
            }
            if (digits == 0)
                return bad();
            data = DwordData(value);
            note = rest.substr(digits);
        } else if (HexBody(rest)) {
            // Long hex data goes on over lines that end in a backslash; blank and comment
            // lines may stand between them.
            std::string_view piece = rest;
            joined.clear();
            while (!piece.empty() && piece.back() == '\\') {
                joined += piece.substr(0, piece.size() - 1);
                for (;;) {
                    if (!next(piece))
                        return {std::nullopt, Line(valueLine, "die Fortsetzungszeile fehlt")};
                    if (lineHasNul)
                        return refuse("die Zeile enthält ein NUL-Zeichen");
                    const std::string_view body = WithoutIndent(piece);
                    if (body.empty())
                        continue;
                    if (body[0] == ';') {
                        comments.push_back(piece);
                        continue;
                    }
                    piece = body;
                    break;
                }
            }
            const size_t semicolon = std::min(piece.find(';'), piece.size());
            const size_t hexEnd = piece.substr(0, semicolon).find_last_not_of(" \t") + 1;
            joined += piece.substr(0, hexEnd);
            data = joined;
            note = piece.substr(hexEnd);
            const std::optional<std::string_view> body = HexBody(data);
            if (!body || !IsHexBytes(*body))
                return bad();
        } else {
            return bad();
        }
        // A quoted text ends at its closing quote and a dword is made anew, so only a hex
        // form, checked above, can be malformed.
        const std::string_view comment = WithoutIndent(note);
        if (!comment.empty() && comment[0] != ';')
            return bad();

        if (!key)
            continue;
        roomFor();
        const auto [at, added] = values->Enter(key->items, name);
        if (added) {
            RegItem& item = key->items.emplace_back();
            item.name = std::move(name);
            item.data = std::move(data);
            if (!comment.empty())
                item.note = note;
        } else {
            // A later value of the same name replaces the earlier one in its place, its note
            // too: an earlier note kept after other data could change how it reads (one ending
            // in "\\" would continue hex data).
            RegItem& earlier = key->items[at];
            earlier.data = std::move(data);
            earlier.note = comment.empty() ? std::string_view() : note;
        }
        for (std::string_view c : comments)
            AddComment(*key, c);
    }
    return {std::move(file), {}};
}

} // namespace

RegParse ParseRegFile(std::string_view bytes) {
    return Parse(bytes, nullptr);
}

RegKeyParse ParseRegKey(std::string_view bytes, std::string_view path) {
    RegParse parsed = Parse(bytes, &path);
    if (!parsed.file)
        return {false, std::nullopt, std::move(parsed.error)};
    if (parsed.file->keys.empty())
        return {true, std::nullopt, {}};
    return {true, std::move(parsed.file->keys.front()), {}};
}

std::string WriteRegFile(const RegFile& file) {
    // Sized first, so that a large store is written into memory touched once.
    size_t size = kHeader.size() + 1;
    for (const std::string& line : file.preamble)
        size += line.size() + 1;
    for (const RegKey& key : file.keys) {
        size += key.path.size() + 4;
        for (const RegItem& item : key.items)
            size += 2 * item.name.size() + 4 + item.data.size() + item.note.size();
    }
    std::string out;
    out.reserve(size);
    out += kHeader;
    out += '\n';
    for (const std::string& line : file.preamble) {
        out += line;
        out += '\n';
    }
    for (const RegKey& key : file.keys) {
        out += "\n[";
        out += key.path;
        out += "]\n";
        for (const RegItem& item : key.items) {
            if (item.comment) {
                out += item.data;
            } else {
                if (item.name.empty())
                    out += '@';
                else
                    AppendQuoted(out, item.name);
                out += '=';
                out += item.data;
                out += item.note;
            }
            out += '\n';
        }
    }
    return out;
}

RegData Interpret(std::string_view data) {
    RegData d;
    if (StartsWith(data, "\"")) {
        d.type = RegType::String;
        d.text = Unescape(data.substr(1, data.size() >= 2 ? data.size() - 2 : 0));
        d.size = (Utf16Units(d.text) + 1) * 2;
        return d;
    }
    if (IsDword(data)) {
        d.type = RegType::Dword;
        for (char c : data.substr(6))
            d.dword = d.dword * 16 + static_cast<std::uint32_t>(HexValue(c));
        d.size = 4;
        return d;
    }
    std::string_view kind;
    const std::optional<std::string_view> body = HexBody(data, &kind);
    const std::string bytes = body ? HexBytes(*body).value_or(std::string()) : std::string();
    d.size = bytes.size();
    const std::string_view digits = kind.substr(std::min(kind.find_first_not_of('0'), kind.size()));
    if (digits == "1" || digits == "2") {
        d.type = digits == "1" ? RegType::String : RegType::ExpandString;
        d.text = FromUtf16(bytes);
    }
    return d;
}

std::string StringData(std::string_view text) {
    if (text.find_first_of("\r\n") == std::string_view::npos)
        return Quote(text);
    // A line break cannot stand between quotes; the registry's own hex form of a string can
    // hold it.
    std::string data = "hex(1):";
    const std::string bytes = ToUtf16(text);
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
        if (i)
            data += ',';
        data += hex;
    }
    return data;
}

std::string DwordData(std::uint32_t value) {
    std::string data = "dword:00000000";
    for (size_t at = data.size(); value != 0; value >>= 4)
        data[--at] = "0123456789abcdef"[value & 0xF];
    return data;
}

} // namespace tavorin
