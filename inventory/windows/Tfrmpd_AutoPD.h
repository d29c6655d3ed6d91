#pragma once

#include "common/widgets/WindowContext.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;

// 库存盘点统计(自动盈亏统计): the open stock-take's unposted lines of one warehouse; 自动盘点
// writes their counts into the warehouse's batches, 恢复盘点 puts the batches back.
class Tfrmpd_AutoPD : public QDialog
{
    Q_OBJECT
public:
    Tfrmpd_AutoPD(const WindowContext &context, const QString &warehouse, QWidget *parent = nullptr);

    int recordId() const { return m_recordId; }
    DataGrid *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void findRecord();
    void post();
    void restore();

    WindowContext m_context;
    QString m_warehouse;
    int m_recordId = 0;
    ClientDataSet *m_lines;
    DataGrid *m_grid;
    QPushButton *m_post;
    QPushButton *m_restore;
    QPushButton *m_print;
    QProgressBar *m_progress;
    QLabel *m_curTable;
};

} // namespace qwn
