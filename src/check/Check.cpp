#include "Check.h"

#include "rdp/SessionOptions.h"
#include "tools/Error.h"
#include "tools/FoldedIndex.h"
#include "tools/Path.h"
#include "tools/Shell.h"
#include "tools/TextDecode.h"
#include "tree/Activation.h"
#include "tree/ConfigSets.h"
#include "tree/IniFile.h"
#include "tree/TreeFile.h"
#include "tree/TreeSchema.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unordered_map>

namespace tavorin::check {

std::string FormatFinding(const Finding& f) {
    // The keywords stay as compilers print them, so editors and build tools recognise the lines.
    return f.file + ":" + std::to_string(f.line) + ": " +
           (f.severity == Severity::Error ? "error" : "warning") + ": " + f.text;
}

namespace {

constexpr auto npos = std::string_view::npos;

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The line `offset` is on, counted as the reader counts lines. Outside UTF-16 the line ends of
// the bytes are those of the decoded text, so this works on either.
int LineAt(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t pos = 0; (pos = FindIniLineEnd(text, pos).next) <= offset;)
        ++line;
    return line;
}

// The five bytes Windows-1252 leaves undefined, which the reader shows as control characters.
bool UndefinedInCp1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 && Cp1252Char(byte) == byte;
}

std::string Hex(unsigned char byte) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", byte);
    return buf;
}

