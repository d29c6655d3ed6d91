#pragma once

#include "statistics/StatisticsForm.h"
#include "statistics/StatisticsWindow.h"

#include <functional>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QComboBox;
class QLineEdit;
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
    QWidget *numberBox(const char *name, QWidget *parent, const std::function<void()> &statistic);
    void firstShown() override;
    void linkCategories(QWidget *filters, const char *categoryBox, const char *subcategoryBox);
    void preparePreview(DataGrid *grid);
    void print(const QString &templateName, ClientDataSet *data, const QString &source, const QList<QPair<QString, QVariant>> &variables);
    QString conditionText(std::initializer_list<const char *> boxes) const;

    ClientDataSet *m_userQry;
    ClientDataSet *m_userQry2;
    ClientDataSet *m_userQry22;
    statform::Categories m_categories;
    statform::PayWays m_payWays;
    QTabWidget *m_pages = nullptr;
    QList<DataGrid *> m_grids;
};

} // namespace qwn
