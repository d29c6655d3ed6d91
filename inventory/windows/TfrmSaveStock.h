#pragma once

#include <QDialog>

#include <optional>

class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;

// "历史盘点表查询": the saved stock-take snapshots, newest first, finished ones in red. 确 定 or a
// double click picks the current one for the sheet; 当前库存 goes back to the current stock;
// 删 除 (with the right) deletes a snapshot with its lines.
class TfrmSaveStock : public QDialog
{
    Q_OBJECT

public:
    struct Snapshot
    {
        int autoId = 0;
        QString saveDate;
    };

    TfrmSaveStock(SocketConnection *connection, bool mayDelete, QWidget *owner = nullptr);

    // The snapshot picked; nothing for the current stock or a closed dialog.
    std::optional<Snapshot> picked() const { return m_picked; }

    void pickCurrent();  // 确 定
    void deleteCurrent(); // 删 除
    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_list; }

private:
    void reopen();

    SocketConnection *m_connection;
    ClientDataSet *m_list;
    DataGrid *m_grid;
    QPushButton *m_delete;
    std::optional<Snapshot> m_picked;
};

} // namespace qwn
