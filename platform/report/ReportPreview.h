#pragma once

#include "platform/report/PreparedReport.h"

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
    // Writes the report as a PDF file; the message of a failure is shown in the status line.
    bool saveAsPdf(const QString &path);

Q_SIGNALS:
    void closeRequested();

private Q_SLOTS:
    void zoomChosen(int index);
    void printWithDialog();
    void saveWithDialog();

private:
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
