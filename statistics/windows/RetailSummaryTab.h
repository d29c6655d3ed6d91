#pragma once

#include "statistics/RetailStatTab.h"
#include "statistics/SalesSummarySearch.h"
#include "statistics/SupplierChoices.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QToolButton;

namespace qwn {

class LookUpBox;

// 药品销售统计: the sales per drug over a period with its times of day, chosen by drug, operator,
// member, customer, pay way, supplier or maker, and (the shop's) insurance, zone and shelf.
class RetailSummaryTab : public RetailStatTab
{
    Q_OBJECT

public:
    RetailSummaryTab(SalesQueryContext &shared, QWidget *parent);

    ClientDataSet *result() const override { return m_search.result(); }
    DataGrid *grid() const override { return m_grid; }
    void fillLists(SocketConnection &connection, const QStringList &operators) override;
    void resetChoices() override;

    void search(); // 查  询

Q_SIGNALS:
    void periodChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QList<GridColumn> shopColumns(const QString &gainTitle, const QString &lastTitle, const QString &lastField);
    static QList<GridColumn> cashierColumns(const QString &gainTitle, const QString &lastTitle, const QString &lastField);
    void buildFilters();
    QToolButton *drugNumberPrefixMenu();
    SalesSummaryInput input();
    void setColumns(const SalesSummaryInput &input);
    void print();
    void supplierOrMakerChanged();
    void showSupplierLookUp();
    bool keyPressed(QLineEdit *box, int key);

    SalesSummarySearch m_search;
    DataGrid *m_grid = nullptr;
    statisticsparts::DrugBoxes m_drugBoxes;
    QComboBox *m_memberClass = nullptr;
    QLineEdit *m_barCode = nullptr;
    QLineEdit *m_card = nullptr;
    QComboBox *m_mode = nullptr;
    QLineEdit *m_customerEdit = nullptr;     // the shop's window
    QComboBox *m_customerCombo = nullptr;    // the cashier's window
    QComboBox *m_payWay = nullptr;
    // The shop's window only: null in the cashier's.
    QCheckBox *m_inPriceAboveZero = nullptr;
    QComboBox *m_insurance = nullptr;
    QComboBox *m_zone = nullptr;
    QLineEdit *m_shelf = nullptr;
    QComboBox *m_cboSele = nullptr;
    QComboBox *m_cboStr = nullptr;
    LookUpBox *m_supplierLookUp = nullptr;
    ClientDataSet *m_supplierList;
    SupplierChoices m_suppliers;
};

} // namespace qwn
