#pragma once

#include <QDialog>

#include <memory>

class QPrinter;
class QPrintPreviewWidget;

namespace qwn {

class DataGrid;
class GridPrinter;

// The print preview of a grid: its pages zoomed in and out, fitted to the width or shown whole,
// paged through, printed, or saved as a PDF file.
class GridPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    GridPreviewDialog(const GridPrinter *gridPrinter, DataGrid *grid, QWidget *parent = nullptr);
    ~GridPreviewDialog() override;

    int pageCount() const;

private:
    QString documentName() const;
    void print();
    void savePdf();

    const GridPrinter *m_gridPrinter;
    DataGrid *m_grid;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview;
};

} // namespace qwn
