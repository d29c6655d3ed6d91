#pragma once

#include <QString>

namespace qwn::test {

// The 6,763 ideographs of GB2312 in the order of its code table (rows 16 to 87), decoded from the
// table's codes.
QString gb2312Ideographs();

// Every character other than ASCII that the report templates in Reports/ hold, once each, in the
// order first met.
QString templateCharacters();

// Where the text read back from a page first differs from the text printed, blanks aside (a reader
// lays them out as it measures them): empty when the characters are the same.
QString firstDifference(const QString &read, const QString &printed);

} // namespace qwn::test
