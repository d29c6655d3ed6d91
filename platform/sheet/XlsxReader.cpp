#include "platform/sheet/XlsxReader.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/ZipArchive.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace qwn {

namespace {

struct Context
{
    QString path;

    SheetError damaged(const QString &detail) const
    {
        return SheetError(QStringLiteral("文件已损坏或不是 Excel 文件: %1").arg(CellText::fileName(path)), detail);
    }
};

QByteArray needPart(const ZipArchive &zip, const QString &name, const Context &ctx)
{
    std::optional<QByteArray> data = zip.entry(name);
    if (!data)
        throw ctx.damaged(QStringLiteral("missing part %1").arg(name));
    return *data;
}

void checkXml(const QXmlStreamReader &xml, const QString &part, const Context &ctx)
{
    if (xml.hasError())
        throw ctx.damaged(QStringLiteral("%1: %2 at line %3").arg(part, xml.errorString()).arg(xml.lineNumber()));
}

// A relationship id attribute ("r:id"), whatever prefix the producer bound its namespace to.
QString relationshipId(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return QString();
}

// Part names inside the package: relative to the folder of the part that refers to them, or
// absolute from the package root.
QString resolvePart(const QString &baseFolder, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseFolder.isEmpty() ? target : baseFolder + QLatin1Char('/') + target);
}

QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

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

QHash<QString, Relationship> readRelationships(const QByteArray &data, const QString &part, const Context &ctx)
{
    QHash<QString, Relationship> rels;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = xml.attributes();
            rels.insert(a.value(QLatin1String("Id")).toString(),
                        {a.value(QLatin1String("Type")).toString(), a.value(QLatin1String("Target")).toString()});
        }
    }
    checkXml(xml, part, ctx);
    return rels;
}

// OOXML writes characters that XML cannot hold as "_xHHHH_".
QString unescapeText(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text of a rich or plain string item (<si> or <is>): its <t> elements, phonetic runs left
// out. The reader stands on the item's start element and ends on its end element.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    int phonetic = 0;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
                ++depth;
            } else if (xml.name() == QLatin1String("t")) {
                const QString t = xml.readElementText();
                if (phonetic == 0)
                    text += t;
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            --depth;
        }
    }
    return unescapeText(text);
}

QStringList readSharedStrings(const QByteArray &data, const Context &ctx)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(readStringItem(xml));
    }
    checkXml(xml, QStringLiteral("sharedStrings"), ctx);
    return strings;
}

using DateKind = CellText::DateKind;

// For each cell style index, the kind of date its number format shows, if any.
QList<std::optional<DateKind>> readDateStyles(const QByteArray &data, const Context &ctx)
{
    QHash<int, QString> customFormats;
    QList<int> styleFormats;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                customFormats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                     xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                styleFormats.append(xml.attributes().value(QLatin1String("numFmtId")).toInt());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    checkXml(xml, QStringLiteral("styles"), ctx);

    QList<std::optional<DateKind>> kinds;
    kinds.reserve(styleFormats.size());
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
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (i == 0 || !ok || r < 1 || r > 1048576)
        return false;
    row = static_cast<int>(r - 1);
    column = static_cast<int>(col - 1);
    return true;
}

struct SheetContext
{
    QStringList sharedStrings;
    QList<std::optional<DateKind>> dateStyles;
    bool from1904 = false;
};

QString cellText(const QString &type, const QString &value, const QString &inlineText, int style,
                 const SheetContext &sheet, const Context &ctx)
{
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
    if (type == QLatin1String("e") || type == QLatin1String("d"))
        return value;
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

QList<QStringList> readSheet(const QByteArray &data, const QString &part, const SheetContext &sheet,
                             const Context &ctx)
{
    CellRows rows(ctx.path);
    int row = -1;
    int column = -1;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            if (ok && (r < 1 || r > 1048576))
                throw ctx.damaged(QStringLiteral("%1: row %2 out of range").arg(part).arg(r));
            row = ok ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            if (row < 0)
                row = 0; // a cell outside any row element
            const QXmlStreamAttributes a = xml.attributes();
            const QString ref = a.value(QLatin1String("r")).toString();
            int cellRow = row;
            int cellColumn = column + 1;
            if (!ref.isEmpty() && !parseReference(ref, cellRow, cellColumn))
                throw ctx.damaged(QStringLiteral("%1: bad cell reference %2").arg(part, ref));
            if (cellColumn > 16383)
                throw ctx.damaged(QStringLiteral("%1: too many cells in row %2").arg(part).arg(row + 1));
            row = cellRow;
            column = cellColumn;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : -1;

            QString value;
            QString inlineText;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.name() == QLatin1String("is"))
                    inlineText = readStringItem(xml);
                else
                    xml.skipCurrentElement();
            }
            checkXml(xml, part, ctx);
            const QString text = cellText(type, value, inlineText, style, sheet, ctx);
            if (!text.isEmpty())
                rows.set(row, column, text);
        }
    }
    checkXml(xml, part, ctx);
    return rows.take();
}

} // namespace

QList<QStringList> XlsxReader::read(const QString &path, SheetChoice choice)
{
    const Context ctx{path};
    const ZipArchive zip(path);
    if (!zip.isOpen())
        throw ctx.damaged(QStringLiteral("not a zip file"));

    // The workbook part is named by the package relationships; producers agree on its usual name.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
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
        QXmlStreamReader xml(needPart(zip, workbookPart, ctx));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("sheet")) {
                sheets.append({a.value(QLatin1String("name")).toString(), relationshipId(a)});
            } else if (xml.name() == QLatin1String("workbookView") && !sawView) {
                sawView = true;
                activeTab = a.value(QLatin1String("activeTab")).toInt();
            } else if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = a.value(QLatin1String("date1904"));
                sheet.from1904 = v == QLatin1String("1") || v == QLatin1String("true");
            }
        }
        checkXml(xml, workbookPart, ctx);
    }
    if (sheets.isEmpty())
        throw ctx.damaged(QStringLiteral("the workbook names no sheet"));
    const qsizetype index = choice == SheetChoice::Active && activeTab >= 0 && activeTab < sheets.size() ? activeTab : 0;

    const QString workbookRels = relsOf(workbookPart);
    const auto rels = readRelationships(needPart(zip, workbookRels, ctx), workbookRels, ctx);
    const auto rel = rels.constFind(sheets.at(index).relationship);
    if (rel == rels.cend())
        throw ctx.damaged(QStringLiteral("sheet %1 has no relationship").arg(sheets.at(index).name));
    const QString sheetPart = resolvePart(folderOf(workbookPart), rel->target);

    for (const Relationship &r : rels) {
        const QString part = resolvePart(folderOf(workbookPart), r.target);
        if (r.type.endsWith(QLatin1String("/sharedStrings")))
            sheet.sharedStrings = readSharedStrings(needPart(zip, part, ctx), ctx);
        else if (r.type.endsWith(QLatin1String("/styles")))
            sheet.dateStyles = readDateStyles(needPart(zip, part, ctx), ctx);
    }
    return readSheet(needPart(zip, sheetPart, ctx), sheetPart, sheet, ctx);
}

} // namespace qwn
