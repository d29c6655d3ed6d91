#include "platform/sheet/CsvReader.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"

#include <QFile>
#include <QStringDecoder>

namespace qwn {

QList<QStringList> CsvReader::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("文件无法读取: %1").arg(CellText::fileName(path)), file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SheetError(QStringLiteral("文件无法读取: %1").arg(CellText::fileName(path)), file.errorString());
    return parse(bytes, path);
}

QString CsvReader::decode(const QByteArray &bytes)
{
    static const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        return QString::fromUtf8(bytes.mid(bom.size()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    return gb18030.decode(bytes);
}

QList<QStringList> CsvReader::parse(const QByteArray &bytes, const QString &path)
{
    const QString text = decode(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;     // inside a quoted part of the field
    bool fieldStarted = false; // the line has a field in progress (so an empty last line adds nothing)
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
            fieldStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) // the rest of the file would become one cell: the file is not what it claims
        throw SheetError(QStringLiteral("CSV 文件格式错误（引号不成对）: %1").arg(CellText::fileName(path)));
    if (fieldStarted) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

} // namespace qwn
