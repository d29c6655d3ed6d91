#pragma once

#include <QByteArray>
#include <QString>

namespace qwn {

// Byte counts of texts follow their GB18030 form, the encoding that fields, settings limits and
// receipt devices were sized for. A character is never cut in half: it is kept or left out whole.

QByteArray toGb18030(const QString &text);

// The longest leading part of text whose GB18030 form has at most maxBytes bytes.
QString leftGbBytes(const QString &text, int maxBytes);

} // namespace qwn
