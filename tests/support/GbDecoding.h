#pragma once

#include <QByteArray>
#include <QString>

namespace qwn {

// The text of bytes the program wrote in GB18030 (a receipt, a device frame, a fixed-width field),
// as a test reads them back.
QString fromGb18030(const QByteArray &bytes);

} // namespace qwn
