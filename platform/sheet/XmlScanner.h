#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qwn {

// A pull reader of the XML parts of an .xlsx package, with limits of its own: the parts come
// from files users pick, and a part can be made to cost whatever reads it minutes and gigabytes.
// A document type declaration (and with it any entity beyond XML's own five) is refused, and the
// depth of elements, the attributes of one element, the length of one text or attribute value and
// the text of the whole part are capped, each checked as the reader goes, so that a part costs
// one pass over its bytes. Past a cap, or on XML that is not well formed, it throws SheetError
// naming what was wrong and the file. Element and attribute names are compared without their
// prefix, as the parts' producers bind prefixes as they like.
class XmlScanner
{
public:
    // Far above what real workbooks hold (a handful of levels, a dozen namespace declarations on
    // the root, a cell of at most 32,767 characters), far below what would hurt.
    static constexpr int MaxDepth = 64;
    static constexpr int MaxAttributes = 256;
    static constexpr qsizetype MaxTextBytes = 1 << 20;   // one text or attribute value
    static constexpr qint64 MaxPartTextBytes = 32 << 20; // the texts of one part together

    enum class Token { StartElement, EndElement, Characters, EndDocument };

    // data must outlive the scanner; path and part name the file and the part in messages.
    XmlScanner(QByteArrayView data, const QString &path, const QString &part);

    // The next element start or end, or text inside an element; comments, processing
    // instructions and the declaration are passed over. An empty element gives a start and an end.
    Token next();
    bool isStartElement() const { return m_token == Token::StartElement; }
    bool isEndElement() const { return m_token == Token::EndElement; }

    // The local name of the element at a start or end.
    QByteArrayView name() const { return m_name; }
    // At a start: the value of the attribute of that local name without a prefix; with
    // prefixed, the first one that has a prefix ("r:id" whatever the prefix). Empty when missing.
    QString attribute(QByteArrayView localName, bool prefixed = false) const;
    bool hasAttribute(QByteArrayView localName) const;
    // At characters: the text.
    QString text() const;

    // At a start: the element's text, the reader left on its end. An element inside is refused.
    QString readElementText();
    // At a start: passes over the element, the reader left on its end.
    void skipCurrentElement();

    // How far into the part the reader is, in bytes.
    qsizetype offset() const { return m_pos; }

private:
    struct Attribute
    {
        QByteArrayView name; // with its prefix
        QByteArrayView value; // as written, references not yet replaced
    };

    [[noreturn]] void damaged(const QString &detail) const;
    [[noreturn]] void refused(const QString &what, const QString &detail) const;
    void countText(qsizetype bytes);
    void readMarkup();
    void readStartTag();
    void readEndTag();
    QByteArrayView readName();
    void skipBlanks();
    qsizetype find(QByteArrayView what) const;
    QString decoded(QByteArrayView raw, bool attribute) const;
    static QByteArrayView localName(QByteArrayView name);

    QByteArray m_converted; // the part as UTF-8 when it came in UTF-16
    QByteArrayView m_data;
    QString m_path;
    QString m_part;
    qsizetype m_pos = 0;
    Token m_token = Token::EndDocument;
    QByteArrayView m_name;
    QByteArrayView m_text;
    bool m_cdata = false;
    bool m_closePending = false; // an empty element's end comes next
    bool m_rootSeen = false;
    qint64 m_partText = 0;
    QList<QByteArrayView> m_open; // names of the open elements, with prefixes
    QList<Attribute> m_attributes;
};

} // namespace qwn
