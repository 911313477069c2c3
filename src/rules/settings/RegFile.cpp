#include "settings/RegFile.h"

#include "tools/TextDecode.h"

#include <algorithm>
#include <cstdio>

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

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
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
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
            ++i;
        out += s[i];
    }
    return out;
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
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

// "41,00,0a": two hex digits per byte, separated by commas; nullopt when malformed.
std::optional<std::string> HexBytes(std::string_view body) {
    std::string bytes;
    if (body.empty())
        return bytes;
    for (size_t i = 0;; i += 3) {
        if (i + 2 > body.size() || !IsHex(body[i]) || !IsHex(body[i + 1]))
            return std::nullopt;
        bytes += static_cast<char>(HexValue(body[i]) * 16 + HexValue(body[i + 1]));
        if (i + 2 == body.size())
            return bytes;
        if (body[i + 2] != ',')
            return std::nullopt;
    }
}

bool IsDword(std::string_view data) {
    if (!StartsWith(data, "dword:") || data.size() != 14)
        return false;
    return std::all_of(data.begin() + 6, data.end(), IsHex);
}

bool WellFormed(std::string_view data) {
    if (StartsWith(data, "\""))
        return ClosingQuote(data) == data.size() - 1;
    if (IsDword(data))
        return true;
    const std::optional<std::string_view> body = HexBody(data);
    return body && HexBytes(*body);
}

// UTF-16 LE bytes as UTF-8, up to the first NUL; an odd last byte is dropped.
std::string FromUtf16(std::string_view bytes) {
    size_t end = 0;
    while (end + 1 < bytes.size() && (bytes[end] != '\0' || bytes[end + 1] != '\0'))
        end += 2;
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
    key.items.push_back({false, std::string(name), std::move(data)});
}

RegParse ParseRegFile(std::string_view bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // Garbage is told as such before it is told as cut off.
    if (bytes.substr(0, bytes.find('\n')).substr(0, kHeader.size()) != kHeader)
        return {std::nullopt, Line(1, "erwartet wird die Kopfzeile \"" + std::string(kHeader) +
                                          "\" (Text in UTF-8)")};
    std::vector<std::string_view> lines;
    for (size_t from = 0; from < bytes.size();) {
        size_t end = bytes.find('\n', from);
        if (end == std::string_view::npos)
            return {std::nullopt, Line(lines.size() + 1, "die letzte Zeile ist unvollständig "
                                                         "(die Datei ist abgeschnitten)")};
        std::string_view line = bytes.substr(from, end - from);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        from = end + 1;
    }
    if (lines.empty() || lines[0] != kHeader)
        return {std::nullopt, Line(1, "erwartet wird die Kopfzeile \"" + std::string(kHeader) +
                                          "\" (Text in UTF-8)")};

    RegFile file;
    RegKey* key = nullptr;
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t number = i + 1;
        std::string_view line = lines[i];
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        if (line[0] == ';') {
            if (key)
                key->items.push_back({true, {}, std::string(line)});
            else
                file.preamble.emplace_back(line);
            continue;
        }
        if (line[0] == '[') {
            if (line.size() < 3 || line.back() != ']' || line[1] == '-')
                return {std::nullopt, Line(number, "ungültige Schlüsselzeile")};
            key = &file.CreateKey(line.substr(1, line.size() - 2));
            continue;
        }
        if (line[0] != '"' && line[0] != '@')
            return {std::nullopt, Line(number, "unverständliche Zeile")};
        if (!key)
            return {std::nullopt, Line(number, "Wert vor dem ersten Schlüssel")};

        std::string name;
        size_t eq = 1;
        if (line[0] == '"') {
            const size_t close = ClosingQuote(line);
            if (close == std::string_view::npos)
                return {std::nullopt, Line(number, "der Name des Werts ist nicht geschlossen")};
            name = Unescape(line.substr(1, close - 1));
            eq = close + 1;
        }
        if (eq >= line.size() || line[eq] != '=')
            return {std::nullopt, Line(number, "nach dem Namen fehlt \"=\"")};
        std::string data(line.substr(eq + 1));
        if (HexBody(data)) {
            // Long hex data goes on over lines that end in a backslash.
            while (!data.empty() && data.back() == '\\') {
                data.pop_back();
                if (++i >= lines.size())
                    return {std::nullopt, Line(number, "die Fortsetzungszeile fehlt")};
                std::string_view next = lines[i];
                next.remove_prefix(std::min(next.find_first_not_of(" \t"), next.size()));
                data += next;
            }
        }
        if (!WellFormed(data))
            return {std::nullopt, Line(number, "ungültige Daten des Werts \"" + name + "\"")};
        SetValue(*key, name, std::move(data));
    }
    return {std::move(file), {}};
}

std::string WriteRegFile(const RegFile& file) {
    std::string out(kHeader);
    out += '\n';
    for (const std::string& line : file.preamble)
        out += line + '\n';
    for (const RegKey& key : file.keys) {
        out += "\n[" + key.path + "]\n";
        for (const RegItem& item : key.items) {
            if (item.comment)
                out += item.data;
            else
                out += (item.name.empty() ? std::string("@") : Quote(item.name)) + '=' + item.data;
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
    char hex[16];
    std::snprintf(hex, sizeof hex, "dword:%08x", value);
    return hex;
}

} // namespace tavorin
