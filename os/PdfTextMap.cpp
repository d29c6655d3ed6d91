#include "os/PdfTextMap.h"

#include <QFontDatabase>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace qwn {

namespace {

// The characters of GB2312, the character set of the shops' own texts, decoded from its code table.
const QSet<char16_t> &gb2312Characters()
{
    static const QSet<char16_t> characters = [] {
        QSet<char16_t> set;
        QTextCodec *codec = QTextCodec::codecForName("GB2312");
        for (int row = 0xA1; codec && row <= 0xF7; ++row) {
            for (int cell = 0xA1; cell <= 0xFE; ++cell) {
                const char code[2] = {char(row), char(cell)};
                QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
                const QString text = codec->toUnicode(code, 2, &state);
                if (state.invalidChars == 0 && text.size() == 1 && !text.at(0).isNull())
                    set.insert(text.at(0).unicode());
            }
        }
        return set;
    }();
    return characters;
}

// Which of the characters a font draws with one glyph that glyph stands for, the lowest rank
// first: a character of GB2312 (all its ideographs, its fullwidth forms and punctuation), then an
// ideograph of the main block, of the first extension, a compatibility ideograph, and last
// anything else (the radicals and strokes the Chinese fonts draw with the glyphs of ideographs,
// the variant punctuation). Among equals the first in code order, as Qt chooses.
int sharingRank(char16_t c)
{
    if (c < 0x80 || gb2312Characters().contains(c))
        return 0;
    if (c >= 0x4E00 && c <= 0x9FFF)
        return 1;
    if (c >= 0x3400 && c <= 0x4DBF)
        return 2;
    if (c >= 0xF900 && c <= 0xFAFF)
        return 3;
    return 4;
}

// ---- the fonts -------------------------------------------------------------------------------

// The PostScript name of a font, from its naming table (name 6).
QString postscriptName(const QRawFont &font)
{
    const QByteArray table = font.fontTable("name");
    if (table.size() < 6)
        return QString();
    const auto u16 = [&table](qsizetype at) { return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0; };
    const int count = u16(2);
    const int strings = u16(4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        if (record + 12 > table.size() || u16(record + 6) != 6)
            continue;
        const int platform = u16(record);
        const int length = u16(record + 8);
        const qsizetype start = strings + u16(record + 10);
        if (start + length > table.size())
            continue;
        const QByteArray bytes = table.mid(start, length);
        if (platform == 1)
            return QString::fromLatin1(bytes);
        QString name;
        for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
            name += QChar(qFromBigEndian<quint16>(bytes.constData() + k));
        return name;
    }
    return QString();
}

// The font of the machine a PDF's font was embedded from, found by its PostScript name among the
// fonts that hold Chinese, Japanese or Korean.
std::optional<QRawFont> installedFont(const QString &name)
{
    QStringList families;
    for (const QFontDatabase::WritingSystem system : {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese,
                                                      QFontDatabase::Japanese, QFontDatabase::Korean}) {
        for (const QString &family : QFontDatabase::families(system)) {
            if (!families.contains(family))
                families.append(family);
        }
    }
    for (const QString &family : families) {
        for (const QString &style : QFontDatabase::styles(family)) {
            const QRawFont font = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
            if (font.isValid() && postscriptName(font) == name)
                return font;
        }
    }
    return std::nullopt;
}

// For each character that the font draws with a glyph it shares with a character of lower rank
// (see sharingRank), that character. Computed once per font.
QHash<char16_t, char16_t> preferredOf(const QString &fontName)
{
    static QMutex lock;
    static QHash<QString, QHash<char16_t, char16_t>> known;
    const QMutexLocker locker(&lock);
    const auto found = known.constFind(fontName);
    if (found != known.cend())
        return *found;

    QHash<char16_t, char16_t> preferred;
    if (const std::optional<QRawFont> font = installedFont(fontName)) {
        QList<QChar> chars;
        for (char32_t c = 0x20; c <= 0xFFFD; ++c) {
            if (c < 0xD800 || c > 0xDFFF)
                chars.append(QChar(char16_t(c)));
        }
        QList<quint32> glyphs(chars.size());
        int count = int(glyphs.size());
        font->glyphIndexesForChars(chars.constData(), int(chars.size()), glyphs.data(), &count);
        QHash<quint32, char16_t> best; // each glyph's character of best rank, the first in code order among equals
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const char16_t c = chars.at(i).unicode();
            const auto held = best.constFind(glyphs.at(i));
            if (glyphs.at(i) != 0 && (held == best.cend() || sharingRank(c) < sharingRank(*held)))
                best.insert(glyphs.at(i), c);
        }
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const char16_t c = chars.at(i).unicode();
            const char16_t chosen = best.value(glyphs.at(i), c);
            if (glyphs.at(i) != 0 && chosen != c)
                preferred.insert(c, chosen);
        }
    }
    known.insert(fontName, preferred);
    return preferred;
}

