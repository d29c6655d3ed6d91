#pragma once

#include <QString>

namespace qwn {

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
