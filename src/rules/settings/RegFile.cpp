#include "settings/RegFile.h"

#include "tools/TextDecode.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unordered_map>

namespace tavorin {

// The parsed text, read only, and an arena for what is made anew (a dword in its written form,
// hex data joined from its lines, a name without its escapes, a value set later): pieces are
// copied into blocks that never move, so views into them stay valid.
class RegText {
public:
    explicit RegText(std::string source) : m_source(std::move(source)) {}
    std::string_view Source() const { return m_source; }

    std::string_view Keep(std::string_view piece) {
        if (piece.empty())
            return {};
        char* at;
        if (piece.size() > kBlock / 4) {
            at = m_blocks.emplace_back(new char[piece.size()]).get();
        } else {
            if (piece.size() > m_left) {
                m_next = m_blocks.emplace_back(new char[kBlock]).get();
                m_left = kBlock;
            }
            at = m_next;
            m_next += piece.size();
            m_left -= piece.size();
        }
        std::copy(piece.begin(), piece.end(), at);
        return {at, piece.size()};
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    const std::string m_source;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    size_t m_left = 0;
};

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

std::string_view WithoutBlanksAtEnd(std::string_view s) {
    size_t end = s.size();
    while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t'))
        --end;
    return s.substr(0, end);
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
    if (!data.starts_with("hex"))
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
    if (!data.starts_with("dword:") || data.size() != 14)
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
void AddComment(RegKey& key, std::string_view line) { // `line` lies in the key's text
    RegItem& item = key.items.emplace_back();
    item.comment = true;
    item.data = line;
}

bool LessFolded(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
}

// A value named again (without regard to the case of A-Z) replaces the first of that name in
// its place, with its data and its note, or none: an earlier note kept after other data could
// change how it reads (one ending in "\\" would continue hex data). The first keeps its name
// as written. Done once the key is read: the values are sorted by the hash of their names, in
// passes over the array, where a hash table as large as the key would be touched at random for
// every value.
void MergeNamedAgain(std::vector<RegItem>& items) {
    struct Entry {
        std::uint32_t hash;
        std::uint32_t at; // positions fit 32 bits: 2^32 items would need hundreds of gigabytes
    };
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].comment)
            entries.push_back({FoldedHash(items[i].name), static_cast<std::uint32_t>(i)});
    if (entries.size() < 2)
        return;
    // By hash, a byte at a time from the lowest; each pass keeps the order of the one before,
    // so that values of one hash stay in the order they were read.
    std::vector<Entry> sorted(entries.size());
    for (int shift = 0; shift < 32; shift += 8) {
        size_t start[257] = {};
        for (const Entry& e : entries)
            ++start[((e.hash >> shift) & 0xFF) + 1];
        for (size_t d = 1; d <= 256; ++d)
            start[d] += start[d - 1];
        for (const Entry& e : entries)
            sorted[start[(e.hash >> shift) & 0xFF]++] = e;
        entries.swap(sorted);
    }
    std::vector<bool> replaced;
    for (size_t i = 0; i < entries.size();) {
        size_t end = i + 1;
        while (end < entries.size() && entries[end].hash == entries[i].hash)
            ++end;
        if (end - i > 1) {
            // One hash, maybe more than one name: those of one name side by side, first read
            // first.
            std::stable_sort(entries.begin() + i, entries.begin() + end,
                             [&items](const Entry& a, const Entry& b) {
                                 return LessFolded(items[a.at].name, items[b.at].name);
                             });
            for (size_t first = i; first < end;) {
                size_t last = first;
                while (last + 1 < end && EqualFoldingAscii(items[entries[last + 1].at].name,
                                                           items[entries[first].at].name))
                    ++last;
                if (last > first) {
                    replaced.resize(items.size());
                    RegItem& kept = items[entries[first].at];
                    kept.data = items[entries[last].at].data;
                    kept.note = items[entries[last].at].note;
                    for (size_t k = first + 1; k <= last; ++k)
                        replaced[entries[k].at] = true;
                }
                first = last + 1;
            }
        }
        i = end;
    }
    if (replaced.empty())
        return;
    size_t to = 0;
    for (size_t from = 0; from < items.size(); ++from)
        if (!replaced[from])
            items[to++] = items[from];
    items.resize(to);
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
    return *keys.insert(below, {std::string(path), {}, nullptr});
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

void SetValue(RegKey& key, std::string_view name, std::string_view data) {
    if (!key.text)
        key.text = std::make_shared<RegText>(std::string());
    data = key.text->Keep(data);
    if (RegItem* item = const_cast<RegItem*>(FindValue(key, name))) {
        item->data = data;
        return;
    }
    key.items.push_back({false, key.text->Keep(name), data, {}});
}

namespace {

// The registry editor and "reg export" write UTF-16 LE with its byte order mark; such a text
// is taken as its UTF-8 (into `utf8`) and written back as such. False when it ends in the
// middle of a character.
bool DecodeUtf16(std::string_view& bytes, std::string& utf8) {
    if (!bytes.starts_with("\xFF\xFE"))
        return true;
    if (bytes.size() % 2 != 0)
        return false;
    utf8 = FromUtf16(bytes.substr(2), false);
    bytes = utf8;
    return true;
}

RegParse OddUtf16() {
    return {std::nullopt, Line(1, "die Datei in UTF-16 endet mitten in einem Zeichen")};
}

// The lines of a store's text, one after the other.
class Lines {
public:
    explicit Lines(std::string_view bytes) : m_bytes(bytes), m_nul(bytes.find('\0')) {}