// ---- the file's layout -----------------------------------------------------------------------

// Where each object of a PDF with one classic cross-reference table lies, as Qt writes it.
struct Layout
{
    qint64 xref = 0;
    QMap<int, qint64> offsets; // the objects in use, by number
    QByteArray trailer;        // from "trailer" up to "startxref"
};

std::optional<Layout> layoutOf(const QByteArray &pdf)
{
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    bool ok = false;
    Layout layout;
    layout.xref = pdf.mid(start + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || layout.xref <= 0 || layout.xref >= start || !pdf.mid(layout.xref).startsWith("xref"))
        return std::nullopt;
    const qsizetype trailer = pdf.indexOf("trailer", layout.xref);
    if (trailer < 0 || trailer > start)
        return std::nullopt;
    const QList<QByteArray> lines = pdf.mid(layout.xref + 4, trailer - layout.xref - 4).trimmed().split('\n');
    const QList<QByteArray> section = lines.value(0).simplified().split(' ');
    const int first = section.value(0).toInt(&ok);
    if (!ok || section.size() != 2 || lines.size() - 1 != section.value(1).toInt())
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> entry = lines.at(i).simplified().split(' ');
        if (entry.size() != 3)
            return std::nullopt;
        if (entry.at(2) == "n")
            layout.offsets.insert(first + int(i) - 1, entry.at(0).toLongLong());
    }
    layout.trailer = pdf.mid(trailer, start - trailer);
    return layout;
}

// ---- the text maps ---------------------------------------------------------------------------

// The entries of a text map: each character code with the text it stands for.
using TextMap = QMap<quint32, QString>;

QString textOfHex(QByteArrayView hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toByteArray());
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(qFromBigEndian<quint16>(bytes.constData() + i));
    return text;
}

std::optional<TextMap> entriesOf(const QByteArray &cmap)
{
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]*)>|\\[|\\]|[A-Za-z]+"));
    TextMap map;
    enum class Section { None, Range, Char } section = Section::None;
    QList<QByteArray> pending; // the hex strings of the entry being read
    bool inArray = false;
    quint32 arrayCode = 0;
    QRegularExpressionMatchIterator it = token.globalMatch(QString::fromLatin1(cmap));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString word = m.captured(0);
        if (word == QLatin1String("beginbfrange")) {
            section = Section::Range;
        } else if (word == QLatin1String("beginbfchar")) {
            section = Section::Char;
        } else if (word == QLatin1String("endbfrange") || word == QLatin1String("endbfchar")) {
            section = Section::None;
        } else if (section == Section::None) {
            continue;
        } else if (word == QLatin1String("[")) {
            if (section != Section::Range || pending.size() != 2)
                return std::nullopt;
            inArray = true;
            arrayCode = pending.at(0).toUInt(nullptr, 16);
        } else if (word == QLatin1String("]")) {
            inArray = false;
            pending.clear();
        } else if (!m.captured(1).isNull() || word == QLatin1String("<>")) {
            const QByteArray hex = m.captured(1).toLatin1();
            if (inArray) {
                map.insert(arrayCode++, textOfHex(hex));
                continue;
            }
            pending.append(hex);
            if (section == Section::Char && pending.size() == 2) {
                map.insert(pending.at(0).toUInt(nullptr, 16), textOfHex(pending.at(1)));
                pending.clear();
            } else if (section == Section::Range && pending.size() == 3) {
                const quint32 low = pending.at(0).toUInt(nullptr, 16);
                const quint32 high = pending.at(1).toUInt(nullptr, 16);
                QString text = textOfHex(pending.at(2));
                if (high < low || high - low > 0xFFFF || text.isEmpty())
                    return std::nullopt;
                for (quint32 code = low; code <= high; ++code) {
                    map.insert(code, text);
                    text.back() = QChar(char16_t(text.back().unicode() + 1)); // ranges count up the last unit
                }
                pending.clear();
            }
        } else {
            return std::nullopt; // a word the maps we write do not hold
        }
    }
    return map;
}

