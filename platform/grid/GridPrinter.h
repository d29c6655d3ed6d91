#pragma once

#include <QObject>
#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace qwn {

class DataGrid;

// Prints a grid's rows as they are shown (visible columns, titles, display formats, footers),
// fitted to the page width, every cell's text whole: a row is as high as the lines its texts
// take within their columns. A window sets the page texts: the page header's left, centre and
// right texts (the centre one is the title: the company name first, then the list's name), a
// page footer, a text before the grid on the first page and one after it on the last. In every
// text "&[Page]" becomes the page number and "%[Today]" the workstation's date. The texts stay
// until the window sets others, so one printer can serve several grids of a window.
class GridPrinter : public QObject
{
    Q_OBJECT

public:
    explicit GridPrinter(QObject *parent = nullptr);

    void setPageHeader(const QString &left, const QString &centre = QString(), const QString &right = QString());
    void setPageFooter(const QString &left, const QString &centre = QString(), const QString &right = QString());
    // A thin rule under the page header and one over the page footer (off by default).
    void setPageRules(bool on) { m_rules = on; }
    void setBeforeGridText(const QString &text) { m_beforeGrid = text; }
    void setAfterGridText(const QString &text) { m_afterGrid = text; }
    QString pageHeaderLeft() const { return m_header[0]; }
    QString pageHeaderCentre() const { return m_header[1]; }
    QString beforeGridText() const { return m_beforeGrid; }

    // A page text with its fields filled in.
    static QString substituted(const QString &text, int page);

    // Draws the grid on the device, page after page; returns the number of pages.
    int render(DataGrid *grid, QPagedPaintDevice *device) const;
    // Writes the pages to a PDF file, replacing a file of the same name only once it is complete.
    // A file that cannot be written is reported to the user; the result tells whether it was saved.
    bool savePdf(DataGrid *grid, const QString &path) const;
    // The print preview: pages zoomed, printed or saved as PDF.
    void preview(DataGrid *grid) const;

private:
    QString m_header[3];
    QString m_footer[3];
    QString m_beforeGrid;
    QString m_afterGrid;
    bool m_rules = false;
};

} // namespace qwn
