#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "gsp/RunCheckSheet.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"

class QComboBox;
class QTableWidget;

namespace qwn {

class ClientDataSet;
class MonthChooser;

// The quality-system check sheet (质量管理制度及台帐执行考核记录表): once a month the 20 rules
// and registers with the responsible person, the record of execution and the evaluation.
class TfrmRunCheckNote : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmRunCheckNote(const WindowContext &context, QWidget *parent = nullptr);

    // The shown month's key and whether it has stored rows.
    QString monthKey() const;
    bool monthStored() const { return m_stored; }
    QTableWidget *sheet() const { return m_sheet; }
    QComboBox *nameBox() const { return m_names; }
    Report &report() { return m_report; }

    void loadMonth();
    // False when the save failed (and was said).
    bool save();
    bool print();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reset();
    void cellChosen(int row, int column);
    void nameChosen();
    RunCheckSheet::Rows rows() const;

    WindowContext m_context;
    RunCheckSheet m_checkSheet;
    ClientDataSet *m_printRows;
    DataSetReportSource m_source;
    Report m_report;
    MonthChooser *m_month = nullptr;
    QTableWidget *m_sheet = nullptr;
    QComboBox *m_names = nullptr;
    int m_nameRow = -1;
    bool m_stored = false;
};

} // namespace qwn
