#pragma once

#include <QString>

namespace qwn {

// A category of the three levels: its full code, its level names joined with "/", and the name of
// each level (empty below the chosen level).
struct CategoryChoice
{
    QString code;
    QString path;
    QString level1;
    QString level2;
    QString level3;
};

// A node of the numbering tree: its auto code (as the user may have typed it over), its id and
// parent id, and its level as a decimal text.
struct CategoryNode
{
    QString code;
    QString id;
    QString parentId;
    QString level;
};

// What the category pickers also leave for the callers that do not take their return value yet;
// only the pickers set them, and a caller reads them right after the picker has closed.

// The three-level categories: the chosen category's full code (empty: nothing chosen), its level
// names joined with "/", and the name of each level (empty below the chosen level).
extern QString gPickedTypeCode;
extern QString gPickedTypePath;
extern QString gPickedType1;
extern QString gPickedType2;
extern QString gPickedType3;

// The numbering tree: the node's auto code (empty: nothing chosen), its id and parent id, and its
// level as a decimal text.
extern QString gPickedClassCode;
extern QString gPickedClassID;
extern QString gPickedClassParentID;
extern QString gPickedClassLevel;

// Empties the four results of the numbering tree.
void clearPickedClass();

} // namespace qwn
