#pragma once

#include "statistics/RetailStatTab.h"
#include "statistics/SaleLineSearch.h"

class QStatusBar;

namespace qwn {

// 药品销售明细: the posted sale lines of whole days with their deletion and the prescription
// registers; without a member card a user who is not an administrator lists one day at a time.
class RetailLineTab : public RetailStatTab
{
    Q_OBJECT

public:
    RetailLineTab(SalesQueryContext &shared, QWidget *parent);

    ClientDataSet *result() const override { return m_search.result(); }
    DataGrid *grid() const override { return m_grid; }
    void fillLists(SocketConnection &connection, const QStringList &operators) override;
    void resetChoices() override;
    void applyRights(const QString &rights) override;
    void detach() override;

    void search();     // 查  询
    void deleteLine(); // 删 除
    // The cashier's list is refused under a divisor: its button shows it.
    void enableSearch(bool enabled);

Q_SIGNALS:
    void periodChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QList<GridColumn> shopColumns();
    static QList<GridColumn> cashierColumns();
    void buildFilters();
    void colourRows();
    void print();
    void printRegister(const QString &templateName);
    QString endText() const;
    void sameDayRule(bool startChanged);
    bool keyPressed(QLineEdit *box, int key);

    SaleLineSearch m_search;
    DataGrid *m_grid = nullptr;
    QStatusBar *m_status = nullptr;
    statisticsparts::DrugBoxes m_drugBoxes;
    QLineEdit *m_barCode = nullptr;
    QLineEdit *m_card = nullptr;
    QLineEdit *m_customerEdit = nullptr;     // the shop's window
    QComboBox *m_customerCombo = nullptr;    // the cashier's window
    // The shop's window only: null in the cashier's.
    QComboBox *m_insurance = nullptr;
    QComboBox *m_prescriptionClass = nullptr;
    QLineEdit *m_shelf = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_remove = nullptr;
};

} // namespace qwn