// Edit distance with swaps of neighbours, ASCII case folded: "expnad" is one step from "expand".
size_t Distance(std::string_view a, std::string_view b) {
    const std::string x = LowerAscii(a), y = LowerAscii(b);
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    for (size_t i = 0; i <= x.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i)
        for (size_t j = 1; j <= y.size(); ++j) {
            const size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}

// The known name closest to `name`, when it is close enough to be a slip of the keyboard.
std::string Nearest(std::string_view name, const std::vector<std::string>& known) {
    std::string best;
    size_t bestDistance = 3;
    for (const std::string& k : known) {
        const size_t d = Distance(name, k);
        if (d < bestDistance && d < k.size()) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

std::string Suggestion(std::string_view name, const std::vector<std::string>& known) {
    const std::string best = Nearest(name, known);
    return best.empty() ? std::string() : " (gemeint: " + Quoted(best) + "?)";
}

size_t CharCount(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

bool IsComment(std::string_view name) {
    return !name.empty() && (name.front() == ';' || name.front() == '#');
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(FsPath(path), error);
}

// Index of a folder section ("A" is 0, up to "`"), or -1. Names fold like every section name.
int FolderIndex(std::string_view name) {
    if (name.size() != 1)
        return -1;
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (c >= 'a' && c <= 'z')
        c = static_cast<unsigned char>(c - 32);
    return c >= 'A' && c <= '`' ? c - 'A' : -1;
}

std::string FolderSection(int index) {
    return std::string(1, static_cast<char>('A' + index));
}

// The keys a folder section can hold, for suggestions: those of the entry number the key
// carries, if any.
std::vector<std::string> FolderKeysLike(std::string_view key) {
    std::vector<std::string> known = {std::string(kRootKey), std::string(kExpandKey)};
    const size_t first = key.find_first_of("0123456789");
    if (first != npos) {
        size_t last = first;
        while (last < key.size() && key[last] >= '0' && key[last] <= '9')
            ++last;
        std::string n(key.substr(first, last - first));
        n.erase(0, std::min(n.find_first_not_of('0'), n.size() - 1));
        if (n.size() <= 9)
            for (const std::string_view s : kEntrySuffixes)
                known.push_back(n + std::string(s));
    }
    return known;
}

using ValueType = ConfigKey::Type;

// The default the loader gives a Config key (0 for text).
std::int32_t DefaultOf(const ConfigKey& k) {
    static const TreeConfig d;
    switch (k.type) {
    case ValueType::Integer:
        return d.*k.integer;
    case ValueType::Boolean:
        return d.*k.boolean ? 1 : 0;
    case ValueType::Text:
        break;
    }
    return 0;
}

// A file as the scan sees it: every line the reader looks at, with its number.
struct ScanKey {
    int line = 0;
    std::string_view name;
    std::string_view value;
    char quote = 0; // IniLine::quote
};

struct SectionHead {
    int line = 0;
    std::string_view name;
};

struct ScanSection {
    int line = 0; // 0 before the first section
    std::string_view name;
    int firstLine = 0; // of the earlier section of the same name; 0 for the first one
    std::vector<ScanKey> keys;
    std::vector<int> ignoredLines; // neither a section, a value nor a comment
};

// The line each name of a list of keys or sections first stands on, without regard to ASCII
// case.
template <class Item> class FirstLines {
public:
    explicit FirstLines(const std::vector<Item>& items) : m_items(items) {
        m_index.Reserve(items.size());
    }
    // Takes in `item`, one of the list's: the line of the first of its name, and whether that
    // is this one.
    std::pair<int, bool> Add(const Item& item) {
        const auto at = static_cast<std::uint32_t>(&item - m_items.data());
        const auto [first, added] = m_index.Add(item.name, at, NameAt());
        return {m_items[first].line, added};
    }
    // The first item of that name, or null.
    const Item* First(std::string_view name) const {
        const std::int64_t at = m_index.Find(name, NameAt());
        return at < 0 ? nullptr : &m_items[static_cast<size_t>(at)];
    }
    // The line of the first item of that name; 0 when there is none.
    int LineOf(std::string_view name) const {
        const Item* first = First(name);
        return first ? first->line : 0;
    }

private:
    auto NameAt() const {
        return [this](std::uint32_t at) { return m_items[at].name; };
    }
    const std::vector<Item>& m_items;
    FoldedIndex m_index;
};

// Findings as a million of them fit in memory: the file an index into the caller's table of
// files, the text in blocks shared by many findings instead of a string of its own each.
class FindingStore {
public:
    struct Item {
        std::uint32_t file;
        std::int32_t line;
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t size;
        Severity severity;
        Kind kind;
    };

    void Add(std::uint32_t file, int line, Severity severity, Kind kind, std::string_view text) {
        // A block is never reallocated: a text that does not fit starts a new one.
        if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < text.size())
            m_blocks.emplace_back().reserve(std::max(kBlockSize, text.size()));
        std::string& block = m_blocks.back();
        m_items.push_back(Item{file, line, static_cast<std::uint32_t>(m_blocks.size() - 1),
                               static_cast<std::uint32_t>(block.size()),
                               static_cast<std::uint32_t>(text.size()), severity, kind});
        block += text;
    }

    // In the order they were added.
    const std::vector<Item>& Items() const { return m_items; }

    std::string_view Text(const Item& item) const {
        return std::string_view(m_blocks[item.block]).substr(item.offset, item.size);
    }

private:
    static constexpr size_t kBlockSize = size_t{1} << 20;
    std::vector<std::string> m_blocks;
    std::vector<Item> m_items;
};

// Checks one file; its findings go to a store, in the order found, under the file's index.
class FileChecker {
public:
    FileChecker(FindingStore& store, std::uint32_t file, std::string bytes, bool withConfig,
                const Machine& machine, bool listEntries)
        : m_store(store), m_file(file), m_raw(std::move(bytes)), m_withConfig(withConfig),
          m_machine(machine), m_listEntries(listEntries) {}

    // The file's folders, and its entries if asked for; the findings went to the store.
    FileCheck Run() {
        // UTF-8 decodes to itself: the reader's text serves as the bytes too, held once.
        if (m_encoding == TreeEncoding::Utf8) {
            m_ini = IniFile::FromBytes(std::move(m_raw));
            m_bytes = m_ini.Text();
        } else {
            m_ini = IniFile::FromBytes(m_raw);
            m_bytes = m_raw;
        }
        // The folders as the loader shows them; each one's entries are read when it is checked.
        while (const std::optional<TreeFolder> folder =
                   ReadTreeFolder(m_ini, static_cast<int>(m_out.folders.size()), false))
            m_out.folders.push_back(folder->caption);
        m_text = m_ini.Text();
        if (CheckNotText())
            return Done();
        CheckEncoding();
        CheckLineEnds();
        CheckLines();
        return Done();
    }

private:
    void Add(int line, Severity severity, Kind kind, std::string_view text) {
        m_store.Add(m_file, line, severity, kind, text);
    }

    FileCheck Done() { return std::move(m_out); }

    // UTF-16 without a byte order mark: the reader finds nothing usable in it. True when the
    // rest is not worth checking.
    bool CheckNotText() {
        if (!IsUtf16()) {
            const auto nuls = static_cast<size_t>(std::count(m_bytes.begin(), m_bytes.end(), '\0'));
            if (nuls > 0 && nuls * 4 >= m_bytes.size()) {
                Add(1, Severity::Error, Kind::NotText,
                    "keine Textdatei (UTF-16 ohne BOM?): der Launcher findet darin "
                    "keine Ordner; als UTF-8 speichern");
                return true;
            }
        }
        if (const size_t nul = m_text.find('\0'); nul != npos)
            Add(LineAt(m_text, nul), Severity::Error, Kind::NotText,
                "Nullbyte in dieser Zeile, das gehört in keine Textdatei: der Launcher zeigt und "
                "startet diesen Wert nicht wie geschrieben");
        return false;
    }

    bool IsUtf16() const {
        return m_encoding == TreeEncoding::Utf16Le || m_encoding == TreeEncoding::Utf16Be;
    }

    void CheckEncoding() {
        if (m_encoding == TreeEncoding::Utf8Bom)
            CheckStrayBytes();
        else if (m_encoding == TreeEncoding::Windows1252)
            CheckWindows1252();
    }

    // After a UTF-8 byte order mark the reader decodes byte by byte where the text is not UTF-8.
    void CheckStrayBytes() {
        const size_t bom = ByteOrderMarkSize(m_encoding);
        const std::string_view b = m_bytes.substr(bom);
        const size_t at = ScanUtf8(b).firstInvalid;
        if (at == npos)
            return;
        const auto byte = static_cast<unsigned char>(b[at]);
        Add(LineAt(m_bytes, bom + at), Severity::Warning, Kind::Encoding,
            "Byte " + Hex(byte) +
                " ist kein UTF-8, obwohl die Datei mit BOM als UTF-8 gekennzeichnet ist: der "
                "Launcher liest dieses und jedes weitere solche Byte als Windows-1252 (hier " +
                (UndefinedInCp1252(byte) ? std::string("ein unsichtbares Steuerzeichen")
                                         : Quoted(Cp1252ToUtf8(b.substr(at, 1)))) +
                "), den Rest als UTF-8; einheitlich als UTF-8 speichern");
    }

    // Without a byte order mark a file that is not UTF-8 throughout is Windows-1252 throughout.
    void CheckWindows1252() {
        const std::string_view b = m_bytes;
        const Utf8Scan scan = ScanUtf8(b);
        if (scan.firstMultibyte != npos) {
            // Show what the launcher makes of the first UTF-8 character.
            size_t len = 1;
            while (scan.firstMultibyte + len < b.size() &&
                   (static_cast<unsigned char>(b[scan.firstMultibyte + len]) & 0xC0) == 0x80)
                ++len;
            const std::string_view utf8 = b.substr(scan.firstMultibyte, len);
            Add(LineAt(b, scan.firstInvalid), Severity::Warning, Kind::Encoding,
                "Byte " + Hex(static_cast<unsigned char>(b[scan.firstInvalid])) +
                    " ist kein UTF-8, die Datei hat aber UTF-8-Zeichen (ab Zeile " +
                    std::to_string(LineAt(b, scan.firstMultibyte)) +
                    "): der Launcher liest sie ganz als Windows-1252 und zeigt " +
                    Quoted(Cp1252ToUtf8(utf8)) + " statt " + Quoted(utf8) +
                    "; einheitlich als UTF-8 speichern");
            return;
        }
        for (size_t i = 0; i < b.size(); ++i) {
            const auto byte = static_cast<unsigned char>(b[i]);
            if (UndefinedInCp1252(byte)) {
                Add(LineAt(b, i), Severity::Warning, Kind::Encoding,
                    "Byte " + Hex(byte) +
                        " ist weder UTF-8 noch ein Zeichen von Windows-1252: der Launcher zeigt "
                        "dafür ein unsichtbares Steuerzeichen");
                return;
            }
        }
    }

    // The reader takes every kind of line end; editors and other tools may not. One warning at
    // the first line that ends unlike line 1, naming the first line of every kind.
    void CheckLineEnds() {
        struct FirstEnd {
            std::string kind;
            int line;
        };
        std::vector<FirstEnd> firsts; // in the order they appear
        int line = 1;
        for (size_t pos = 0; pos < m_text.size(); ++line) {
            const IniLineSpan span = FindIniLineEnd(m_text, pos);
            if (span.end == m_text.size())
                break; // the last line, without an end
            const std::string kind = span.next - span.end == 2  ? "CR LF"
                                     : m_text[span.end] == '\n' ? "LF"
                                                                : "CR ohne LF";
            if (std::none_of(firsts.begin(), firsts.end(),
                             [&](const FirstEnd& f) { return f.kind == kind; }))
                firsts.push_back(FirstEnd{kind, line});
            pos = span.next;
        }
        if (firsts.size() < 2)
            return;
        std::string text = "gemischte Zeilenenden: diese Zeile endet mit " + firsts[1].kind +
                           ", Zeile 1 mit " + firsts[0].kind;
        for (size_t i = 2; i < firsts.size(); ++i)
            text += ", Zeile " + std::to_string(firsts[i].line) + " mit " + firsts[i].kind;
        Add(firsts[1].line, Severity::Warning, Kind::MixedLineEnds, text);
    }

    // Walks the lines as the reader does; each section is checked once its last line is read,
    // so only one section's keys are held at a time, however many sections the file has.
    void CheckLines() {
        int line = 0;
        ScanSection section;
        std::vector<SectionHead> firsts; // the first section of each name
        FirstLines<SectionHead> first(firsts);
        ForEachIniLine(m_text, [&](const IniLine& l) {
            ++line;
            switch (l.kind) {
            case IniLine::Kind::Blank:
                return;
            case IniLine::Kind::Section: {
                if (section.line)
                    CheckSection(section);
                section.line = line;
                section.name = l.name;
                section.keys.clear();
                section.ignoredLines.clear();
                firsts.push_back(SectionHead{line, l.name});
                const auto [firstLine, added] = first.Add(firsts.back());
                section.firstLine = added ? 0 : firstLine;
                if (!added)
                    firsts.pop_back();
                return;
            }
            case IniLine::Kind::Value:
            case IniLine::Kind::Other:
                if (IsComment(l.name))
                    return;
                if (!section.line)
                    Add(line, Severity::Warning, Kind::IgnoredLine,
                        "Zeile vor dem ersten Abschnitt wird nicht gelesen");
                else if (l.kind == IniLine::Kind::Value)
                    section.keys.push_back(ScanKey{line, l.name, l.value, l.quote});
                else
                    section.ignoredLines.push_back(line);
                return;
            }
        });
        if (section.line)
            CheckSection(section);
    }

    static std::string_view ReadValue(std::string_view value) {
        return value.size() > IniFile::kMaxValueChars ? Utf8Prefix(value, IniFile::kMaxValueChars)
                                                      : value;
    }

    // The value of the first `key` in `s`, as the reader gives it.
    static std::optional<std::string_view> FirstValue(const ScanSection& s, std::string_view key) {
        for (const ScanKey& k : s.keys)
            if (EqualFoldingAscii(k.name, key))
                return ReadValue(k.value);
        return std::nullopt;
    }

    void CheckCut(const ScanKey& k) {
        const size_t chars = CharCount(k.value);
        if (chars > IniFile::kMaxValueChars)
            Add(k.line, Severity::Warning, Kind::ValueCut,
                "der Wert von " + Quoted(k.name) + " hat " + std::to_string(chars) +
                    " Zeichen: der Launcher liest nur die ersten " +
                    std::to_string(IniFile::kMaxValueChars));
    }

    void CheckNumber(const ScanKey& k, ValueType type, std::int32_t def) {
        if (type == ValueType::Text || ParseIniInteger(ReadValue(k.value)))
            return;
        const std::string value =
            k.value.empty() ? std::string("der leere Wert") : "der Wert " + Quoted(k.value);
        if (type == ValueType::Integer)
            Add(k.line, Severity::Warning, Kind::NotANumber,
                value + " ist keine Zahl: " + std::string(k.name) + " gilt als " +
                    std::to_string(def));
        else
            Add(k.line, Severity::Warning, Kind::NotANumber,
                value + " ist keine Zahl: " + std::string(k.name) + " gilt als " +
                    (def ? "1 (ein)" : "0 (aus)") + "; ein und aus schreibt man 1 und 0");
    }

    // Marks later keys of the same name; true for the first one.
    bool FirstOfName(const ScanKey& k, FirstLines<ScanKey>& seen) {
        const auto [firstLine, added] = seen.Add(k);
        if (!added)
            Add(k.line, Severity::Error, Kind::DuplicateKey,
                "der Schlüssel " + Quoted(k.name) + " steht schon in Zeile " +
                    std::to_string(firstLine) + ": diese Zeile wird ignoriert");
        return added;
    }

    void AddEntryLine(const ScanKey& k, bool shown) {
        if (m_listEntries && !k.value.empty())
            m_out.entries.push_back(
                EntryLine{k.line, m_folder, std::string(ReadValue(k.value)), shown});
    }

    void AddHiddenEntryLines(const ScanSection& s) {
        for (const ScanKey& k : s.keys)
            if (const auto e = ParseEntryKey(k.name); e && e->suffix == EntryKeys::caption)
                AddEntryLine(k, false);
    }

    void CheckIgnoredLines(const ScanSection& s) {
        for (const int line : s.ignoredLines)
            Add(line, Severity::Warning, Kind::IgnoredLine,
                "Zeile ohne '=' wird nicht gelesen (Kommentare beginnen mit ';')");
    }

    void CheckSection(const ScanSection& s) {
        m_folder = FirstValue(s, kRootKey).value_or("");
        const std::string label = "[" + std::string(s.name) + "]";
        const int index = FolderIndex(s.name);
        if (s.firstLine) {
            Add(s.line, Severity::Error, Kind::DuplicateSection,
                "Abschnitt " + label + " steht schon in Zeile " + std::to_string(s.firstLine) +
                    ": dieser zweite wird ganz ignoriert");
            if (index >= 0)
                AddHiddenEntryLines(s);
            return;
        }
        const int folders = static_cast<int>(m_out.folders.size());
        if (index >= 0 && index < folders) {
            CheckShownFolder(s, *ReadTreeFolder(m_ini, index));
        } else if (index == folders) {
            CheckEndingSection(s, label);
        } else if (index > folders) {
            Add(s.line, Severity::Error, Kind::SectionDropped,
                "Abschnitt " + label + " wird nicht angezeigt: " + WhyFoldersEnd() +
                    ", dort enden die Ordner");
            AddHiddenEntryLines(s);
        } else if (EqualFoldingAscii(s.name, kConfigSection)) {
            if (m_withConfig)
                CheckConfig(s);
            else
                Add(s.line, Severity::Warning, Kind::ConfigIgnored,
                    "[Config] gilt nur in der .ini-Datei eines Satzes, hier wird es ignoriert");
        } else {
            Add(s.line, Severity::Warning, Kind::UnknownSection,
                "Abschnitt " + label + " wird nicht gelesen" +
                    Suggestion(s.name, {std::string(kConfigSection)}));
        }
    }

    // Why the folder after the last one shown is not read: said of every section after it,
    // so found once, in the section that counts, which may stand further down.
    const std::string& WhyFoldersEnd() {
        if (m_whyFoldersEnd.empty()) {
            const std::string name = FolderSection(static_cast<int>(m_out.folders.size()));
            const std::string label = "[" + name + "]";
            const std::span<const IniFile::Key> keys = m_ini.Keys(name);
            m_whyFoldersEnd = !m_ini.HasSection(name) ? "Abschnitt " + label + " fehlt"
                              : std::any_of(keys.begin(), keys.end(),
                                            [](const IniFile::Key& k) {
                                                return EqualFoldingAscii(k.name, kRootKey);
                                            })
                                  ? label + " hat Root=*"
                                  : label + " hat keinen Schlüssel Root";
        }
        return m_whyFoldersEnd;
    }

    // The section at which the folders end: its "Root" is missing or "*".
    void CheckEndingSection(const ScanSection& s, const std::string& label) {
        const bool hasRoot = FirstValue(s, kRootKey).has_value();
        const bool hasMore = std::any_of(s.keys.begin(), s.keys.end(), [](const ScanKey& k) {
            return !EqualFoldingAscii(k.name, kRootKey);
        });
        if (hasMore)
            Add(s.line, Severity::Error, Kind::SectionDropped,
                "Abschnitt " + label + " wird nicht angezeigt: " +
                    (hasRoot ? "Root=* beendet die Ordner" : "er hat keinen Schlüssel Root") +
                    ", mit ihm enden die Ordner");
        // A misspelt "Root" is the likely cause.
        FirstLines<ScanKey> seen(s.keys);
        for (const ScanKey& k : s.keys)
            if (FirstOfName(k, seen) && !EqualFoldingAscii(k.name, kRootKey) &&
                !EqualFoldingAscii(k.name, kExpandKey) && !ParseEntryKey(k.name))
                Add(k.line, Severity::Warning, Kind::UnknownKey,
                    "der Schlüssel " + Quoted(k.name) + " wird nicht gelesen" +
                        Suggestion(k.name, FolderKeysLike(k.name)));
        AddHiddenEntryLines(s);
    }

    void CheckShownFolder(const ScanSection& s, const TreeFolder& folder) {
        const int shown = static_cast<int>(folder.entries.size());
        const std::string endKey = std::to_string(shown) + std::string(EntryKeys::caption);
        FirstLines<ScanKey> seen(s.keys);
        std::map<int, int> dropped; // entry number -> its first line
        for (const ScanKey& k : s.keys) {
            if (!FirstOfName(k, seen)) {
                if (const auto e = ParseEntryKey(k.name); e && e->suffix == EntryKeys::caption)
                    AddEntryLine(k, false);
                continue;
            }
            if (EqualFoldingAscii(k.name, kRootKey)) {
                CheckCut(k);
            } else if (EqualFoldingAscii(k.name, kExpandKey)) {
                CheckNumber(k, ValueType::Boolean, 0);
            } else if (const auto e = ParseEntryKey(k.name)) {
                if (e->n < shown) {
                    CheckCut(k);
                    if (e->suffix == EntryKeys::scrambled || e->suffix == EntryKeys::keepOpen)
                        CheckNumber(k, ValueType::Boolean, 0);
                    if (e->suffix == EntryKeys::caption)
                        AddEntryLine(k, true);
                    if (e->suffix == EntryKeys::params)
                        CheckOuterQuotes(k);
                } else {
                    // The empty caption that ends the entries is no entry of its own.
                    if (!(e->n == shown && e->suffix == EntryKeys::caption))
                        dropped.try_emplace(e->n, k.line);
                    if (e->suffix == EntryKeys::caption)
                        AddEntryLine(k, false);
                }
            } else {
                Add(k.line, Severity::Warning, Kind::UnknownKey,
                    "der Schlüssel " + Quoted(k.name) + " wird nicht gelesen" +
                        Suggestion(k.name, FolderKeysLike(k.name)));
            }
        }
        CheckIgnoredLines(s);
        const std::string why =
            FirstValue(s, endKey) ? Quoted(endKey) + " ist leer" : Quoted(endKey) + " fehlt";
        for (const auto& [n, line] : dropped)
            Add(line, Severity::Error, Kind::EntryDropped,
                "Eintrag " + std::to_string(n) + " wird nicht angezeigt: " + why +
                    (n > shown ? ", dort enden die Einträge" : ""));
        for (int n = 0; n < shown; ++n)
            CheckEntry(n, folder.entries[static_cast<size_t>(n)].data, seen);
    }

    void CheckEntry(int n, const Tdaten& data, const FirstLines<ScanKey>& seen) {
        const std::string num = std::to_string(n);
        const auto key = [&num](std::string_view suffix) { return num + std::string(suffix); };
        const int captionLine = seen.LineOf(key(EntryKeys::caption));
        const int commandLine = seen.LineOf(key(EntryKeys::command));
        const int paramsLine = seen.LineOf(key(EntryKeys::params));
        if (IsRdpCommand(data.Command))
            CheckSession(data, paramsLine ? paramsLine : commandLine);
        else
            CheckCommand(data, commandLine ? commandLine : captionLine);
        // As the loader reads the switch; looked up here, where the section's keys are found by
        // name.
        const ScanKey* scrambled = seen.First(key(EntryKeys::scrambled));
        if (scrambled && ParseIniInteger(ReadValue(scrambled->value)).value_or(0) != 0) {
            const std::u32string plain = DecodeUtf8(data.Params);
            for (size_t i = 0; i < plain.size(); ++i) {
                const char32_t c = plain[i];
                if ((c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0)) {
                    Add(paramsLine ? paramsLine : captionLine, Severity::Error,
                        Kind::ScrambledNotText,
                        num +
                            "v sagt, der Parameter sei verschlüsselt, entschlüsselt ergibt er "
                            "aber keinen Text (Steuerzeichen " +
                            Hex(static_cast<unsigned char>(c)) + " an Stelle " +
                            std::to_string(i + 1) + "): steht er unverschlüsselt da?");
                    break;
                }
            }
        }
    }

    // `"-e" "top"` reads as `-e" "top`: the program gets one argument where two were meant.
    void CheckOuterQuotes(const ScanKey& k) {
        if (!k.quote || k.value.find(k.quote) == npos)
            return;
        Add(k.line, Severity::Warning, Kind::QuotesDropped,
            "der Wert beginnt und endet mit " + std::string(1, k.quote) +
                ", das liest der Launcher als Anführungszeichen um den ganzen Wert und entfernt "
                "sie: übergeben wird " +
                Quoted(ReadValue(k.value)) +
                "; die Anführungszeichen um das erste oder das letzte Argument weglassen");
    }

    // The launcher parses the option string when the entry is clicked; what it rejects there
    // it shows in an error box and starts nothing. The names only fill placeholders. What it
    // takes differently from what was written it takes without a word.
    void CheckSession(const Tdaten& data, int line) {
        try {
            ParseSessionOptions(data.Params, LogonNames{});
        } catch (const Error& e) {
            Add(line, Severity::Error, Kind::SessionOptionsRejected,
                "der Launcher lehnt die Sitzungsoptionen ab, ein Klick zeigt „" +
                    WithFullStop(e.what()) + "“ und startet keine Sitzung");
        }
        const std::vector<std::string> tokens =
            SplitOptionString(data.Params, std::numeric_limits<size_t>::max());
        const size_t read = std::min(tokens.size(), kMaxSessionTokens);
        for (size_t i = 0; i < read; ++i) {
            const std::string_view token = Trim(tokens[i]);
            if (i > 0 && !token.empty() && token.front() != '/' && token.front() != '-') {
                const std::string_view before = Trim(tokens[i - 1]);
                Add(line, Severity::Warning, Kind::SessionOptionBlank,
                    "Leerzeichen im Wert von " + Quoted(before) + ": der Launcher liest " +
                        Quoted(OptionValue(before)) + " als Wert und " + Quoted(token) +
                        " als eigene Option");
            }
            const size_t colon = token.find(':');
            const std::string_view value = Trim(colon == npos ? token : token.substr(colon + 1));
            if (const size_t chars = CharCount(value); chars > kMaxOptionValueChars)
                Add(line, Severity::Warning, Kind::SessionOptionCut,
                    "der Wert von " +
                        Quoted(colon == npos ? token.substr(0, 2) : token.substr(0, colon + 1)) +
                        " hat " + std::to_string(chars) + " Zeichen: der Launcher liest nur " +
                        Quoted(OptionValue(token)));
        }
        if (tokens.size() > kMaxSessionTokens)
            Add(line, Severity::Warning, Kind::SessionOptionsDropped,
                "die Sitzungsoptionen haben " + std::to_string(tokens.size()) +
                    " Teile: der Launcher liest nur die ersten " +
                    std::to_string(kMaxSessionTokens) + ", ab " +
                    Quoted(Trim(tokens[kMaxSessionTokens])) + " wird alles ignoriert");
    }

    // A large set names the same few programs thousands of times: each is looked for once.
    void CheckCommand(const Tdaten& data, int line) {
        auto [it, added] = m_commands.try_emplace(data.Command);
        if (added)
            it->second = CommandProblem(data.Command);
        if (const std::optional<Problem>& p = it->second)
            Add(line, p->severity, p->kind, p->text);
    }

    struct Problem {
        Severity severity;
        Kind kind;
        std::string text;
    };

    // Whether and why a command does not start here; the parameters play no part in that.
    std::optional<Problem> CommandProblem(const std::string& file) const {
        if (file.empty() || IsUrl(file))
            return std::nullopt;
        const bool isPath = LastSeparator(file) != std::string::npos;
        const bool fromRoot = FsPath(file).has_root_path();
        const std::string resolved = isPath && !fromRoot ? m_machine.programDir + file : file;
        const std::optional<StartPlan> plan = PlanOpen(resolved, {}, m_machine.findOnPath);
        if (plan && plan->program != "xdg-open")
            return std::nullopt; // starts as a program
        if (isPath) {
            if (Exists(resolved))
                return std::nullopt;
            return Problem{Severity::Warning, Kind::FileNotFound,
                           Quoted(file) + " nicht gefunden" +
                               (!fromRoot ? " (relativ zum Programmordner gesucht)" : "") +
                               ": fehlt es auch auf den Arbeitsplätzen, öffnet der Eintrag nichts"};
        }
        if (Exists(m_machine.programDir + file))
            return std::nullopt; // a document beside the program
        return Problem{Severity::Error, Kind::ProgramNotFound,
                       "Programm " + Quoted(file) +
                           " nicht gefunden: weder im PATH noch als Datei im Programmordner"};
    }

    void CheckConfig(const ScanSection& s) {
        const auto& keys = kConfigKeys;
        std::vector<std::string> names;
        for (const ConfigKey& k : keys)
            names.push_back(std::string(k.name));
        FirstLines<ScanKey> seen(s.keys);
        for (const ScanKey& k : s.keys) {
            if (!FirstOfName(k, seen))
                continue;
            const auto known = std::find_if(keys.begin(), keys.end(), [&](const ConfigKey& c) {
                return EqualFoldingAscii(c.name, k.name);
            });
            if (known == keys.end()) {
                Add(k.line, Severity::Warning, Kind::UnknownKey,
                    "der Schlüssel " + Quoted(k.name) + " wird nicht gelesen" +
                        Suggestion(k.name, names));
                continue;
            }
            CheckCut(k);
            CheckNumber(k, known->type, DefaultOf(*known));
        }
        CheckIgnoredLines(s);
    }

    FindingStore& m_store;
    const std::uint32_t m_file;
    std::string m_raw; // the bytes as read, until the reader takes them
    const bool m_withConfig;
    const Machine& m_machine;
    const bool m_listEntries;
    const TreeEncoding m_encoding = TreeEncodingOf(m_raw);
    std::string_view m_bytes; // the bytes as read, wherever they are held
    std::string_view m_text;  // decoded, as the reader has it; the scan's views point into it
    IniFile m_ini;
    std::string m_whyFoldersEnd; // found when first needed
    std::string m_folder;        // Root of the section being checked
    std::unordered_map<std::string, std::optional<Problem>> m_commands;
    FileCheck m_out;
};

} // namespace

FileCheck CheckTreeFile(const std::string& shownName, std::string bytes, bool withConfig,
                        const Machine& machine, bool listEntries) {
    FindingStore store;
    FileCheck checked =
        FileChecker(store, 0, std::move(bytes), withConfig, machine, listEntries).Run();
    for (const FindingStore::Item& item : store.Items())
        checked.findings.push_back(
            Finding{shownName, item.line, item.severity, item.kind, std::string(store.Text(item))});
    std::stable_sort(checked.findings.begin(), checked.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return checked;
}

std::string ProgramDirOf(const std::string& dataDir) {
    constexpr std::string_view kDaten = "daten";
    std::string_view dir = dataDir;
    if (dir.empty() || !IsPathSeparator(dir.back()))
        return dataDir;
    dir.remove_suffix(1);
    if (!dir.ends_with(kDaten))
        return dataDir;
    dir.remove_suffix(kDaten.size());
    return dir.empty() || IsPathSeparator(dir.back()) ? std::string(dir) : dataDir;
}

namespace {

// The ".ini" names of a folder, which the launcher shows as tabs, in the tabs' order.
std::vector<std::string> SetNames(const std::vector<std::string>& listed) {
    std::vector<std::string> names;
    for (const std::string& name : listed)
        if (HasIniExtension(name))
            names.push_back(name);
    return names;
}

// The bytes of a set file, or in `problem` why the launcher cannot read it. Only a regular
// file is opened, so a FIFO or a device never blocks the check; a folder that happens to carry
// the set's name is no file of it and gives nothing.
std::string ReadSetFile(const std::string& path, std::string& problem) {
    namespace fs = std::filesystem;
    const fs::path file = FsPath(path);
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error || fs::is_directory(status))
        return {};
    if (!fs::is_regular_file(status)) {
        problem = fs::is_fifo(status)             ? "eine FIFO"
                  : fs::is_character_file(status) ? "ein zeichenorientiertes Gerät"
                  : fs::is_block_file(status)     ? "ein blockorientiertes Gerät"
                  : fs::is_socket(status)         ? "ein Socket"
                                                  : "keine gewöhnliche Datei";
        problem = "keine Datei, sondern " + problem + ": der Launcher liest sie nicht";
        return {};
    }
    // The stream's open and read set errno as the system's calls beneath them do.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = errno == EACCES ? "nicht lesbar (keine Leseberechtigung): der Launcher zeigt "
                                    "ihre Ordner nicht"
                                  : "nicht lesbar (Fehler " + std::to_string(errno) +
                                        "): der Launcher zeigt ihre Ordner nicht";
        return {};
    }
    // In blocks, into room for the whole file: a character at a time into a growing string
    // took a third of the check of a large file. A file that grew meanwhile is read to its end.
    std::string bytes;
    if (const std::uintmax_t size = fs::file_size(file, error); !error)
        bytes.reserve(static_cast<size_t>(size));
    char block[1 << 16];
    while (in) {
        in.read(block, sizeof block);
        bytes.append(block, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        problem = "nicht lesbar (Fehler " + std::to_string(errno) +
                  "): der Launcher zeigt ihre Ordner nicht";
        bytes.clear();
    }
    return bytes;
}

// Paths as shown: a name from Windows may be Windows-1252, the folders above it need not be.
std::string Shown(const std::string& path) {
    std::string shown;
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsPathSeparator(path[i])) {
            shown += DecodeFileName(std::string_view(path).substr(start, i - start)) + path[i];
            start = i + 1;
        }
    }
    return shown + DecodeFileName(std::string_view(path).substr(start));
}

// Copies left behind by editors and by hand.
bool LooksLikeBackup(std::string_view name, std::string_view mainName) {
    const std::string lower = LowerAscii(name);
    if (lower.ends_with("~") ||
        (!mainName.empty() && lower.starts_with(LowerAscii(mainName) + ".")))
        return true;
    const size_t dot = lower.rfind('.');
    if (dot == std::string::npos)
        return false;
    static const std::set<std::string> kBackup = {".bak",  ".old",    ".orig",  ".sav",
                                                  ".save", ".backup", ".bck",   ".tmp",
                                                  ".swp",  ".alt",    ".kopie", ".copy"};
    return kBackup.contains(lower.substr(dot));
}

class SetChecker {
public:
    // Large sets name the same few programs thousands of times.
    explicit SetChecker(const std::function<std::string(const std::string&)>& findOnPath)
        : m_findOnPath([this, findOnPath](const std::string& name) {
              auto it = m_found.find(name);
              if (it == m_found.end())
                  it = m_found.emplace(name, findOnPath(name)).first;
              return it->second;
          }) {}

    void CheckTarget(const Target& target) {
        const Machine machine{target.programDir.empty() ? ProgramDirOf(target.dataDir)
                                                        : target.programDir,
                              m_findOnPath};
        // One listing of the folder serves all its sets.
        if (!m_listed.contains(target.dataDir))
            m_listed.emplace(target.dataDir, ListDirectory(target.dataDir));
        for (const std::string& configName : target.configNames)
            CheckSet(target.dataDir, configName, machine);
        CheckTabs(target);
    }

    Report Finish(const std::function<void(const Finding&)>& out) const {
        // By file, in the order the files came up (their indices), then by line, and otherwise
        // as they came.
        const std::vector<FindingStore::Item>& items = m_store.Items();
        std::vector<std::pair<std::uint64_t, std::uint32_t>> order(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            order[i] = {std::uint64_t{items[i].file} << 32 |
                            static_cast<std::uint32_t>(items[i].line),
                        static_cast<std::uint32_t>(i)};
        std::sort(order.begin(), order.end());
        Report r;
        r.sets = m_sets;
        r.files = static_cast<int>(m_files.size());
        // A finding said twice (of a file in two sets, or twice on one line) is handed over
        // once, the first time. Alike ones are of one file and line, so they stand together.
        std::vector<const FindingStore::Item*> said; // of the file and line at hand
        Finding f;
        std::int64_t named = -1; // the file `f` names
        for (const auto& [fileAndLine, i] : order) {
            const FindingStore::Item& item = items[i];
            if (!said.empty() &&
                (item.file != said.front()->file || item.line != said.front()->line))
                said.clear();
            const std::string_view text = m_store.Text(item);
            if (std::any_of(said.begin(), said.end(), [&](const FindingStore::Item* k) {
                    return k->severity == item.severity && m_store.Text(*k) == text;
                }))
                continue;
            said.push_back(&item);
            (item.severity == Severity::Error ? r.errors : r.warnings)++;
            if (item.file != named) {
                f.file = m_paths[item.file];
                named = item.file;
            }
            f.line = item.line;
            f.severity = item.severity;
            f.kind = item.kind;
            f.text.assign(text);
            out(f);
        }
        return r;
    }

private:
    // The index of a file in the order the files came up.
    std::uint32_t FileIndex(const std::string& path) {
        const auto [it, added] =
            m_fileIndex.try_emplace(path, static_cast<std::uint32_t>(m_paths.size()));
        if (added)
            m_paths.push_back(path);
        return it->second;
    }

    void Add(const std::string& path, Severity severity, Kind kind, std::string_view text) {
        // What a set says of its files is said of the whole file: on its first line.
        m_store.Add(FileIndex(path), 1, severity, kind, text);
    }

    void CheckSet(const std::string& dataDir, const std::string& configName,
                  const Machine& machine) {
        ++m_sets;
        const std::string folder = SetFolderOf(dataDir, configName);
        auto listed = m_listed.find(folder);
        if (listed == m_listed.end())
            listed = m_listed.emplace(folder, ListDirectory(folder)).first;
        const std::vector<std::string> files = ConfigSetFiles(dataDir, configName, listed->second);
        // The file the set is named by; of names that differ in case only, the exact one.
        std::string mainPath;
        for (const std::string& path : files)
            if (FileNameOf(path) == configName ||
                (mainPath.empty() && EqualFoldingAscii(FileNameOf(path), configName)))
                mainPath = path;
        bool anyFolder = false;
        bool anyUnreadable = false; // then its folders are unknown, and that is said already
        for (const std::string& path : files) {
            // Each file is read and checked once, also when it belongs to several sets.
            const auto [it, first] = m_files.try_emplace(path);
            FileRead& read = it->second;
            std::string bytes;
            if (first)
                bytes = ReadSetFile(path, read.problem);
            if (!read.problem.empty()) {
                Add(path, Severity::Error, Kind::Unreadable, read.problem);
                anyUnreadable = true;
            }
            if (first) {
                read.folders = FileChecker(m_store, FileIndex(path), std::move(bytes),
                                           HasIniExtension(path), machine, false)
                                   .Run()
                                   .folders;
            }
            anyFolder = anyFolder || !read.folders.empty();
        }
        if (!anyFolder && !anyUnreadable && !files.empty())
            Add(mainPath.empty() ? files.front() : mainPath, Severity::Error, Kind::NoFolders,
                "der Satz " + Quoted(Shown(configName)) +
                    " hat keinen Ordner (keinen Abschnitt [A] mit Root): der Launcher zeigt "
                    "einen leeren Baum");
        CheckMergedFiles(files, mainPath, configName);
    }

    // Every file of the set's name is loaded with it, wanted or not.
    void CheckMergedFiles(const std::vector<std::string>& files, const std::string& mainPath,
                          const std::string& configName) {
        std::set<std::string> mainFolders;
        if (!mainPath.empty())
            mainFolders.insert(m_files.at(mainPath).folders.begin(),
                               m_files.at(mainPath).folders.end());
        const std::string setName = Quoted(Shown(configName));
        for (const std::string& path : files) {
            if (path == mainPath)
                continue;
            const std::string name(FileNameOf(path));
            if (HasIniExtension(path)) {
                Add(path, Severity::Warning, Kind::MergedFile,
                    "diese Datei ist ein eigener Satz und wird zugleich in den Satz " + setName +
                        " geladen (gleicher Name bis zum ersten Punkt): dort erscheinen "
                        "ihre Ordner zusätzlich, und ein [Config] darin gilt dort ebenfalls");
                continue;
            }
            std::vector<std::string> twice;
            for (const std::string& folder : m_files.at(path).folders)
                if (mainFolders.contains(folder) &&
                    std::find(twice.begin(), twice.end(), folder) == twice.end())
                    twice.push_back(folder);
            const bool backup = LooksLikeBackup(name, FileNameOf(mainPath));
            if (!backup && twice.empty())
                continue; // a file meant to add folders to the set
            std::string text = "diese Datei wird mit dem Satz " + setName + " geladen";
            if (twice.size() == 1) {
                text += ", der Ordner " + Quoted(twice[0]) + " erscheint doppelt";
            } else if (!twice.empty()) {
                text += ", die Ordner ";
                for (size_t i = 0; i < twice.size() && i < 3; ++i)
                    text += (i ? ", " : "") + Quoted(twice[i]);
                text +=
                    twice.size() > 3 ? " und weitere erscheinen doppelt" : " erscheinen doppelt";
            } else {
                text += ", ihre Ordner erscheinen zusätzlich im Baum";
            }
            if (backup)
                text += "; eine Sicherungskopie gehört nicht in den Datenordner";
            Add(path, Severity::Warning, Kind::MergedFile, text);
        }
    }

    // Tabs show a set's name without ".ini"; two that read the same cannot be told apart.
    void CheckTabs(const Target& target) {
        const std::vector<std::string> names = SetNames(m_listed.at(target.dataDir));
        const TabSet tabs = FindTabs(names, "");
        if (tabs.texts.size() != names.size())
            return; // a single set has no tabs
        auto named = [&](const std::string& name) {
            return target.wholeDir ||
                   std::any_of(target.configNames.begin(), target.configNames.end(),
                               [&](const std::string& c) { return EqualFoldingAscii(c, name); });
        };
        for (size_t j = 1; j < names.size(); ++j)
            for (size_t i = 0; i < j; ++i) {
                const std::string a = Shown(tabs.texts[i]), b = Shown(tabs.texts[j]);
                if (!EqualFoldingAscii(a, b) || !(named(names[i]) || named(names[j])))
                    continue;
                const bool sameSet = EqualFoldingAscii(tabs.texts[i], tabs.texts[j]);
                Add(target.dataDir + names[j], Severity::Warning, Kind::TabClash,
                    "der Reiter " + Quoted(b) + " gleicht dem von " + Quoted(Shown(names[i])) +
                        (sameSet ? ": Groß- und Kleinschreibung zählen nicht, beide Reiter "
                                   "zeigen beide Dateien zusammen"
                                 : ": die Namen sind verschieden kodiert, die Benutzer können "
                                   "die beiden Sätze nicht unterscheiden"));
                break;
            }
    }

    std::map<std::string, std::string> m_found;
    std::map<std::string, std::vector<std::string>> m_listed; // folder -> its names
    const std::function<std::string(const std::string&)> m_findOnPath;
    // What reading a file gave: why the launcher cannot read it, and its folders' captions.
    struct FileRead {
        std::string problem;
        std::vector<std::string> folders;
    };
    std::map<std::string, FileRead> m_files;
    FindingStore m_store;
    std::vector<std::string> m_paths; // the files findings name, in the order they came up
    std::map<std::string, std::uint32_t> m_fileIndex;
    int m_sets = 0;
};

// The folder a data folder's link points to (the package links the program's "daten" to
// /etc/tavorin), followed to its end; the folder itself when it is no link.
std::string ThroughLink(const std::string& dir) {
    namespace fs = std::filesystem;
    if (dir.empty())
        return dir;
    size_t end = dir.size();
    while (end > 1 && IsPathSeparator(dir[end - 1]))
        --end;
    fs::path path = FsPath(dir.substr(0, end));
    std::error_code error;
    for (int hop = 0; hop < 40 && fs::is_symlink(path, error); ++hop) {
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        path = (target.is_absolute() ? target : path.parent_path() / target).lexically_normal();
    }
    std::string shown = PathText(path);
    while (shown.size() > 1 && IsPathSeparator(shown.back()))
        shown.pop_back();
    return shown.size() == 1 && IsPathSeparator(shown[0]) ? shown : shown + kPathSeparator;
}

Target Through(const std::string& dataDir, std::vector<std::string> configNames, bool wholeDir) {
    return Target{ThroughLink(dataDir), std::move(configNames), wholeDir, ProgramDirOf(dataDir)};
}

} // namespace

std::vector<Target> ResolveTargets(const std::vector<std::string>& args,
                                   const std::string& defaultDataDir,
                                   std::vector<std::string>& problems) {
    std::vector<Target> targets;
    auto wholeDir = [&](const std::string& dataDir) {
        std::vector<std::string> names = SetNames(ListDirectory(dataDir));
        if (names.empty())
            problems.push_back("keine .ini-Sätze in " + Quoted(Shown(ThroughLink(dataDir))));
        else
            targets.push_back(Through(dataDir, std::move(names), true));
    };
    if (args.empty())
        wholeDir(defaultDataDir);
    for (const std::string& arg : args) {
        if (LastSeparator(arg) == std::string::npos &&
            !ConfigSetFiles(defaultDataDir, arg).empty()) {
            targets.push_back(Through(defaultDataDir, {arg}, false));
            continue;
        }
        std::error_code error;
        const std::filesystem::file_status status =
            arg.empty() ? std::filesystem::file_status()
                        : std::filesystem::status(FsPath(arg), error);
        if (arg.empty() || error || !std::filesystem::exists(status)) {
            problems.push_back(Quoted(Shown(arg)) + " nicht gefunden: weder ein Satz in " +
                               Quoted(Shown(ThroughLink(defaultDataDir))) +
                               " noch eine Datei oder ein Ordner");
        } else if (std::filesystem::is_directory(status)) {
            wholeDir(ChooseDataDir(IsPathSeparator(arg.back()) ? arg : arg + kPathSeparator));
        } else {
            const size_t slash = LastSeparator(arg);
            targets.push_back(Through(slash == std::string::npos ? "" : arg.substr(0, slash + 1),
                                      {std::string(FileNameOf(arg))}, false));
        }
    }
    return targets;
}

Report CheckTargets(const std::vector<Target>& targets,
                    const std::function<std::string(const std::string&)>& findOnPath,
                    const std::function<void(const Finding&)>& out) {
    SetChecker checker(findOnPath);
    for (const Target& target : targets)
        checker.CheckTarget(target);
    return checker.Finish(out);
}

std::string SummaryLine(const Report& r) {
    auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string line = "tavorin-check: " + count(r.sets, "Satz", "Sätze") + " (" +
                       count(r.files, "Datei", "Dateien") + ") geprüft: ";
    if (r.errors + r.warnings == 0)
        return line + "keine Befunde";
    return line + count(r.errors, "Fehler", "Fehler") + ", " +
           count(r.warnings, "Warnung", "Warnungen");
}

int ExitStatus(const Report& r) {
    return r.errors ? 2 : r.warnings ? 1 : 0;
}

} // namespace tavorin::check
