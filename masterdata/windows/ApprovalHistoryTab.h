#pragma once

#include "common/widgets/WindowContext.h"

#include <QWidget>

class QComboBox;
class QDateEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The tab "首营品种审批查询" of the drug dictionary: the approval records of a span of days, of one
// approver or drug type. Entering the tab loads nothing; every change of a filter queries.
class ApprovalHistoryTab : public QWidget
{
    Q_OBJECT
public:
    explicit ApprovalHistoryTab(const WindowContext &context, QWidget *parent = nullptr);

    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    QComboBox *approverBox() const { return m_approver; }
    QComboBox *typeBox() const { return m_type; }
    DataGrid *grid() const { return m_grid; }

    void QueryApprovalHistory();

private:
    WindowContext m_context;
    ClientDataSet *m_history;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_approver = nullptr;
    QComboBox *m_type = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace qwn
