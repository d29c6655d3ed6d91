#include "platform/sheet/CsvReader.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetProgress.h"

#include <QFile>
#include <QStringDecoder>

namespace qwn {

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr qsizetype ChunkBytes = 1 << 20;

QByteArrayView chunk(QByteArrayView bytes, qsizetype at)
{
    return bytes.sliced(at, std::min(ChunkBytes, bytes.size() - at));
}

// Whether the bytes are UTF-8 throughout, checked a chunk at a time.
bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < bytes.size(); at += ChunkBytes) {
        (void)QString(utf8.decode(chunk(bytes, at)));
        if (utf8.hasError())
            return false;
    }
    return true;
}

// The rows of a file's characters, fed a piece at a time. Empty lines cost nothing until a later
// line holds a cell, and the rows with the widest line so far may not hold more than
// CellText::MaxCells cells: a file of nothing but line breaks is refused long before memory runs
// short.
class CsvParser
{
public:
    explicit CsvParser(const QString &path) : m_path(path) {}

    void feed(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (m_afterCr) {
                m_afterCr = false;
                if (c == u'\n' && !m_quoted)
                    continue; // the second half of "\r\n"
            }
            if (m_quoted) {
                if (m_quoteSeen) {
                    m_quoteSeen = false;
                    if (c == u'"') {
                        m_field += c;
                        continue;
                    }
                    m_quoted = false; // the closing quote; this character is outside again
                } else if (c == u'"') {
                    m_quoteSeen = true;
                    continue;
                } else {
                    m_field += c;
                    continue;
                }
            }
            if (c == u'"' && m_field.isEmpty()) {
                m_quoted = true;
                m_fieldStarted = true;
            } else if (c == u',') {
                endField();
                m_fieldStarted = true;
            } else if (c == u'\r' || c == u'\n') {
                m_afterCr = c == u'\r';
                endField();
                endRow();
            } else {
                m_field += c;
                m_fieldStarted = true;
            }
        }
    }

    QList<QStringList> finish()
    {
        if (m_quoteSeen) {
            m_quoteSeen = false;
            m_quoted = false;
        }
        if (m_quoted) // the rest of the file would become one cell: the file is not what it claims
            throw SheetError(QStringLiteral("CSV 文件格式错误（引号不成对）: %1").arg(CellText::fileName(m_path)));
        if (m_fieldStarted) {
            endField();
            endRow();
        }
        return std::move(m_rows);
    }

private:
    // Empty fields are only counted until a field with text follows them: a row of any number
    // of empty fields costs nothing.
    void endField()
    {
        if (m_field.isEmpty()) {
            ++m_emptyFields;
            return;
        }
        m_width = std::max<qint64>(m_width, m_row.size() + m_emptyFields + 1);
        m_textBytes += CellText::textBytes(m_field.size());
        checkSize();
        m_row.resize(m_row.size() + m_emptyFields);
        m_emptyFields = 0;
        m_row.append(unguarded(m_field));
        m_field.clear();
    }

    void checkSize() const
    {
        CellText::checkHeld(m_rows.size() + m_emptyRows + 1, m_width, m_textBytes, m_path);
    }

    // A row of empty fields, however many, is blank like an empty line: it costs nothing until
    // a later row holds a cell, and blank rows at the end are left out.
    void endRow()
    {
        const bool blank = m_row.isEmpty();
        m_emptyFields = 0;
        if (blank) {
            ++m_emptyRows;
        } else {
            m_rows.resize(m_rows.size() + m_emptyRows);
            m_emptyRows = 0;
            m_row.squeeze(); // no larger than it holds
            m_rows.append(m_row);
        }
        m_row = QStringList();
        m_fieldStarted = false;
    }

    // A text the table exports wrote after the text mark, or with a leading "'" so that a
    // spreadsheet program would not run it as a formula, reads back as it was.
    static QString unguarded(const QString &field)
    {
        if (field.startsWith(QChar(CellText::TextMark)))
            return field.mid(1);
        if (field.size() > 1 && field.at(0) == u'\'') {
            const QChar next = field.at(1);
            if (next == u'=' || next == u'+' || next == u'-' || next == u'@')
                return field.mid(1);
        }
        return field;
    }

    QString m_path;
    QList<QStringList> m_rows;
    qint64 m_emptyRows = 0; // empty lines not yet added to m_rows
    qint64 m_width = 0; // the widest row so far, to its last field with text
    qint64 m_emptyFields = 0; // empty fields of the row not yet added to m_row
    qint64 m_textBytes = 0;
    QStringList m_row;
    QString m_field;
    bool m_quoted = false;       // inside a quoted part of the field
    bool m_quoteSeen = false;    // a quote inside a quoted part, not yet known to be doubled
    bool m_afterCr = false;      // the last character ended a line with "\r"
    bool m_fieldStarted = false; // the line has a field in progress (so an empty last line adds nothing)
};

} // namespace

QList<QStringList> CsvReader::read(const QString &path, SheetProgress *progress)
{
    return parse(CellText::readFile(path), path, progress);
}

QList<QStringList> CsvReader::parse(const QByteArray &bytes, const QString &path, SheetProgress *progress)
{
    // Decoded and parsed a piece at a time, so that the file is not held a second time as text.
    QByteArrayView rest(bytes);
    const bool bom = rest.startsWith(Utf8Bom);
    if (bom)
        rest = rest.sliced(Utf8Bom.size());
    QStringDecoder decoder = bom || isUtf8(rest) ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("GB18030");
    CsvParser parser(path);
    for (qsizetype at = 0; at < rest.size(); at += ChunkBytes) {
        advance(progress, at, rest.size());
        parser.feed(QString(decoder.decode(chunk(rest, at))));
    }
    parser.feed(QString(decoder.decode(QByteArrayView())));
    return parser.finish();
}

} // namespace qwn
