/*
 * Shows a grid's printed pages in a preview widget below a toolbar, and prints them or saves them
 * as a PDF. The dialog owns one high-resolution A4 printer with 10 mm margins. The preview and the
 * print command share it, so settings chosen in the print dialog stay for the dialog's lifetime.
 * Pages are drawn by the GridPrinter whenever the preview asks for them. documentName gives the
 * proposed name for a print file or a PDF.
 */
#include "platform/grid/GridPreviewDialog.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/PrintDialog.h"
#include "platform/dialogs/PrintFile.h"
#include "platform/services/MessageService.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace qwn {

// Without a parent, the dialog belongs to the grid's window.
GridPreviewDialog::GridPreviewDialog(const GridPrinter *gridPrinter, DataGrid *grid, QWidget *parent)
    : QDialog(parent ? parent : grid->window()), m_gridPrinter(gridPrinter), m_grid(grid),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmGridPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 680);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("previewPages"));
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { m_gridPrinter->render(m_grid, printer); });

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewTools"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [bar](const QString &text, const char *name, auto slot) {
        QAction *action = bar->addAction(text, slot);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    add(QStringLiteral("放大"), "actZoomIn", [this] { m_preview->zoomIn(); });
    add(QStringLiteral("缩小"), "actZoomOut", [this] { m_preview->zoomOut(); });
    add(QStringLiteral("适合宽度"), "actFitWidth", [this] { m_preview->fitToWidth(); });
    add(QStringLiteral("整页"), "actFitPage", [this] { m_preview->fitInView(); });
    bar->addSeparator();
    add(QStringLiteral("上一页"), "actPriorPage", [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    add(QStringLiteral("下一页"), "actNextPage", [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    bar->addSeparator();
    add(QStringLiteral("打印(&P)..."), "actPrint", [this] { print(); });
    add(QStringLiteral("保存为PDF(&D)..."), "actSavePdf", [this] { savePdf(); });
    bar->addSeparator();
    add(QStringLiteral("关闭(&C)"), "actClose", [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    // Fitted once the widget is in the layout, so the first view shows the page's full width.
    m_preview->fitToWidth();
}

GridPreviewDialog::~GridPreviewDialog() = default;

int GridPreviewDialog::pageCount() const
{
    return m_preview->pageCount();
}

QString GridPreviewDialog::documentName() const
{
    // Only the first line of the header's centre text, with its page token taken as page 1, so a
    // title of several lines still gives one name.
    return GridPrinter::substituted(m_gridPrinter->pageHeaderCentre(), 1).section(QLatin1Char('\n'), 0, 0);
}

void GridPreviewDialog::print()
{
    // The name is proposed to the printer before the print dialog opens.
    PrintFile::propose(*m_printer, documentName());
    PrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An empty target means a real printer: the pages are rendered straight to it. A file target
    // goes through PrintFile::print instead, which counts as success when at least one page was
    // drawn; any error text it returns is shown.
    if (PrintFile::target(*m_printer).isEmpty()) {
        m_gridPrinter->render(m_grid, m_printer.get());
        return;
    }
    const QString failed = PrintFile::print(*m_printer, [this](QPrinter &printer, QString *) {
        return m_gridPrinter->render(m_grid, &printer) > 0;
    });
    if (!failed.isEmpty())
        MessageService::error(failed, QStringLiteral("错误"), this);
}

void GridPreviewDialog::savePdf()
{
    FileDialog dialog(this, QStringLiteral("保存为PDF"));
    dialog.setObjectName(QStringLiteral("dlgPdfSave"));
    // The file dialog asks no overwrite question; the path is handed to GridPrinter::savePdf as
    // chosen.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF文件 (*.pdf)"));
    dialog.selectFile(PrintFile::proposedPath(documentName()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().constFirst();
    // Adds the extension when it is missing, ignoring case: "report" becomes "report.pdf", while
    // "a.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // savePdf reports its own errors.
    m_gridPrinter->savePdf(m_grid, path);
}

} // namespace qwn
