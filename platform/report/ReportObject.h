#pragma once

#include "platform/report/ReportText.h"

#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>

namespace qwn {

// One object of a band: a text, a line, a frame (a rectangle) or a picture. Positions are in mm
// from the band's top left corner.
struct ReportObject
{
    enum class Kind { Text, Line, Frame, Picture };
    enum FrameSide { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

    Kind kind = Kind::Text;
    QString name;
    int sourceLine = 0;
    QRectF rect;
    QLineF line;
    ReportText text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int frameSides = 0;
    double lineWidth = 0.2;
    bool wrap = true;
    QString numberFormat;
    QString dateFormat;
    QString file; // a picture, relative to the installation folder
};

} // namespace qwn
