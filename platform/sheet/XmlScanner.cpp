/*
 * A pull reader over an XML part held as bytes, driven by next(): each call passes over comments,
 * processing instructions and blank layout, and hands readMarkup the next tag, which goes to
 * readStartTag or readEndTag. A stack of open element names checks nesting, and an empty element's
 * end is held back and given on the following call. Names, text and attribute values are views
 * into the data, so they stay valid only while that data lives. Attribute values and text are
 * decoded only when asked for. Each text passes countText, which keeps the per-text and per-part
 * caps as the reader goes.
 */
#include "platform/sheet/XmlScanner.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"

#include <algorithm>

namespace qwn {

namespace {

// The four blanks XML allows between markup. Any other byte, a form feed for example, counts as
// text.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A name runs until a blank, or the end of a tag, an empty-element slash or the "=" before an
// attribute value.
bool endsName(char c)
{
    return isBlank(c) || c == '>' || c == '/' || c == '=';
}

} // namespace

XmlScanner::XmlScanner(QByteArrayView data, const QString &path, const QString &part)
    : m_data(data), m_path(path), m_part(part)
{
    // The format allows UTF-16 parts; they are read as UTF-8 like the rest.
    const bool littleEndian = data.startsWith("\xFF\xFE");
    // Units are counted after the two mark bytes and a trailing odd byte is dropped: 7 bytes give
    // (7 - 2) / 2 = 2 units. m_data then views the member m_converted, so the view lives as long
    // as the scanner does.
    if (littleEndian || data.startsWith("\xFE\xFF")) {
        const qsizetype units = (data.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i) {
            const auto b0 = static_cast<uchar>(data.at(2 + 2 * i));
            const auto b1 = static_cast<uchar>(data.at(3 + 2 * i));
            text[i] = QChar(littleEndian ? char16_t(b0 | (b1 << 8)) : char16_t((b0 << 8) | b1));
        }
        m_converted = text.toUtf8();
        m_data = m_converted;
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        // A UTF-8 byte order mark is passed over rather than read as text outside the root.
        m_pos = 3;
    }
}

void XmlScanner::damaged(const QString &detail) const
{
    // The offset in the detail is where the reader stood when the fault was found.
    throw SheetError(QStringLiteral("文件已损坏或不是 Excel 文件: %1").arg(CellText::fileName(m_path)),
                     QStringLiteral("%1 at byte %2: %3").arg(m_part).arg(m_pos).arg(detail));
}

void XmlScanner::refused(const QString &what, const QString &detail) const
{
    // what carries a "%1" that the file name fills.
    throw SheetError(what.arg(CellText::fileName(m_path)), QStringLiteral("%1 at byte %2: %3").arg(m_part).arg(m_pos).arg(detail));
}

void XmlScanner::countText(qsizetype bytes)
{
    // The single-text cap is checked before the running total. A text of exactly MaxTextBytes
    // (1,048,576 bytes) still passes.
    if (bytes > MaxTextBytes)
        refused(QStringLiteral("表格数据过多，无法读取: %1"), QStringLiteral("a text of more than %1 bytes").arg(MaxTextBytes));
    // Over the whole part, 33 texts of 1 MiB each pass 32 << 20 and are refused, while 32 of them
    // fit.
    m_partText += bytes;
    if (m_partText > MaxPartTextBytes)
        refused(QStringLiteral("表格数据过多，无法读取: %1"), QStringLiteral("more than %1 bytes of text").arg(MaxPartTextBytes));
}

qsizetype XmlScanner::find(QByteArrayView what) const
{
    return m_data.indexOf(what, m_pos);
}

void XmlScanner::skipBlanks()
{
    while (m_pos < m_data.size() && isBlank(m_data.at(m_pos)))
        ++m_pos;
}

QByteArrayView XmlScanner::readName()
{
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && !endsName(m_data.at(m_pos)))
        ++m_pos;
    // An empty name, as in "<>" or "< a>", and a name running to the end of the data are both
    // treated as damage.
    if (m_pos == start || m_pos >= m_data.size())
        damaged(QStringLiteral("a name expected"));
    return m_data.sliced(start, m_pos - start);
}

QByteArrayView XmlScanner::localName(QByteArrayView name)
{
    const qsizetype colon = name.indexOf(':');
    // "r:id" gives "id", and "sheet" stays "sheet".
    return colon < 0 ? name : name.sliced(colon + 1);
}

