/*
 * Reads one worksheet of an .xlsx zip package into ReadCells. read finds the workbook part through
 * the root relationships, falling back to xl/workbook.xml. It scans the workbook for sheet names
 * with their relationship ids, the first workbookView's active tab and the 1904 date flag. The
 * workbook's relationships then give the chosen sheet's part, and also the shared strings and the
 * date kinds of cell styles, which are gathered into a SheetContext before the sheet's cells are
 * streamed into CellRows. Missing parts and out-of-range values are thrown as SheetError built by
 * Context::damaged. When the workbook has shared strings, progress gives them the stage 0 to 300
 * and the sheet 300 to 1000.
 */
#include "platform/sheet/XlsxReader.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetProgress.h"
#include "platform/sheet/XmlScanner.h"
#include "platform/sheet/ZipArchive.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <stdexcept>
#include <vector>

namespace qwn {

namespace {

// Carries the file's path so every error can name it; damaged only builds the error, and callers
// throw it.
struct Context
{
    QString path;

    SheetError damaged(const QString &detail) const
    {
        return SheetError(QStringLiteral("文件已损坏或不是 Excel 文件: %1").arg(CellText::fileName(path)), detail);
    }
};

// Turns an absent zip entry into a damaged-file error, so callers always get bytes or an
// exception.
QByteArray needPart(const ZipArchive &zip, const QString &name, const Context &ctx)
{
    std::optional<QByteArray> data = zip.entry(name);
    if (!data)
        throw ctx.damaged(QStringLiteral("missing part %1").arg(name));
    return *data;
}

// Part names inside the package: relative to the folder of the part that refers to them, or
// absolute from the package root.
QString resolvePart(const QString &baseFolder, const QString &target)
{
    // A leading slash means the package root: "/xl/sheet1.xml" gives "xl/sheet1.xml". Otherwise
    // cleanPath folds "..": base "xl/worksheets" with "../media/a.png" gives "xl/media/a.png".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseFolder.isEmpty() ? target : baseFolder + QLatin1Char('/') + target);
}

QString folderOf(const QString &part)
{
    // "xl/workbook.xml" gives "xl"; a part at the package root gives an empty folder.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a root-level "a.xml" gives
// "_rels/a.xml.rels".
QString relsOf(const QString &part)
{
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file
        + QStringLiteral(".rels");
}

struct Relationship
{
    QString type;
    QString target;
};

// Maps each Relationship's Id to its type and target; other elements are ignored, and
// QHash::insert lets a repeated Id keep the later entry.
QHash<QString, Relationship> readRelationships(const QByteArray &data, const QString &part, const Context &ctx)
{
    QHash<QString, Relationship> rels;
    XmlScanner xml(data, ctx.path, part);
    while (xml.next() != XmlScanner::Token::EndDocument) {
        if (xml.isStartElement() && xml.name() == "Relationship")
            rels.insert(xml.attribute("Id"), {xml.attribute("Type"), xml.attribute("Target")});
    }
    return rels;
}

// OOXML writes characters that XML cannot hold as "_xHHHH_".
QString unescapeText(QString text)
{
    // Fast path: text without "_x" cannot hold an escape and is returned untouched.
    if (!text.contains(QLatin1String("_x")))
        return text;
    // Exactly four hex digits are required, so "_x41_" is kept as written.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // "_x0041_" becomes 'A'; the text between matches is copied as it stands.
        out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text of a rich or plain string item (<si> or <is>): its <t> elements, phonetic runs left
// out. The reader stands on the item's start element and ends on its end element.
QString readStringItem(XmlScanner &xml)
{
    QString text;
    int phonetic = 0;
    // Depth starts at 1 for the item itself and falls to 0 at its end element. A <t> does not
    // change it, since its text is read whole.
    int depth = 1;
    while (depth > 0 && xml.next() != XmlScanner::Token::EndDocument) {
        if (xml.isStartElement()) {
            if (xml.name() == "rPh") {
                // phonetic counts open rPh runs; while it is above zero, <t> text is dropped.
                ++phonetic;
                ++depth;
            } else if (xml.name() == "t") {
                const QString t = xml.readElementText();
                if (phonetic == 0)
                    text += t;
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == "rPh")
                --phonetic;
            --depth;
        }
    }
    // Escapes are decoded once, on the joined text of all runs.
    return unescapeText(text);
}

// The shared strings of a workbook, held as one text and where each string ends: a part of a
// few million empty strings costs a few bytes per string, not a string's worth each.
class SharedStrings
{
public:
    // Stops at CellText::MaxCells strings with std::length_error, which readSharedStrings turns
    // into a SheetError.
    void append(const QString &text)
    {
        if (m_ends.size() >= std::size_t(CellText::MaxCells))
            throw std::length_error("too many shared strings");
        m_text += text;
        // m_ends holds running end offsets: appending "ab", "" and "c" gives text "abc" with ends
        // 2, 2, 3.
        m_ends.push_back(m_text.size());
    }
    qsizetype size() const { return qsizetype(m_ends.size()); }
    // With the ends above, at(1) is mid(2, 0), empty, and at(2) is mid(2, 1), "c". The index is
    // not checked here; cellText checks it first.
    QString at(qsizetype index) const
    {
        const qsizetype start = index == 0 ? 0 : m_ends[std::size_t(index - 1)];
        return m_text.mid(start, m_ends[std::size_t(index)] - start);
    }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};

SharedStrings readSharedStrings(const QByteArray &data, const QString &part, const Context &ctx, SheetProgress *progress)
{
    SharedStrings strings;
    XmlScanner xml(data, ctx.path, part);
    try {
        while (xml.next() != XmlScanner::Token::EndDocument) {
            if (xml.isStartElement() && xml.name() == "si") {
                strings.append(readStringItem(xml));
                // Progress is reported every 4096 strings, by byte offset in the part.
                if (strings.size() % 4096 == 0)
                    advance(progress, xml.offset(), data.size());
            }
        }
    } catch (const std::length_error &) {
        throw SheetError(QStringLiteral("表格数据过多，无法读取: %1").arg(CellText::fileName(ctx.path)),
                         QStringLiteral("%1: more than %2 strings").arg(part).arg(CellText::MaxCells));
    }
    return strings;
}

using DateKind = CellText::DateKind;

// For each cell style index, the kind of date its number format shows, if any.
QList<std::optional<DateKind>> readDateStyles(const QByteArray &data, const QString &part, const Context &ctx)
{
    // First pass gathers custom formats by id and each cellXfs style's format id in order; the
    // second maps each style to a date kind.
    QHash<int, QString> customFormats;
    QList<int> styleFormats;
    XmlScanner xml(data, ctx.path, part);
    // xf elements also appear outside cellXfs; counting only those inside keeps the list index
    // equal to a cell's s attribute.
    bool inCellXfs = false;
    while (xml.next() != XmlScanner::Token::EndDocument) {
        if (xml.isStartElement()) {
            if (xml.name() == "numFmt") {
                customFormats.insert(xml.attribute("numFmtId").toInt(), xml.attribute("formatCode"));
            } else if (xml.name() == "cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == "xf") {
                styleFormats.append(xml.attribute("numFmtId").toInt());
            }
        } else if (xml.isEndElement() && xml.name() == "cellXfs") {
            inCellXfs = false;
        }
    }

    QList<std::optional<DateKind>> kinds;
    kinds.reserve(styleFormats.size());
    // Built-in format ids have no custom entry and are passed with an empty code, leaving the
    // choice to CellText::dateKindOf.
    for (const int id : styleFormats) {
        const auto custom = customFormats.constFind(id);
        kinds.append(CellText::dateKindOf(id, custom != customFormats.cend() ? *custom : QString()));
    }
    return kinds;
}

// "BC12" as zero-based column 54 and row 11; false when it is not a cell reference in range.
bool parseReference(QStringView ref, int &row, int &column)
{
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        // Letters count in base 26 without a zero digit: "BC" is 2*26+3 = 55, stored as 54. Beyond
        // 16384 the reference is refused.
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    // A reference needs at least one letter and a row from 1 to 1048576; "BC12" gives row 11.
    if (i == 0 || !ok || r < 1 || r > 1048576)
        return false;
    row = static_cast<int>(r - 1);
    column = static_cast<int>(col - 1);
    return true;
}

// Workbook-level data the cell texts need. Left empty, no style is a date and every shared string
// index is out of range.
struct SheetContext
{
    SharedStrings sharedStrings;
    QList<std::optional<DateKind>> dateStyles;
    bool from1904 = false;
};

// A cell's text; number tells whether the file stored it as a number (a date among them).
QString cellText(const QString &type, const QString &value, const QString &inlineText, int style,
                 const SheetContext &sheet, const Context &ctx, bool *number)
{
    *number = false;
    // Type "s" holds an index into the shared strings, checked before the lookup.
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= sheet.sharedStrings.size())
            throw ctx.damaged(QStringLiteral("shared string %1 out of range").arg(value));
        return sheet.sharedStrings.at(index);
    }
    if (type == QLatin1String("inlineStr"))
        return inlineText;
    if (type == QLatin1String("b"))
        return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == QLatin1String("str"))
        return unescapeText(value);
    // Error values and "d" date texts are kept verbatim.
    if (type == QLatin1String("e") || type == QLatin1String("d"))
        return value;
    *number = true;
    // A date is formatted only when the style has a date kind. A value that is not a number is
    // returned as is; a serial CellText::date cannot show is an error.
    if (style >= 0 && style < sheet.dateStyles.size() && sheet.dateStyles.at(style)) {
        bool ok = false;
        const double serial = value.toDouble(&ok);
        if (!ok)
            return value;
        if (const std::optional<QString> date = CellText::date(serial, *sheet.dateStyles.at(style), sheet.from1904))
            return *date;
        throw SheetError(QStringLiteral("表格中的日期超出范围: %1").arg(CellText::fileName(ctx.path)),
                         QStringLiteral("date serial %1").arg(value));
    }
    // The digits as the file holds them: a card number stays every digit of it.
    return CellText::numberText(value).value_or(value);
}

// Rows and columns run on when a reference is missing: a row without r follows the previous row,
// and a cell without r follows the previous cell. In <row r="3"> holding cells without r, then
// "E3", then without r, the columns are 0, 4, 5 on row 2.
ReadCells readSheet(const QByteArray &data, const QString &part, const SheetContext &sheet,
                             const Context &ctx, SheetProgress *progress)
{
    CellRows rows(ctx.path);
    int row = -1;
    int column = -1;
    XmlScanner xml(data, ctx.path, part);
    while (xml.next() != XmlScanner::Token::EndDocument) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == "row") {
            advance(progress, xml.offset(), data.size());
            bool ok = false;
            const int r = xml.attribute("r").toInt(&ok);
            if (ok && (r < 1 || r > 1048576))
                throw ctx.damaged(QStringLiteral("%1: row %2 out of range").arg(part).arg(r));
            // A new row restarts the column count, so its first cell without r lands in column 0.
            row = ok ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == "c") {
            if (row < 0)
                row = 0; // a cell outside any row element
            const QString ref = xml.attribute("r");
            int cellRow = row;
            int cellColumn = column + 1;
            if (!ref.isEmpty() && !parseReference(ref, cellRow, cellColumn))
                throw ctx.damaged(QStringLiteral("%1: bad cell reference %2").arg(part, ref));
            // A reference stops at column 16383; the run-on column + 1 can reach 16384 and is
            // refused here.
            if (cellColumn > 16383)
                throw ctx.damaged(QStringLiteral("%1: too many cells in row %2").arg(part).arg(row + 1));
            // A cell reference also sets the row, so later cells without r follow it.
            row = cellRow;
            column = cellColumn;
            const QString type = xml.attribute("t");
            // An s that is not a number reads as style 0.
            const int style = xml.hasAttribute("s") ? xml.attribute("s").toInt() : -1;

            QString value;
            QString inlineText;
            // Reads up to the cell's end element; other children, such as formulas, are skipped
            // whole.
            while (xml.next() != XmlScanner::Token::EndElement || xml.name() != "c") {
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == "v")
                    value = xml.readElementText();
                else if (xml.name() == "is")
                    inlineText = readStringItem(xml);
                else
                    xml.skipCurrentElement();
            }
            bool number = false;
            const QString text = cellText(type, value, inlineText, style, sheet, ctx, &number);
            // Cells whose text is empty are not stored.
            if (!text.isEmpty())
                rows.set(row, column, text, number);
        }
    }
    return rows.take();
}

} // namespace

