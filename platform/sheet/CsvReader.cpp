#include "platform/sheet/CsvReader.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetProgress.h"

#include <QFile>
#include <QStringDecoder>

#include <utility>

namespace qwn {

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr qsizetype ChunkBytes = 1 << 20;

QByteArrayView chunk(QByteArrayView bytes, qsizetype at)
{
    return bytes.sliced(at, std::min(ChunkBytes, bytes.size() - at));
}

// The characters of the bytes a chunk at a time, each decoded into the same buffer: the file is
// never held a second time as text, and no chunk takes memory of its own.
class ChunkDecoder
{
public:
    ChunkDecoder(QStringDecoder decoder, QByteArrayView bytes)
        : m_decoder(std::move(decoder)), m_bytes(bytes), m_buffer(m_decoder.requiredSpace(ChunkBytes), Qt::Uninitialized) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
    qsizetype done() const { return m_at; }
    bool hasError() const { return m_decoder.hasError(); }

    QStringView next()
    {
        const QByteArrayView piece = chunk(m_bytes, m_at);
        m_at += piece.size();
        QChar *begin = m_buffer.data();
        return QStringView(begin, m_decoder.appendToBuffer(begin, piece));
    }

private:
    QStringDecoder m_decoder;
    QByteArrayView m_bytes;
    QString m_buffer;
    qsizetype m_at = 0;
};

// Whether the bytes are UTF-8 throughout, checked a chunk at a time.
bool isUtf8(QByteArrayView bytes)
{
    ChunkDecoder utf8(QStringDecoder(QStringDecoder::Utf8), bytes);
    while (!utf8.atEnd()) {
        (void)utf8.next();
        if (utf8.hasError())
            return false;
    }
    return true;
}

// The rows of a file's characters, fed a piece at a time, into compact rows. Empty lines and
// empty fields cost nothing until a later field holds text, and the rows with the widest line so
// far may not hold more than CellText::MaxCells cells: a file of nothing but line breaks or
// commas is refused long before memory runs short.
class CsvParser
{
public:
    explicit CsvParser(const QString &path) : m_path(path) {}

    void feed(QStringView text)
    {
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (m_afterCr) {
                m_afterCr = false;
                if (c == u'\n' && !m_quoted) {
                    ++i;
                    continue; // the second half of "\r\n"
                }
            }
            if (m_quoted) {
                if (m_quoteSeen) {
                    m_quoteSeen = false;
                    if (c == u'"') {
                        m_field += c;
                        ++i;
                        continue;
                    }
                    m_quoted = false; // the closing quote; this character is outside again
                } else if (c == u'"') {
                    m_quoteSeen = true;
                    ++i;
                    continue;
                } else {
                    i = appendRun(text, i, [](char16_t u) { return u == u'"'; });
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
                // A quote within the field's text is a character like any other.
                i = appendRun(text, i, [](char16_t u) { return u == u',' || u == u'\r' || u == u'\n'; });
                m_fieldStarted = true;
                continue;
            }
            ++i;
        }
    }

    SheetRows finish()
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
        m_rows.squeeze();
        return std::move(m_rows);
    }

private:
    // Adds the characters from `from` up to the next one that ends the run to the field, in one
    // piece rather than one by one; where the run ends.
    template<typename Ends>
    qsizetype appendRun(QStringView text, qsizetype from, Ends ends)
    {
        qsizetype to = from + 1;
        while (to < text.size() && !ends(text[to].unicode()))
            ++to;
        m_field += text.sliced(from, to - from);
        return to;
    }

    // Empty fields are only counted until a field with text follows them: a row of any number
    // of empty fields costs nothing.
    void endField()
    {
        QStringView field = unguarded(m_field);
        if (field.isEmpty()) {
            ++m_emptyFields;
            m_field.truncate(0);
            return;
        }
        m_width = std::max<qint64>(m_width, m_rowCells + m_emptyFields + 1);
        m_textBytes += CellText::textBytes(field.size());
        checkSize();
        if (m_rowCells == 0) {
            m_rows.appendEmptyRows(m_emptyRows);
            m_emptyRows = 0;
        }
        for (; m_emptyFields > 0; --m_emptyFields)
            m_rows.appendCell(QStringView());
        // A text mark left after that goes as a spreadsheet program's copy of our file loses it;
        // the cell still holds its place.
        if (field.startsWith(QChar(CellText::TextMark)))
            field = field.sliced(1);
        m_rows.appendCell(field);
        m_rowCells += m_emptyFields + 1;
        m_field.truncate(0); // keeps its room for the next field
    }

    void checkSize() const
    {
        CellText::checkHeld(m_rows.size() + m_emptyRows + 1, m_width, m_textBytes, m_path);
    }

    // A row of empty fields, however many, is blank like an empty line: it costs nothing until
    // a later row holds a cell, and blank rows at the end are left out.
    void endRow()
    {
        m_emptyFields = 0;
        if (m_rowCells == 0)
            ++m_emptyRows;
        else
            m_rows.endRow();
        m_rowCells = 0;
        m_fieldStarted = false;
    }

    // Files our table exports wrote earlier put the text mark before a text that looks like a
    // number and a "'" before one that begins as a formula does; such a text reads back as it was.
    static QStringView unguarded(QStringView field)
    {
        if (field.startsWith(QChar(CellText::TextMark)))
            return field.sliced(1);
        if (field.size() > 1 && field.at(0) == u'\'') {
            const QChar next = field.at(1);
            if (next == u'=' || next == u'+' || next == u'-' || next == u'@')
                return field.sliced(1);
        }
        return field;
    }

    QString m_path;
    SheetRows m_rows;
    qint64 m_emptyRows = 0; // empty lines not yet added to m_rows
    qint64 m_width = 0; // the widest row so far, to its last field with text
    qint64 m_emptyFields = 0; // empty fields of the row not yet added to m_rows
    qint64 m_rowCells = 0; // cells of the row added to m_rows
    qint64 m_textBytes = 0;
    QString m_field;
    bool m_quoted = false;       // inside a quoted part of the field
    bool m_quoteSeen = false;    // a quote inside a quoted part, not yet known to be doubled
    bool m_afterCr = false;      // the last character ended a line with "\r"
    bool m_fieldStarted = false; // the line has a field in progress (so an empty last line adds nothing)
};

} // namespace

SheetRows CsvReader::read(const QString &path, SheetProgress *progress)
{
    return parse(CellText::readFile(path), path, progress);
}

SheetRows CsvReader::parse(const QByteArray &bytes, const QString &path, SheetProgress *progress)
{
    // Decoded and parsed a piece at a time, so that the file is not held a second time as text.
    QByteArrayView rest(bytes);
    const bool bom = rest.startsWith(Utf8Bom);
    if (bom)
        rest = rest.sliced(Utf8Bom.size());
    ChunkDecoder text(bom || isUtf8(rest) ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("GB18030"), rest);
    CsvParser parser(path);
    while (!text.atEnd()) {
        advance(progress, text.done(), rest.size());
        parser.feed(text.next());
    }
    return parser.finish();
}

} // namespace qwn
