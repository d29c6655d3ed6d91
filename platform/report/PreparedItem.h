#pragma once

#include "platform/report/ReportObject.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>

namespace qwn {

// One object placed on a prepared page, its text worked out; positions in mm from the paper's
// top left corner.
struct PreparedItem
{
    ReportObject::Kind kind = ReportObject::Kind::Text;
    QRectF rect;
    QLineF line;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int frameSides = 0;
    double lineWidth = 0.2;
    bool wrap = true;
    bool number = false; // a figure (in a number format, or a number): smaller rather than on more lines
    QImage image;
};

} // namespace qwn
