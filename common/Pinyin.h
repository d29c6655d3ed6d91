#pragma once

#include <QString>

namespace qwn {

// The pinyin initials of a text, for the PY_Code search codes: a first-level GB2312 character gives
// the upper-case initial of its range (none gives I, U or V); every other Chinese character,
// symbol or character outside GB2312 gives nothing; single-byte characters pass unchanged.
QString pinyinInitials(const QString &text);

} // namespace qwn
