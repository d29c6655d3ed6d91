/*
 * Holds the last picked category and the last picked numbering-tree node as namespace-wide
 * strings; clearPickedClass resets only the node's four strings.
 */
#include "masterdata/CategoryPicks.h"

namespace qwn {

QString gPickedTypeCode;
QString gPickedTypePath;
QString gPickedType1;
QString gPickedType2;
QString gPickedType3;

QString gPickedClassCode;
QString gPickedClassID;
QString gPickedClassParentID;
QString gPickedClassLevel;

void clearPickedClass()
{
    gPickedClassCode.clear();
    gPickedClassID.clear();
    gPickedClassParentID.clear();
    gPickedClassLevel.clear();
}

} // namespace qwn
