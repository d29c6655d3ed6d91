#include "platform/sheet/CellText.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <cmath>

namespace qwn {

QString CellText::number(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value)); // also turns -0 into "0"
    return QString::number(value, 'g', 15);
}

QString CellText::date(double serial, DateKind kind, bool from1904)
{
    // Whole days and the seconds of the day, rounded to the second as the sheet shows them.
    qint64 seconds = qRound64(serial * 86400.0);
    qint64 days = seconds / 86400;
    seconds %= 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    QDate base;
    if (from1904)
        base = QDate(1904, 1, 1);
    else if (days < 61)
        base = QDate(1899, 12, 31); // before the phantom 29 February 1900 of the 1900 system
    else
        base = QDate(1899, 12, 30);
    const QDateTime at(base.addDays(days), QTime(0, 0).addSecs(static_cast<int>(seconds)));
    switch (kind) {
    case DateKind::Date:
        return at.toString(QStringLiteral("yyyy-MM-dd"));
    case DateKind::DateTime:
        return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case DateKind::Time:
        return at.toString(QStringLiteral("hh:mm:ss"));
    }
    return QString();
}

static bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

int CellText::displayWidth(const QString &text)
{
    int widest = 0;
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n') {
            widest = std::max(widest, width);
            width = 0;
        } else if (c != U'\r') {
            width += isWide(c) ? 2 : 1;
        }
    }
    return std::max(widest, width);
}

QString CellText::fileName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace qwn
