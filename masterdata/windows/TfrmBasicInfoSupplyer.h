#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/SupplierList.h"

class QLineEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The supplier list: found by pinyin code or shown whole, added and changed through the supplier
// editor, deleted while no stock batch names the supplier, previewed, saved and exported.
class TfrmBasicInfoSupplyer : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoSupplyer(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmBasicInfoSupplyer() override;

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_data; }
    SupplierList &suppliers() { return m_list; }

    void search();
    void showAll();
    void addSupplier();
    void changeSupplier();
    void deleteSupplier();
    void exportList();

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopRow();
    void buildGrid();
    void applyRights();
    void listOpened();
    void enableRowButtons(bool on);
    QString likePrefix() const;

    WindowContext m_context;
    ClientDataSet *m_data;
    SupplierList m_list;
    QLineEdit *m_search = nullptr;
    QPushButton *m_showAll = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_close = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace qwn
