/*
 * Converts text to GB18030 bytes and cuts text to a byte budget without splitting a character.
 */
#include "common/GbText.h"

#include <QTextCodec>

namespace qwn {

namespace {

QTextCodec *gb18030()
{
    static QTextCodec *codec = QTextCodec::codecForName("GB18030");
    Q_ASSERT(codec);
    return codec;
}

// Characters as whole code points, so a surrogate pair is never split.
QList<QStringView> characters(const QString &text)
{
    QList<QStringView> result;
    for (qsizetype i = 0; i < text.size();) {
        // A lone surrogate counts as a character of its own.
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        result.append(QStringView(text).mid(i, length));
        i += length;
    }
    return result;
}

int gbLength(QStringView character)
{
    return int(gb18030()->fromUnicode(character).size());
}

} // namespace

QByteArray toGb18030(const QString &text)
{
    return gb18030()->fromUnicode(text);
}

QString leftGbBytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    // Text that fits whole is returned without walking its characters.
    if (toGb18030(text).size() <= maxBytes)
        return text;
    int used = 0;
    qsizetype end = 0;
    for (const QStringView character : characters(text)) {
        used += gbLength(character);
        // With a budget of 2, "A中B" keeps "A": A uses 1 byte, and 中 brings the count to 3.
        if (used > maxBytes)
            break;
        end += character.size();
    }
    return text.left(end);
}

} // namespace qwn
