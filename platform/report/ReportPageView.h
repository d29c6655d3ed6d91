#pragma once

#include "platform/report/PreparedReport.h"

#include <QWidget>

namespace qwn {

// One page of a prepared report on the screen, at a zoom factor (1 = the paper's real size).
class ReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPageView(QWidget *parent = nullptr);

    void setReport(const PreparedReport &report);
    const PreparedReport &report() const { return m_report; }
    void setPage(int page);
    int page() const { return m_page; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    double pixelsPerMm() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PreparedReport m_report;
    int m_page = 0;
    double m_zoom = 1.0;
};

} // namespace qwn
