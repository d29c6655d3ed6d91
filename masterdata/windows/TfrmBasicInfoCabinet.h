#pragma once

#include "common/widgets/TMDIChild.h"
#include "masterdata/WarehouseList.h"

#include <array>

class QComboBox;
class QLineEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;

// The warehouses with their temperature and humidity ranges, and the repair of the warehouse
// names that stock rows carry.
class TfrmBasicInfoCabinet : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoCabinet(SocketConnection &connection, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_list; }

    void reload();
    void add();
    void change();
    void remove();
    void repair();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *buildBoxes();
    QLayout *buildButtons();
    void takeCurrentRow();
    WarehouseEntry typedEntry() const;
    void emptyNameAndType();
    void checkRangeBox(QLineEdit *box);
    bool showOutcome(WarehouseList::Outcome outcome, const QString &name);

    ClientDataSet *m_list;
    WarehouseList m_warehouses;
    DataGrid *m_grid;
    QLineEdit *m_name = nullptr;
    QComboBox *m_type = nullptr;
    std::array<QLineEdit *, 4> m_ranges{}; // low and high temperature, low and high humidity
    QLineEdit *m_remark = nullptr;
    bool m_checkingRange = false;
};

} // namespace qwn
