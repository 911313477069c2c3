#pragma once
// Type to find in the tree: which captions a typed text finds.
#include <QString>

namespace tavorin {

// The form in which captions and typed texts are compared: letters in one case, accents and
// umlauts dropped, "ß" as "ss". So "buro" finds "Büro" and "STRASSE" finds "Straße".
QString FoldForFind(const QString& text);

// Whether a caption, folded by FoldForFind, contains the folded find text; an empty text is
// in every caption.
bool CaptionFound(const QString& foldedCaption, const QString& foldedText);

} // namespace tavorin
