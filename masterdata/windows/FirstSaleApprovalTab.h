#pragma once

#include "common/widgets/WindowContext.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class Sql;
struct ApprovalTexts;

// The tab "首营品种审批" of the drug dictionary: the drugs waiting for approval, the approval panel
// and the approval records.
class FirstSaleApprovalTab : public QWidget
{
    Q_OBJECT
public:
    explicit FirstSaleApprovalTab(const WindowContext &context, QWidget *parent = nullptr);

    // The approver box, filled by the dictionary at show: the items carry the user IDs.
    QComboBox *approverBox() const { return m_approver; }

    void enter();                // the tab is entered: panel emptied, both lists loaded
    void LoadDrugIntoApproval(); // the waiting list's current drug into the panel
    void loadRecord();           // the records list's current row into the panel
    void approve();              // 添  加
    void changeRecord();         // 修  改
    void deleteRecord();         // 删  除
    void clearPanel();           // 清  空
    void clearRecords();         // 清空审批记录
    void ignoreApproval();       // 忽 略 审 批

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPanel();
    ApprovalTexts panelTexts() const;
    void searchWaiting();
    void openList(ClientDataSet *list, const Sql &sql);
    void enableRecordButtons(bool on);
    bool administrator() const;
    std::optional<qint64> currentRecordKey() const;

    WindowContext m_context;
    ClientDataSet *m_waiting;
    ClientDataSet *m_records;
    DataGrid *m_waitingGrid = nullptr;
    DataGrid *m_recordsGrid = nullptr;
    QLineEdit *m_code = nullptr;                 // 药品代码
    QList<QLineEdit *> m_fields;                 // in the order of ApprovalTexts::columns()
    QComboBox *m_approver = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    std::optional<qint64> m_drugId; // the drug the panel was filled from, the one an approval approves
};

} // namespace qwn
