#pragma once

#include "masterdata/CategoryChoice.h"

#include <QString>

#include <optional>

namespace qwn {

class ClientDataSet;

// The three levels of drug categories side by side, each listing the children of its parent
// level's current row, and the choice of one row as the picked category. Without widgets; the
// datasets are the caller's. Failures throw DataError.
class CategoryLevels
{
public:
    CategoryLevels(ClientDataSet &level1, ClientDataSet &level2, ClientDataSet &level3)
        : m_level1(level1), m_level2(level2), m_level3(level3)
    {
    }

    // Lists the first level and follows its first row down.
    void open();
    // The current row of level 1 (or 2) changed: the levels below list its children.
    void followLevel1();
    void followLevel2();

    // Takes the current row of the level (1 to 3) as the picked category; nothing when that level
    // has no rows.
    std::optional<CategoryChoice> pick(int level);
    // The full code and the path (level names joined with "/") of the current row of the level
    // (1 to 3), without picking it; false when that level has no rows.
    bool chosen(int level, QString *code, QString *path) const;

private:
    QString currentText(ClientDataSet &level, const char *field) const;
    static bool hasRows(const ClientDataSet &level);

    ClientDataSet &m_level1;
    ClientDataSet &m_level2;
    ClientDataSet &m_level3;
};

} // namespace qwn
