#pragma once

#include "common/widgets/WindowContext.h"

#include <QDialog>
#include <QHash>
#include <QString>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The purchase ledger (商品进货台帐): the posted purchase lines of a stock-in period with drug and
// supplier, filtered by category, sub-category, kind and supplier, printed or exported.
class TfrmShopingInTable : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmShopingInTable(const WindowContext &context, QWidget *owner = nullptr);

    ClientDataSet *ledger() const { return m_ledger; }
    DataGrid *grid() const { return m_grid; }
    QMenu *printMenu() const { return m_printMenu; }

    void query();
    void categoryChanged();
    void pickSupplier();
    void checkSupplier();
    // 打印: the template over the rows when it exists, else the grid's own preview.
    void print();
    // 自定义: the report designer on the template; false when it could not be loaded (and was said).
    bool design();
    void exportRows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFilters(QWidget *panel);
    void fillLists();

    WindowContext m_context;
    ClientDataSet *m_ledger;
    QHash<QString, QString> m_categoryCodes; // first-level name -> code
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_type1 = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_supplier = nullptr;
    DataGrid *m_grid = nullptr;
    QMenu *m_printMenu = nullptr;
};

} // namespace qwn
