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

} // namespace qwn