QByteArray hex16(quint32 value)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

QByteArray cmapOf(const TextMap &map)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<QByteArray> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QByteArray text;
        for (const QChar c : it.value())
            text += hex16(c.unicode());
        entries.append('<' + hex16(it.key()) + "> <" + text + ">\n");
    }
    for (qsizetype i = 0; i < entries.size(); i += 100) { // a map section holds at most 100 entries
        const qsizetype n = std::min<qsizetype>(100, entries.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k)
            out += entries.at(k);
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// The text map object mended for the font, or nothing when it needs no mending.
std::optional<QByteArray> mendedMapObject(const QByteArray &object, const QString &fontName)
{
    static const QRegularExpression head(QStringLiteral("^(\\d+) 0 obj\\s*<<\\s*/Length (\\d+)\\s*>>\\s*stream\\r?\\n"));
    const QRegularExpressionMatch m = head.match(QString::fromLatin1(object.left(200)));
    if (!m.hasMatch())
        return std::nullopt;
    const qsizetype start = m.capturedEnd();
    const qsizetype length = m.captured(2).toLongLong();
    if (start + length > object.size())
        return std::nullopt;
    const QByteArray after = object.mid(start + length);
    if (!after.trimmed().startsWith("endstream"))
        return std::nullopt;
    std::optional<TextMap> map = entriesOf(object.mid(start, length));
    if (!map)
        return std::nullopt;
    bool changed = false;
    std::optional<QHash<char16_t, char16_t>> preferred;
    for (QString &text : *map) {
        if (text.size() != 1 || sharingRank(text.at(0).unicode()) == 0)
            continue;
        if (!preferred)
            preferred = preferredOf(fontName);
        const auto better = preferred->constFind(text.at(0).unicode());
        if (better != preferred->cend()) {
            text = QChar(*better);
            changed = true;
        }
    }
    if (!changed)
        return std::nullopt;
    const QByteArray cmap = cmapOf(*map);
    return m.captured(1).toLatin1() + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + after;
}

} // namespace

QByteArray PdfTextMap::mended(const QByteArray &pdf)
{
    const std::optional<Layout> layout = layoutOf(pdf);
    if (!layout)
        return pdf;
    // The objects in file order, each up to the next one (the last up to the cross-references).
    QList<std::pair<qint64, int>> order;
    for (auto it = layout->offsets.cbegin(); it != layout->offsets.cend(); ++it) {
        if (it.value() <= 0 || it.value() >= layout->xref)
            return pdf;
        order.append({it.value(), it.key()});
    }
    std::sort(order.begin(), order.end());
    QHash<int, QByteArray> objects;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const qint64 end = i + 1 < order.size() ? order.at(i + 1).first : layout->xref;
        objects.insert(order.at(i).second, pdf.mid(order.at(i).first, end - order.at(i).first));
    }

    // The composite fonts name their text maps and the fonts they were made from.
    static const QRegularExpression font(QStringLiteral("/Subtype\\s*/Type0\\b"));
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]()]+)"));
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    bool changed = false;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const QString text = QString::fromLatin1(it.value().left(2000));
        if (!font.match(text).hasMatch())
            continue;
        const QRegularExpressionMatch name = baseFont.match(text);
        const QRegularExpressionMatch map = toUnicode.match(text);
        if (!name.hasMatch() || !map.hasMatch() || !objects.contains(map.captured(1).toInt()))
            continue;
        const int mapObject = map.captured(1).toInt();
        QString fontName = name.captured(1);
        fontName = fontName.mid(fontName.indexOf(QLatin1Char('+')) + 1); // a subset's tag "ABCDEF+" aside
        if (const std::optional<QByteArray> mendedMap = mendedMapObject(objects.value(mapObject), fontName)) {
            objects[mapObject] = *mendedMap;
            changed = true;
        }
    }
    if (!changed)
        return pdf;

    QByteArray out = pdf.left(order.constFirst().first);
    QMap<int, qint64> offsets;
    for (const auto &[offset, number] : order) {
        offsets.insert(number, out.size());
        out += objects.value(number);
    }
    const qint64 xref = out.size();
    const int size = layout->offsets.lastKey() + 1;
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (int number = 1; number < size; ++number) {
        if (offsets.contains(number))
            out += QByteArray::number(offsets.value(number)).rightJustified(10, '0') + " 00000 n \n";
        else
            out += "0000000000 65535 f \n";
    }
    out += layout->trailer + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace qwn
