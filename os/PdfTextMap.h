#pragma once

#include <QByteArray>

namespace qwn {

// The text maps of the PDFs we write, mended so that copying and searching give the characters
// printed.
//
// Qt's PDF writer maps each glyph of an embedded font back to the first character in code order
// that the font draws with it. The Chinese fonts draw the radicals (U+2E80 to U+2FDF) with the
// glyphs of the ideographs they look like, and some ideographs with the glyph of a variant in the
// first extension block, so "客户" printed in Noto Sans CJK read back as "客⼾" and "胶囊" as
// "㬵囊", and a search found nothing while the page looked right. The mended map gives such a glyph
// the character of the main ideograph block the same font draws with it (else that of the first
// extension, else a compatibility ideograph); the pages stay as they were, byte for byte outside
// the maps.
class PdfTextMap
{
public:
    // The PDF with its text maps mended; unchanged when no map names such a character, or when the
    // file is not laid out as Qt writes it.
    static QByteArray mended(const QByteArray &pdf);
};

} // namespace qwn
