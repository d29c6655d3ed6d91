#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "gsp/DrugAcceptance.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class Sql;
class TickList;

// Purchase acceptance and stock maintenance: each tab lists up to 1000 lines under its filters,
// writes its record onto the ticked lines, and offers a one-step batch for everything.
class TfrmDrugAccept : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmDrugAccept(const WindowContext &context, QWidget *parent = nullptr);

    TickList *acceptanceList() const { return m_acceptList; }
    TickList *maintenanceList() const { return m_maintainList; }

    void loadAcceptance();  // on every change of an acceptance filter
    void loadMaintenance(); // on every change of a maintenance filter
    void acceptTicked();    // 验  收
    void maintainTicked();  // 养 护
    void acceptAll();       // 验收二
    void maintainAll();     // 养护二

protected:
    void firstShown() override;

private:
    QWidget *buildAcceptancePage(QWidget *page);
    QWidget *buildMaintenancePage(QWidget *page);
    QWidget *drugNoBox(const char *name, QWidget *parent, QLineEdit **edit, void (TfrmDrugAccept::*reload)());
    void fillPickLists();
    void fillList(TickList *list, QLabel *count, const Sql &sql);
    QList<qint64> tickedKeys(const TickList *list) const;
    // A box of the entry that must not be left empty; the refusal is shown when it is.
    bool chosen(const QComboBox *box, const QString &refusal);
    // Asks the question, then writes the ticked lines under the wait window; true when written.
    bool writeTicked(const QString &question, const std::function<void()> &write);
    // A yes-or-no question of the one-step batches.
    bool ask(const QString &question);

    WindowContext m_context;
    DrugAcceptance m_acceptance;
    ClientDataSet *m_query;
    QTabWidget *m_pages = nullptr;
    bool m_filling = true; // no list loads until the window has filled its boxes

    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_acceptPinyin = nullptr;
    QLineEdit *m_acceptDrugNo = nullptr;
    QComboBox *m_acceptConclusionFilter = nullptr;
    QComboBox *m_acceptMethod = nullptr;
    QComboBox *m_acceptConclusion = nullptr;
    QLineEdit *m_certificate = nullptr;
    QLineEdit *m_report = nullptr;
    QComboBox *m_acceptor = nullptr;
    TickList *m_acceptList = nullptr;
    QLabel *m_acceptCount = nullptr;

    QLineEdit *m_maintainPinyin = nullptr;
    QLineEdit *m_maintainDrugNo = nullptr;
    QComboBox *m_maintainConclusionFilter = nullptr;
    QComboBox *m_drugType = nullptr;
    QComboBox *m_drugType1 = nullptr;
    QComboBox *m_drugKind = nullptr;
    QComboBox *m_imported = nullptr;
    QComboBox *m_cabinet = nullptr;
    QComboBox *m_maintainMethod = nullptr;
    QComboBox *m_maintainConclusion = nullptr;
    QComboBox *m_maintainer = nullptr;
    TickList *m_maintainList = nullptr;
    QLabel *m_maintainCount = nullptr;
};

} // namespace qwn