    // The next line without its line end and the blanks and tabs at its end (a CR LF file, a
    // blank typed after a value); false at the end of the text.
    bool Next(std::string_view& line) {
        if (m_from >= m_bytes.size())
            return false;
        size_t end = m_bytes.find('\n', m_from);
        if (end == std::string_view::npos)
            end = m_bytes.size(); // a last line without its line break
        hasNul = m_nul >= m_from && m_nul < end;
        line = m_bytes.substr(m_from, end - m_from);
        m_from = end + 1;
        ++number;
        const size_t last = line.find_last_not_of(" \t\r");
        line = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
        return true;
    }

    size_t number = 0;   // of the line read last
    bool hasNul = false; // it holds a NUL byte; no line is read after the first such one

private:
    std::string_view m_bytes;
    size_t m_nul;
    size_t m_from = 0;
};

enum class HexRead { Ok, Bad, Nul };

// Hex data from `first` on (the text after "="). Long data goes on over lines that end in a
// backslash after a comma (or right after the colon), with blanks and a comment allowed after
// it; blank and comment lines (added to `comments`) may stand between them, and the end of the
// text ends the data. `data` is made in `joined` when it spans lines. Kept out of Parse, so
// that the reading of ordinary lines stays small.
HexRead ReadHex(std::string_view first, Lines& lines, std::string& joined,
                std::vector<std::string_view>& comments, std::string_view& data,
                std::string_view& note) {
    std::string_view piece = first;
    joined.clear();
    bool continued = false;
    size_t hexEnd; // of the piece's data, before blanks and a comment
    for (;;) {
        const size_t semicolon = std::min(piece.find(';'), piece.size());
        hexEnd = WithoutBlanksAtEnd(piece.substr(0, semicolon)).size();
        if (hexEnd == 0 || piece[hexEnd - 1] != '\\')
            break;
        const std::string_view kept = WithoutBlanksAtEnd(piece.substr(0, hexEnd - 1));
        if (kept.empty() || (kept.back() != ',' && (continued || kept.back() != ':')))
            return HexRead::Bad;
        continued = true;
        joined += kept;
        if (semicolon < piece.size())
            comments.push_back(piece.substr(semicolon));
        for (;;) {
            if (!lines.Next(piece)) {
                piece = {};
                hexEnd = 0;
                break;
            }
            if (lines.hasNul)
                return HexRead::Nul;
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
        if (piece.empty())
            break;
    }
    if (continued) {
        joined += piece.substr(0, hexEnd);
        data = joined;
    } else {
        data = piece.substr(0, hexEnd);
    }
    note = piece.substr(hexEnd);
    // A comma after the last byte ends the data as well.
    if (data.size() >= 2 && data.back() == ',' && IsHex(data[data.size() - 2]))
        data.remove_suffix(1);
    const std::optional<std::string_view> body = HexBody(data);
    return body && IsHexBytes(*body) ? HexRead::Ok : HexRead::Bad;
}

// The store's text read whole, or, with `only`, checked whole with the values of that key
// alone kept: the other keys' values cost no memory then. Items view `bytes` where their text
// stands there as written; what is made anew goes to `store`, which every key holds.
RegParse Parse(std::string_view bytes, const std::shared_ptr<RegText>& store,
               const std::string_view* only) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const auto keep = [&bytes, &store](std::string_view piece) {
        const std::less<const char*> before;
        const bool inText = !before(piece.data(), bytes.data()) &&
                            !before(bytes.data() + bytes.size(), piece.data() + piece.size());
        return inText ? piece : store->Keep(piece);
    };

    Lines lines(bytes);
    const bool& lineHasNul = lines.hasNul;
    const size_t& number = lines.number;
    const auto refuse = [&number](const std::string& why) {
        return RegParse{std::nullopt, Line(number, why)};
    };

    std::string_view line;
    if (!lines.Next(line) || WithoutIndent(line) != kHeader)
        return {std::nullopt, Line(1, "erwartet wird die Kopfzeile \"" + std::string(kHeader) +
                                          "\" (Text in UTF-8, oder UTF-16 mit Byte-Order-Mark)")};

    RegFile file;
    std::unordered_map<std::string, size_t> keyIndex; // by the path folded to lower case
    RegKey* key = nullptr; // where values go; none in a key that is not kept
    bool inKey = false;
    // A large key (another tool's, a copied file's) grows at once to what the lines left can
    // hold: growing by doubling would copy it and touch fresh memory again and again.
    size_t lineCount = 0;
    const auto grow = [&] {
        if (lineCount == 0)
            lineCount = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        const size_t left = lineCount > number ? lineCount - number : 0;
        key->items.reserve(key->items.size() + left + 1);
    };
    const auto roomFor = [&] {
        if (key->items.size() == key->items.capacity() && key->items.size() >= 1024)
            grow();
    };
    std::vector<std::string_view> comments; // comment lines between continued lines
    // Made anew for the value read last, and kept in `store` only when the value is kept.
    std::string joined; // continued hex data
    std::string dword;  // a dword as we write it
    std::string unescaped;
    while (lines.Next(line)) {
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
                continue;
            }
            const auto [at, added] = keyIndex.try_emplace(LowerAscii(path), file.keys.size());
            if (added)
                file.keys.push_back({std::string(path), {}, store});
            key = &file.keys[at->second];
            continue;
        }
        if (t[0] != '"' && t[0] != '@')
            return refuse("unverständliche Zeile");
        if (!inKey)
            return refuse("Wert vor dem ersten Schlüssel");

