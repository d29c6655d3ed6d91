#pragma once

#include "platform/report/PreparedItem.h"

#include <QList>
#include <QSizeF>
#include <QString>

namespace qwn {

using PreparedPage = QList<PreparedItem>;

// The pages of a report as they print: what preview, printer and PDF all draw.
struct PreparedReport
{
    QString title;
    QSizeF pageSize = QSizeF(210, 297); // mm, as the page lies
    bool landscape = false;
    QList<PreparedPage> pages;
};

} // namespace qwn