XmlScanner::Token XmlScanner::next()
{
    m_attributes.clear();
    // An empty element gives its end here, one call after its start. m_name is left as
    // readStartTag set it, so name() still gives the element's name.
    if (m_closePending) {
        m_closePending = false;
        m_open.removeLast();
        return m_token = Token::EndElement;
    }
    while (m_pos < m_data.size()) {
        if (m_data.at(m_pos) != '<') {
            qsizetype end = find("<");
            if (end < 0)
                end = m_data.size();
            const QByteArrayView run = m_data.sliced(m_pos, end - m_pos);
            m_pos = end;
            // Before the root is opened and after it is closed, only blanks may appear.
            if (m_open.isEmpty()) {
                for (const char c : run) {
                    if (!isBlank(c))
                        damaged(QStringLiteral("text outside the root element"));
                }
                continue;
            }
            // Blanks between elements are layout, not text.
            if (std::any_of(run.begin(), run.end(), [](char c) { return !isBlank(c); }))
                countText(run.size());
            // A run of blanks inside an element is still given as characters, though it is not
            // counted against the caps.
            m_text = run;
            m_cdata = false;
            return m_token = Token::Characters;
        }
        readMarkup();
        if (m_token != Token::EndDocument)
            return m_token;
    }
    if (!m_open.isEmpty() || !m_rootSeen)
        damaged(QStringLiteral("the document ends early"));
    return m_token = Token::EndDocument;
}

// Long: one branch per kind of markup, each a few lines.
void XmlScanner::readMarkup()
{
    // EndDocument serves as the signal that the markup was passed over, so the loop in next() goes
    // on to what follows.
    m_token = Token::EndDocument; // nothing to report unless a branch says so
    const QByteArrayView rest = m_data.sliced(m_pos);
    if (rest.startsWith("<?")) {
        const qsizetype end = find("?>");
        if (end < 0)
            damaged(QStringLiteral("unclosed processing instruction"));
        m_pos = end + 2;
    } else if (rest.startsWith("<!--")) {
        // The search starts past "<!--", so "<!-->" is not closed by its own dashes.
        const qsizetype end = m_data.indexOf("-->", m_pos + 4);
        if (end < 0)
            damaged(QStringLiteral("unclosed comment"));
        m_pos = end + 3;
    } else if (rest.startsWith("<![CDATA[")) {
        if (m_open.isEmpty())
            damaged(QStringLiteral("character data outside the root element"));
        const qsizetype start = m_pos + 9;
        const qsizetype end = m_data.indexOf("]]>", start);
        if (end < 0)
            damaged(QStringLiteral("unclosed character data"));
        // Character data is counted just as plain text is, so wrapping a text in CDATA does not
        // get it past the caps.
        countText(end - start);
        m_text = m_data.sliced(start, end - start);
        m_cdata = true;
        m_pos = end + 3;
        m_token = Token::Characters;
    } else if (rest.startsWith("<!")) {
        // A document type declaration, and the entities it would declare: no part of a
        // workbook needs one, and entities are how a small part expands into gigabytes.
        refused(QStringLiteral("文件中含有文档类型或实体声明，无法读取: %1"), QStringLiteral("a document type declaration"));
    } else if (rest.startsWith("</")) {
        readEndTag();
    } else {
        readStartTag();
    }
}

void XmlScanner::readEndTag()
{
    m_pos += 2;
    const QByteArrayView name = readName();
    skipBlanks();
    if (m_pos >= m_data.size() || m_data.at(m_pos) != '>')
        damaged(QStringLiteral("unclosed end tag"));
    ++m_pos;
    // The end tag must match the innermost open name exactly, prefix included.
    if (m_open.isEmpty() || m_open.constLast() != name)
        damaged(QStringLiteral("end tag %1 does not match").arg(QString::fromUtf8(name)));
    m_open.removeLast();
    m_name = localName(name);
    m_token = Token::EndElement;
}

void XmlScanner::readStartTag()
{
    ++m_pos;
    // Once the root has closed, no further element may open.
    if (m_open.isEmpty() && m_rootSeen)
        damaged(QStringLiteral("a second root element"));
    const QByteArrayView name = readName();
    for (;;) {
        skipBlanks();
        if (m_pos >= m_data.size())
            damaged(QStringLiteral("unclosed start tag"));
        const char c = m_data.at(m_pos);
        if (c == '>' || c == '/')
            break;
        // Counted before anything else is done with them: an element of a hundred thousand
        // attributes stops here at the cap.
        if (m_attributes.size() == MaxAttributes)
            refused(QStringLiteral("文件中的元素属性过多，无法读取: %1"), QStringLiteral("more than %1 attributes").arg(MaxAttributes));
        const QByteArrayView attribute = readName();
        skipBlanks();
        if (m_pos >= m_data.size() || m_data.at(m_pos) != '=')
            damaged(QStringLiteral("attribute without a value"));
        ++m_pos;
        skipBlanks();
        const char quote = m_pos < m_data.size() ? m_data.at(m_pos) : 0;
        if (quote != '"' && quote != '\'')
            damaged(QStringLiteral("attribute value without quotes"));
        // The value runs to the next matching quote, so the other kind of quote may appear inside
        // it.
        const qsizetype end = m_data.indexOf(quote, m_pos + 1);
        if (end < 0)
            damaged(QStringLiteral("unclosed attribute value"));
        const QByteArrayView value = m_data.sliced(m_pos + 1, end - m_pos - 1);
        if (value.contains('<'))
            damaged(QStringLiteral("\"<\" in an attribute value"));
        // The raw value is counted, before references are replaced.
        countText(value.size());
        m_attributes.append({attribute, value});
        m_pos = end + 1;
    }
    const bool empty = m_data.at(m_pos) == '/';
    if (empty && (m_pos + 1 >= m_data.size() || m_data.at(m_pos + 1) != '>'))
        damaged(QStringLiteral("\"/\" in a start tag"));
    m_pos += empty ? 2 : 1;
    // With 64 elements already open, a 65th is refused before it is pushed onto the stack.
    if (m_open.size() == MaxDepth)
        refused(QStringLiteral("文件中的元素嵌套过深，无法读取: %1"), QStringLiteral("more than %1 levels").arg(MaxDepth));
    m_open.append(name);
    m_rootSeen = true;
    m_name = localName(name);
    m_closePending = empty;
    m_token = Token::StartElement;
}

