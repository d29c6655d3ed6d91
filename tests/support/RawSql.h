#pragma once

// Tests write their statements by hand: here a string passes where the program takes Sql, and a
// failed comparison of Sql shows its text. Every test and benchmark sees this; the program never.

#include "data/Sql.h"

#include <QByteArray>
#include <QString>

#include <type_traits>

namespace qwn {

template <typename T>
struct RawSqlAllowed<T, std::enable_if_t<std::is_convertible_v<T, QString>>> : std::true_type
{
};

// Found by Qt Test's QCOMPARE, which frees the text with delete[] as qstrdup made it.
inline char *toString(const Sql &sql)
{
    return qstrdup(sql.text().toUtf8().constData());
}

} // namespace qwn
