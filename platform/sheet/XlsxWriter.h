#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <map>
#include <utility>

namespace qwn {

// One sheet written to a real .xlsx file. Rows and columns count from 0 (the cell A1 is 0, 0).
class XlsxWriter
{
public:
    // An empty name leaves the sheet named as a new workbook names it ("Sheet1").
    explicit XlsxWriter(const QString &sheetName = QString());

    void setText(int row, int column, const QString &text);
    // A number cell shown in a number format of the sheet ("0.00", "#,##0"); empty: General.
    void setNumber(int row, int column, double value, const QString &format = QString());
    // A date cell (the sheet's day number) shown in a date format of the sheet ("yyyy-mm-dd");
    // empty: the date, with the time of day when the moment has one.
    void setDateTime(int row, int column, const QDateTime &moment, const QString &format = QString());

    // Font size in points of every cell; 0 keeps the workbook's default.
    void setFontSize(double points);
    // Text cells in the sheet's text number format, so that digits typed over them stay texts.
    void setTextFormat(bool on);

    // Width of a column in characters of the default font.
    void setColumnWidth(int column, double width);
    // Fits every column that holds cells so far to its widest text (a wide character counts
    // two). Cells written afterwards do not widen their column.
    void fitColumns();

    // Writes the workbook; an existing file at the path is replaced only once the new one is
    // complete. Throws SheetError when the sheet cannot be made or the file not written.
    void save(const QString &path) const;

private:
    struct Cell
    {
        enum class Kind { Text, Number, DateTime };
        Kind kind = Kind::Text;
        QString text;   // the text, or the number format of a number or date
        double number = 0;
        QDateTime moment;
    };
    static QString shownText(const Cell &cell);
    static QString escapedText(const QString &text);

    QString m_sheetName;
    std::map<std::pair<int, int>, Cell> m_cells;
    QMap<int, double> m_widths;
    double m_fontSize = 0;
    bool m_textFormat = false;
};

} // namespace qwn
