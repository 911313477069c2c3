/*
 * Converts between UTF-8, UTF-16, Windows-1252 and code points, keeping no state besides a
 * constant table. Utf8SeqLen judges sequences for both ScanUtf8 and DecodeUtf8, and AppendUtf8
 * writes the UTF-8 for every converter here. DecodeTreeText ties them together: TreeEncodingOf
 * picks the encoding, ByteOrderMarkSize says how much to cut, and the matching converter handles
 * the rest.
 */
#include "tools/TextDecode.h"

#include <QByteArrayView>

namespace tavorin {

namespace {

// Windows-1252 0x80..0x9F; the undefined ones keep their C1 code.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8SeqLen(std::string_view s, size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return 1;
    size_t len;
    // Smallest code point that needs this length. A smaller result is an overlong form: C0 80
    // would decode to 0 and is rejected below.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        // A continuation byte (80 to BF) or F8 and above cannot begin a sequence.
        return 0;
    }
    // Must come before the loop reads s[i + k]; a sequence cut off by the end of the text counts
    // as invalid.
    if (i + len > s.size())
        return 0;
    // The mask strips the length bits from the lead byte. For E2 82 AC it is 0x0F, so cp runs 0x2,
    // 0x82, 0x20AC.
    char32_t cp = b0 & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Encodes whatever it is given: a surrogate would become three bytes that Utf8SeqLen rejects,
// which is why Utf16ToUtf8 replaces lone ones beforehand.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool IsValidUtf8(std::string_view bytes) {
    // Qt's check answers alike for every sequence (TextDecodeTest holds the table).
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

Utf8Scan ScanUtf8(std::string_view bytes) {
    Utf8Scan scan;
    for (size_t i = 0; i < bytes.size();) {
        const size_t len = Utf8SeqLen(bytes, i);
        if (len == 0) {
            if (scan.firstInvalid == std::string_view::npos)
                scan.firstInvalid = i;
            // Skips just the bad byte, so a valid character right behind it is still found.
            ++i;
            continue;
        }
        if (len > 1 && scan.firstMultibyte == std::string_view::npos)
            scan.firstMultibyte = i;
        // Both offsets are first finds, so nothing later in the text can change them.
        if (scan.firstInvalid != std::string_view::npos &&
            scan.firstMultibyte != std::string_view::npos)
            break;
        i += len;
    }
    return scan;
}

char32_t Cp1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

int Cp1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    // Codes 0x80 to 0x9F have to be looked up: U+20AC gives 0x80, U+0081 gives 0x81, but U+0080 is
    // in no slot and gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes)
        AppendUtf8(out, Cp1252Char(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // The bound on i + 3 makes sure the second unit is whole before it is read.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2
                // then passes the low half.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // Still a surrogate here means it had no partner. Its neighbour was not consumed and is
        // read on its own in the next round.
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

TreeEncoding TreeEncodingOf(std::string_view bytes) {
    // Notepad's "Unicode" and "Unicode big endian".
    if (bytes.starts_with("\xFF\xFE"))
        return TreeEncoding::Utf16Le;
    if (bytes.starts_with("\xFE\xFF"))
        return TreeEncoding::Utf16Be;
    // A byte order mark says UTF-8 for the whole file: a line added in another editor keeps its
    // Windows-1252 bytes as such, and the rest stays as written.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return TreeEncoding::Utf8Bom;
    // EF BB BF is itself valid UTF-8, so this test has to follow the one for the mark, or the mark
    // would stay in the text. Empty and pure ASCII input counts as Utf8.
    return IsValidUtf8(bytes) ? TreeEncoding::Utf8 : TreeEncoding::Windows1252;
}

size_t ByteOrderMarkSize(TreeEncoding encoding) {
    switch (encoding) {
    case TreeEncoding::Utf16Le:
    case TreeEncoding::Utf16Be:
        return 2;
    case TreeEncoding::Utf8Bom:
        return 3;
    case TreeEncoding::Utf8:
    case TreeEncoding::Windows1252:
        break;
    }
    return 0;
}

std::string DecodeFileName(std::string_view name) {
    return IsValidUtf8(name) ? std::string(name) : Cp1252ToUtf8(name);
}

std::string DecodeTreeText(std::string bytes) {
    const TreeEncoding encoding = TreeEncodingOf(bytes);
    // Only a view into `bytes`, which has to stay unchanged until a converter has copied from it.
    const std::string_view rest = std::string_view(bytes).substr(ByteOrderMarkSize(encoding));
    switch (encoding) {
    case TreeEncoding::Utf16Le:
        return Utf16ToUtf8(rest, false);
    case TreeEncoding::Utf16Be:
        return Utf16ToUtf8(rest, true);
    case TreeEncoding::Utf8Bom:
        // The round trip through code points rewrites just the stray bytes: a lone E4 becomes
        // U+00E4 and is written as C3 A4, while valid sequences come back as they were.
        return IsValidUtf8(rest) ? std::string(rest) : EncodeUtf8(DecodeUtf8(rest));
    case TreeEncoding::Utf8:
        break;
    case TreeEncoding::Windows1252:
        return Cp1252ToUtf8(bytes);
    }
    // Reached for Utf8 alone, which has no mark to cut and needs no conversion.
    return bytes;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = Utf8SeqLen(text, i);
        if (len == 0) {
            // Each bad byte yields one character, so decoding never fails or drops input.
            out += Cp1252Char(static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        auto b0 = static_cast<unsigned char>(text[i]);
        // A single byte must skip the mask: 0x7F >> 1 is 0x3F, which would turn "A" (0x41) into
        // 0x01.
        char32_t cp = len == 1 ? b0 : (b0 & (0x7F >> len));
        for (size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += cp;
        i += len;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars)
        AppendUtf8(out, c);
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

bool EqualFoldingAscii(std::string_view a, std::string_view b) {
    // Folding works byte for byte and keeps the length, so texts of different sizes cannot be
    // equal.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Counts a byte plus the continuation bytes behind it as one character, without validating. With
// maxChars 2, "a", C3 A4, "b" is cut after three bytes. The result points into `text` and must not
// outlive it.
std::string_view Utf8Prefix(std::string_view text, size_t maxChars) {
    size_t i = 0;
    for (size_t count = 0; count < maxChars && i < text.size(); ++count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

} // namespace tavorin