QString XmlScanner::attribute(QByteArrayView localName, bool prefixed) const
{
    for (const Attribute &a : m_attributes) {
        const bool hasPrefix = a.name.contains(':');
        // With prefixed, any prefix matches: "r:id" and "x:id" both answer attribute("id", true),
        // and "id" does not.
        if (hasPrefix == prefixed && XmlScanner::localName(a.name) == localName)
            return decoded(a.value, true);
    }
    return QString();
}

bool XmlScanner::hasAttribute(QByteArrayView localName) const
{
    for (const Attribute &a : m_attributes) {
        // The whole name is compared, prefix included, unlike attribute().
        if (a.name == localName)
            return true;
    }
    return false;
}

QString XmlScanner::text() const
{
    // Character data is taken as written. Plain text has its references and line ends decoded.
    return m_cdata ? QString::fromUtf8(m_text) : decoded(m_text, false);
}

QString XmlScanner::readElementText()
{
    QString text;
    for (;;) {
        switch (next()) {
        case Token::Characters:
            // Texts split by comments or by character data are joined, and the cap is kept on the
            // joined text in characters.
            text += this->text();
            if (text.size() > MaxTextBytes)
                refused(QStringLiteral("表格数据过多，无法读取: %1"), QStringLiteral("a text of more than %1 characters").arg(MaxTextBytes));
            break;
        case Token::EndElement:
            return text;
        default:
            damaged(QStringLiteral("an element inside a text"));
        }
    }
}

void XmlScanner::skipCurrentElement()
{
    // The start the reader stands on is depth 1. Each nested start, including an empty element
    // whose end comes on the next call, raises the depth, and the matching end lowers it.
    for (int depth = 1; depth > 0;) {
        const Token token = next();
        if (token == Token::StartElement)
            ++depth;
        else if (token == Token::EndElement)
            --depth;
    }
}

// The text with its character and entity references replaced and its line ends made "\n"; in
// an attribute value, blanks of any kind become spaces, as XML reads them.
QString XmlScanner::decoded(QByteArrayView raw, bool attribute) const
{
    // When the text has nothing to replace, it is converted without a copy.
    if (!raw.contains('&') && !raw.contains('\r') && !(attribute && (raw.contains('\n') || raw.contains('\t'))))
        return QString::fromUtf8(raw);
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\r') {
            // A "\r\n" pair gives one line end, and a lone "\r" gives one too.
            if (i + 1 < raw.size() && raw.at(i + 1) == '\n')
                ++i;
            out += attribute ? ' ' : '\n';
        } else if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
        } else if (c != '&') {
            out += c;
        } else {
            const qsizetype end = raw.indexOf(';', i);
            // A reference may span at most 12 bytes from "&" to ";". "&amp;" passes, and an "&"
            // with no ";" is damage.
            if (end < 0 || end - i > 12)
                damaged(QStringLiteral("\"&\" without a reference"));
            const QByteArrayView name = raw.sliced(i + 1, end - i - 1);
            i = end;
            if (name == "lt") {
                out += '<';
            } else if (name == "gt") {
                out += '>';
            } else if (name == "amp") {
                out += '&';
            } else if (name == "quot") {
                out += '"';
            } else if (name == "apos") {
                out += '\'';
            } else if (name.startsWith('#')) {
                bool ok = false;
                // "&#65;" and "&#x41;" both give "A". Zero, values above 0x10FFFF and surrogate
                // codes are refused.
                const uint code = name.startsWith("#x") ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
                if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    damaged(QStringLiteral("bad character reference"));
                const char32_t character = code;
                out += QString::fromUcs4(&character, 1).toUtf8();
            } else {
                // Any named entity beyond XML's five would need a declaration, and the reader
                // refuses those.
                refused(QStringLiteral("文件中含有文档类型或实体声明，无法读取: %1"),
                        QStringLiteral("entity %1").arg(QString::fromUtf8(name)));
            }
        }
    }
    return QString::fromUtf8(out);
}

} // namespace qwn