ReadCells XlsxReader::read(const QString &path, SheetChoice choice, SheetProgress *progress)
{
    const Context ctx{path};
    const ZipArchive zip(path);
    if (!zip.isOpen())
        throw ctx.damaged(QStringLiteral("not a zip file"));

    // The workbook part is named by the package relationships; producers agree on its usual name.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // The root relationships may name another workbook part; if several officeDocument entries
    // exist, the last one read wins.
    if (const std::optional<QByteArray> rootRels = zip.entry(QStringLiteral("_rels/.rels"))) {
        const auto rels = readRelationships(*rootRels, QStringLiteral("_rels/.rels"), ctx);
        for (const Relationship &rel : rels) {
            if (rel.type.endsWith(QLatin1String("/officeDocument")))
                workbookPart = resolvePart(QString(), rel.target);
        }
    }

    struct SheetEntry
    {
        QString name;
        QString relationship;
    };
    QList<SheetEntry> sheets;
    int activeTab = 0;
    bool sawView = false;
    SheetContext sheet;
    {
        const QByteArray workbook = needPart(zip, workbookPart, ctx);
        XmlScanner xml(workbook, path, workbookPart);
        while (xml.next() != XmlScanner::Token::EndDocument) {
            if (!xml.isStartElement())
                continue;
            if (xml.name() == "sheet") {
                sheets.append({xml.attribute("name"), xml.attribute("id", true)});
            } else if (xml.name() == "workbookView" && !sawView) {
                sawView = true;
                activeTab = xml.attribute("activeTab").toInt();
            } else if (xml.name() == "workbookPr") {
                const QString v = xml.attribute("date1904");
                // date1904 counts as set when written as "1" or "true".
                sheet.from1904 = v == QLatin1String("1") || v == QLatin1String("true");
            }
        }
    }
    if (sheets.isEmpty())
        throw ctx.damaged(QStringLiteral("the workbook names no sheet"));
    // The active tab is used only when it indexes a listed sheet; activeTab 5 with three sheets
    // falls back to sheet 0, as does any other choice.
    const qsizetype index = choice == SheetChoice::Active && activeTab >= 0 && activeTab < sheets.size() ? activeTab : 0;

    const QString workbookRels = relsOf(workbookPart);
    // The workbook's relationships must exist, since they are the only way to the sheet's part.
    const auto rels = readRelationships(needPart(zip, workbookRels, ctx), workbookRels, ctx);
    const auto rel = rels.constFind(sheets.at(index).relationship);
    if (rel == rels.cend())
        throw ctx.damaged(QStringLiteral("sheet %1 has no relationship").arg(sheets.at(index).name));
    const QString sheetPart = resolvePart(folderOf(workbookPart), rel->target);

    // Shared strings and styles are optional. Without them, cells keep an empty SheetContext, so
    // "s" cells fail and no number reads as a date.
    for (const Relationship &r : rels) {
        const QString part = resolvePart(folderOf(workbookPart), r.target);
        if (r.type.endsWith(QLatin1String("/sharedStrings"))) {
            if (progress)
                progress->setStage(0, 300); // the strings come first, then the sheet
            sheet.sharedStrings = readSharedStrings(needPart(zip, part, ctx), part, ctx, progress);
            if (progress)
                progress->setStage(300, 1000);
        }
        else if (r.type.endsWith(QLatin1String("/styles")))
            sheet.dateStyles = readDateStyles(needPart(zip, part, ctx), part, ctx);
    }
    // The sheet is read last, after shared strings and date styles are in place.
    return readSheet(needPart(zip, sheetPart, ctx), sheetPart, sheet, ctx, progress);
}

} // namespace qwn
