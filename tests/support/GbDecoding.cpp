/*
 * Decodes GB18030 bytes to text with a codec looked up once.
 */
#include "tests/support/GbDecoding.h"

#include <QTextCodec>

namespace qwn {

QString fromGb18030(const QByteArray &bytes)
{
    static QTextCodec *codec = QTextCodec::codecForName("GB18030");
    return codec->toUnicode(bytes);
}

} // namespace qwn
