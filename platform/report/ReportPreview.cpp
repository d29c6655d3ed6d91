/*
 * Builds the preview window around its own copy of the prepared report: a toolbar with a zoom box
 * and page, print, PDF and close actions, a scroll area holding the page view, and a status line.
 * Page moves go to the view, then reset the scroll to the top and refresh the page label. Zoom
 * choices either set the view's scale directly or compute one that fits the paper width to the
 * viewport. Printing and PDF export both hand the stored report to ReportPainter and pass its
 * ReportResult to showResult, which fills the status line and raises a message on failure.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPainter.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/PrintDialog.h"
#include "platform/dialogs/PrintFile.h"
#include "platform/services/MessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace qwn {

ReportPreview::ReportPreview(const PreparedReport &report, QWidget *parent) : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("ReportPreview"));
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_zoom = new QComboBox(toolBar);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    // This item carries 0.0 as data, which zoomChosen takes as "fit to width"; the others carry
    // fractions, so "150%" carries 1.5.
    m_zoom->addItem(QStringLiteral("页宽"), 0.0);
    for (int percent : {50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 3 is the 100% item, after the fit item, 50% and 75%. The signal is connected only
    // further down, so this selection does not call zoomChosen.
    m_zoom->setCurrentIndex(3);
    toolBar->addWidget(m_zoom);
    toolBar->addSeparator();
    // Accepts either a member slot or a lambda as the slot, and gives each action an object name
    // so it can be found by name.
    auto addAction = [&](const QString &name, const QString &text, auto slot) {
        QAction *action = toolBar->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addAction(QStringLiteral("firstPage"), QStringLiteral("首页"), [this] { setCurrentPage(0); });
    addAction(QStringLiteral("previousPage"), QStringLiteral("上页"), [this] { setCurrentPage(currentPage() - 1); });
    m_pageLabel = new QLabel(toolBar);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    toolBar->addWidget(m_pageLabel);
    addAction(QStringLiteral("nextPage"), QStringLiteral("下页"), [this] { setCurrentPage(currentPage() + 1); });
    addAction(QStringLiteral("lastPage"), QStringLiteral("末页"), [this] { setCurrentPage(pageCount() - 1); });
    toolBar->addSeparator();
    addAction(QStringLiteral("print"), QStringLiteral("打印"), &ReportPreview::printWithDialog);
    addAction(QStringLiteral("savePdf"), QStringLiteral("保存为PDF"), &ReportPreview::saveWithDialog);
    // Close only emits closeRequested; the widget that holds the preview decides what closing
    // means.
    addAction(QStringLiteral("close"), QStringLiteral("退出"), &ReportPreview::closeRequested);

    // Created without a parent; setWidget below makes the scroll area its parent.
    m_view = new ReportPageView;
    m_view->setReport(m_report);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    // Stretch 1 gives the scroll area all spare height between the toolbar and the status line.
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_status);

    connect(m_zoom, &QComboBox::currentIndexChanged, this, &ReportPreview::zoomChosen);
    showPageState();
}

int ReportPreview::pageCount() const
{
    return int(m_report.pages.size());
}

int ReportPreview::currentPage() const
{
    return m_view->page();
}

void ReportPreview::setCurrentPage(int page)
{
    // Each page change starts the new page at its top and updates the label.
    m_view->setPage(page);
    m_scroll->verticalScrollBar()->setValue(0);
    showPageState();
}

double ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::zoomChosen(int index)
{
    const double zoom = m_zoom->itemData(index).toDouble();
    // Data of 0 or less marks the fit-to-width item.
    if (zoom > 0)
        m_view->setZoom(zoom);
    else
        fitWidth();
}

void ReportPreview::fitWidth()
{
    // The paper's width at scale 1 is mm × dpi / 25.4. For example, 210 mm at 96 dpi is about
    // 793.7 px; with an 830 px viewport, available is 800, so the zoom is about 1.008. Nothing
    // changes while either width is 0 or less.
    const double available = m_scroll->viewport()->width() - 30;
    const double paper = m_report.pageSize.width() * m_view->logicalDpiX() / 25.4;
    if (paper > 0 && available > 0)
        m_view->setZoom(available / paper);
}

void ReportPreview::showPageState()
{
    // Shows the page as 1-based. An empty report shows 0 / 0 rather than 1 / 0.
    m_pageLabel->setText(QStringLiteral(" 第 %1 / %2 页 ").arg(pageCount() ? currentPage() + 1 : 0).arg(pageCount()));
}

QString ReportPreview::documentName() const
{
    // This name seeds both the printer's proposed output file and the proposed PDF path.
    return m_report.title.isEmpty() ? QStringLiteral("报表") : m_report.title;
}

void ReportPreview::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    PrintFile::propose(printer, documentName());
    PrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    // A cancelled dialog leaves the status line as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An empty success text clears the status line after a good print.
    showResult(ReportPainter::print(m_report, printer), QString());
}

void ReportPreview::showResult(const ReportResult &result, const QString &success)
{
    m_status->setText(result ? success : result.error());
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

void ReportPreview::saveWithDialog()
{
    FileDialog dialog(this, QStringLiteral("保存为PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF 文件 (*.pdf)"));
    dialog.selectFile(PrintFile::proposedPath(documentName()));
    // Accepted with nothing selected is treated like a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().constFirst();
    // The suffix test ignores case, so "a.PDF" is kept as is and "report" becomes "report.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    saveAsPdf(path);
}

// Also callable directly without the dialog; the returned flag mirrors the result shown.
bool ReportPreview::saveAsPdf(const QString &path)
{
    const ReportResult result = ReportPainter::exportPdf(m_report, path);
    showResult(result, QStringLiteral("已保存 %1").arg(path));
    return result.ok();
}

} // namespace qwn
