#pragma once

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
    void setNumber(int row, int column, double value);

    // Font size in points of every cell; 0 keeps the workbook's default.
    void setFontSize(double points);
    // Cells in the sheet's text number format, so that typed digits stay texts.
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
        QString text;
        double number = 0;
        bool isNumber = false;
    };

    QString m_sheetName;
    std::map<std::pair<int, int>, Cell> m_cells;
    QMap<int, double> m_widths;
    double m_fontSize = 0;
    bool m_textFormat = false;
};

} // namespace qwn
