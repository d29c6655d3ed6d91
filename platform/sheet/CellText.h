#pragma once

#include <QString>

namespace qwn {

// How cell values become texts, shared by the readers and the writers.
class CellText
{
public:
    enum class DateKind { Date, DateTime, Time };

    // A sheet with more cells than this (counted as a rectangle from its first cell) would take
    // hundreds of megabytes as texts; far beyond any import, so readers refuse it.
    static constexpr qint64 MaxCells = 5'000'000;

    // A number in the general form: integers without a decimal point, others with up to 15
    // significant digits ("3", "0.3", "1e+20").
    static QString number(double value);

    // A spreadsheet date serial as "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss".
    static QString date(double serial, DateKind kind, bool from1904 = false);

    // Width of a text in character cells: East Asian wide characters count two. The widest line
    // of a text with line breaks.
    static int displayWidth(const QString &text);

    // The user text that names a file in messages.
    static QString fileName(const QString &path);
};

} // namespace qwn
