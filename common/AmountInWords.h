#pragma once

#include <QString>

namespace qwn {

// A number text as the Chinese upper-case money amount down to 分 ("1234.56" gives
// 壹仟贰佰叁拾肆元伍角陆分, "100" gives 壹佰元整). A negative amount begins with "(负数)";
// an amount that rounds to 0 分 gives an empty text; a malformed text or an amount of
// 10^16 元 or more gives "ERROR".
QString rmbAmountInWords(const QString &numberText);

} // namespace qwn