        std::string_view name;
        size_t eq = 1;
        if (t[0] == '"') {
            const size_t close = ClosingQuote(t);
            if (close == std::string_view::npos)
                return refuse("der Name des Werts ist nicht geschlossen");
            name = t.substr(1, close - 1);
            if (name.find('\\') != std::string_view::npos) {
                unescaped = Unescape(name);
                name = unescaped;
            }
            eq = close + 1;
        }
        // Blanks may stand around the "=".
        while (eq < t.size() && (t[eq] == ' ' || t[eq] == '\t'))
            ++eq;
        if (eq >= t.size() || t[eq] != '=')
            return refuse("nach dem Namen fehlt \"=\"");
        const size_t valueLine = number;
        const auto bad = [&name, valueLine] {
            return RegParse{std::nullopt, Line(valueLine, "ungültige Daten des Werts \"" +
                                                              std::string(name) + "\"")};
        };
        std::string_view rest = t.substr(eq + 1);
        if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t'))
            rest = WithoutIndent(rest);
        std::string_view data;
        std::string_view note; // what follows the data: nothing, or blanks and a ";" comment
        comments.clear();
        if (rest.starts_with("\"")) {
            const size_t close = ClosingQuote(rest);
            if (close == std::string_view::npos)
                return bad();
            data = rest.substr(0, close + 1);
            note = rest.substr(close + 1);
        } else if (rest.starts_with("dword:")) {
            const std::string_view written = rest;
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
            // Written as we write it, the value keeps its place in the text.
            dword = DwordData(value);
            data = written.starts_with(dword) ? written.substr(0, dword.size()) : dword;
            note = rest.substr(digits);
        } else if (HexBody(rest)) {
            switch (ReadHex(rest, lines, joined, comments, data, note)) {
            case HexRead::Ok:
                break;
            case HexRead::Bad:
                return bad();
            case HexRead::Nul:
                return refuse("die Zeile enthält ein NUL-Zeichen");
            }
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
        RegItem& item = key->items.emplace_back();
        item.name = keep(name);
        item.data = keep(data);
        if (!comment.empty())
            item.note = note;
        for (std::string_view c : comments)
            AddComment(*key, c);
    }
    for (RegKey& k : file.keys)
        MergeNamedAgain(k.items);
    return {std::move(file), {}};
}

} // namespace

RegParse ParseRegFile(std::string bytes) {
    std::string_view text = bytes;
    std::string utf8;
    if (!DecodeUtf16(text, utf8))
        return OddUtf16();
    if (text.data() == utf8.data())
        bytes = std::move(utf8);
    const auto store = std::make_shared<RegText>(std::move(bytes));
    return Parse(store->Source(), store, nullptr);
}

RegKeyParse ParseRegKey(std::string_view bytes, std::string_view path) {
    std::string utf8;
    if (!DecodeUtf16(bytes, utf8))
        return {false, std::nullopt, OddUtf16().error};
    const auto store = std::make_shared<RegText>(std::string());
    RegParse parsed = Parse(bytes, store, &path);
    if (!parsed.file)
        return {false, std::nullopt, std::move(parsed.error)};
    if (parsed.file->keys.empty())
        return {true, std::nullopt, {}};
    // The items view the caller's text: the key takes a copy of its own items alone.
    RegKey key = std::move(parsed.file->keys.front());
    key.text = std::make_shared<RegText>(std::string());
    for (RegItem& item : key.items) {
        item.name = key.text->Keep(item.name);
        item.data = key.text->Keep(item.data);
        item.note = key.text->Keep(item.note);
    }
    return {true, std::move(key), {}};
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
    if (data.starts_with("\"")) {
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

std::optional<RegHex> HexValueOf(std::string_view data) {
    std::string_view kind;
    const std::optional<std::string_view> body = HexBody(data, &kind);
    if (!body)
        return std::nullopt;
    std::optional<std::string> bytes = HexBytes(*body);
    if (!bytes)
        return std::nullopt;
    RegHex value{3, std::move(*bytes)};
    if (!kind.empty()) {
        value.type = 0;
        for (char c : kind)
            value.type = value.type * 16 + static_cast<std::uint32_t>(HexValue(c));
    }
    return value;
}

std::string HexData(const RegHex& value) {
    char kind[16];
    std::snprintf(kind, sizeof kind, "hex(%x):", static_cast<unsigned>(value.type));
    std::string data = value.type == 3 ? "hex:" : kind;
    data.reserve(data.size() + value.bytes.size() * 3);
    for (size_t i = 0; i < value.bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(value.bytes[i]));
        if (i)
            data += ',';
        data += hex;
    }
    return data;
}

} // namespace tavorin
