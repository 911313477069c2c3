#include "tree/FindText.h"

namespace tavorin {

QString FoldForFind(const QString& text) {
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return text.toLower(); // nearly every caption: no decomposition needed
    // Compatibility decomposition splits "ü" into "u" and its diaeresis (and "ﬁ" into "fi"),
    // so dropping the marks leaves the base letters.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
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
