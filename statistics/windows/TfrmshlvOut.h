/*
 * Declares a tax-rate statistics window with three pages: purchases, stock and sales. Each page
 * has its own builder method, its own client data set, and its own filter widgets and print
 * button. The three data set pointers are handed out through the accessors. The category and
 * pay-way lists are held once for the whole window, and every grid made for a page is also kept in
 * one list.
 */
#pragma once

#include "statistics/FilterLists.h"
#include "statistics/StatisticsWindow.h"

#include <functional>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;

// 税率分类统计: purchases, stock and sales broken down by value-added tax rate, for the tax office.
class TfrmshlvOut : public StatisticsWindow
{
    Q_OBJECT

public:
    explicit TfrmshlvOut(const WindowContext &context, QWidget *parent = nullptr);

    // The accessors return the stored data set pointers themselves, so callers share the window's
    // data sets rather than getting copies.
    ClientDataSet *purchases() const { return m_userQry; }
    ClientDataSet *stock() const { return m_userQry2; }
    ClientDataSet *sales() const { return m_userQry22; }

    void purchaseStatistics();                // 统 计 of 采购统计
    void stockStatistics();                   // 统 计 of 库存统计
    void salesStatistics(bool reconciliation); // 统 计 and 对帐检索 of 销售统计

protected:

private:
    QWidget *buildPurchaseTab();
    QWidget *buildStockTab();
    QWidget *buildSalesTab();
    DataGrid *makeGrid(const char *name, QWidget *parent, ClientDataSet *data);
    // A number-prefix box in a holder of its own (the box's parent) with its "..." button.
    QLineEdit *numberBox(const char *name, QWidget *parent, const std::function<void()> &statistic);
    void firstShown() override;
    void linkCategories(QComboBox *category, QComboBox *subcategory);
    void preparePreview(DataGrid *grid);
    void print(const QString &templateName, ClientDataSet *data, const QString &source, const QList<QPair<QString, QVariant>> &variables);
    // Static, so it reads only the combo boxes handed to it, given as a brace list of any length.
    static QString conditionText(std::initializer_list<const QComboBox *> boxes);

    ClientDataSet *m_userQry;
    ClientDataSet *m_userQry2;
    ClientDataSet *m_userQry22;
    statisticsparts::Categories m_categories;
    statisticsparts::PayWays m_payWays;
    // The page and widget pointers below are null from construction until they are assigned, so
    // any code using them must run after the pages are built.
    QTabWidget *m_pages = nullptr;
    QList<DataGrid *> m_grids;
    // 采购统计
    QDateEdit *m_purchaseStart = nullptr;
    QDateEdit *m_purchaseEnd = nullptr;
    QLineEdit *m_purchaseDrugNo = nullptr;
    QComboBox *m_purchaseCategory = nullptr;
    QComboBox *m_purchaseCategory2 = nullptr;
    QComboBox *m_purchaseKind = nullptr;
    QButtonGroup *m_purchaseLines = nullptr;
    QPushButton *m_purchasePrint = nullptr;
    // 库存统计
    QComboBox *m_stockCategory = nullptr;
    QComboBox *m_stockCategory2 = nullptr;
    QComboBox *m_stockKind = nullptr;
    QComboBox *m_stockCabinet = nullptr;
    QLineEdit *m_stockDrugNo = nullptr;
    QPushButton *m_stockPrint = nullptr;
    // 销售统计
    QDateEdit *m_salesStart = nullptr;
    QDateEdit *m_salesEnd = nullptr;
    QLineEdit *m_salesDrugNo = nullptr;
    QComboBox *m_salesPayWay = nullptr;
    QComboBox *m_salesInsurance = nullptr;
    QPushButton *m_salesPrint = nullptr;
};

} // namespace qwn
