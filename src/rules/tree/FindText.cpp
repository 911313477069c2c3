#include "tree/FindText.h"

namespace tavorin {

namespace {

// Latin-1's letters with their accents dropped, lower case ("ß" is done by the caller); 0 for
// the characters that stay as they are (lower-cased).
constexpr char kLatin1Base[64 + 1] = "aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0\0" // 0xC0-0xDF
                                     "aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0y"; // 0xE0-0xFF

} // namespace

QString FoldForFind(const QString& text) {
    // Nearly every caption is Latin-1, German umlauts and all: folded by the table, written
    // straight into the result (at most two characters for one, "ß").
    QString out(text.size() * 2, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    const char16_t* const start = to;
    bool latin1 = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *to++ = u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
        } else if (u == 0xDF) {
            *to++ = 's';
            *to++ = 's';
        } else if (u >= 0xC0 && u <= 0xFF && kLatin1Base[u - 0xC0]) {
            *to++ = char16_t(kLatin1Base[u - 0xC0]);
        } else if (u <= 0xFF) {
            *to++ = c.toCaseFolded().unicode();
        } else if ((u >= 0x2012 && u <= 0x2015) || (u >= 0x2018 && u <= 0x201F)) {
            *to++ = u; // dashes and quotes, which have no other form
        } else {
            latin1 = false; // beyond Latin-1: the general way below
            break;
        }
    }
    if (latin1) {
        out.truncate(to - start);
        return out;
    }
    out.clear();
    // Compatibility decomposition splits "ü" into "u" and its diaeresis (and "ﬁ" into "fi"),
    // so dropping the marks leaves the base letters.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == QChar(0x00DF) || c == QChar(0x1E9E)) // ß and capital ẞ
            out += QStringLiteral("ss");
        else
            out += c;
    }
    return out.toCaseFolded();
}

bool CaptionFound(const QString& foldedCaption, const QString& foldedText) {
    return foldedCaption.contains(foldedText);
}

} // namespace tavorin
