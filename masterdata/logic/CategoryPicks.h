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

} // namespace qwn
