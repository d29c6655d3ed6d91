#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportResult.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;

namespace qwn {

class ReportPageView;

// The preview of a prepared report: zoom, moving between pages, printing through the printer
// dialog and saving as PDF.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreview(const PreparedReport &report, QWidget *parent = nullptr);

    int pageCount() const;
    int currentPage() const; // from 0
    void setCurrentPage(int page);
    double zoom() const;
    ReportPageView *pageView() const { return m_view; }
    // Writes the report as a PDF file; a failure is said in a message and the status line.
    bool saveAsPdf(const QString &path);

Q_SIGNALS:
    void closeRequested();

private Q_SLOTS:
    void zoomChosen(int index);
    void printWithDialog();
    void saveWithDialog();

private:
    QString documentName() const;
    // The outcome in the status line; a failure also in a message.
    void showResult(const ReportResult &result, const QString &success);
    void showPageState();
    void fitWidth();

    PreparedReport m_report;
    ReportPageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QComboBox *m_zoom = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace qwn
