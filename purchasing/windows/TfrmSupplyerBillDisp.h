#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;
class Report;
class SocketConnection;
struct LoginState;
struct WorkstationSettings;

// "采购单": one bill with its lines, read-only, with print and export. Its openers (the bill
// queries, the contract query, the supplier payables) fill it and show it modally; it is hidden,
// not freed, when closed, and goes with its opener.
class TfrmSupplyerBillDisp : public QDialog
{
    Q_OBJECT

public:
    struct Bill
    {
        QString title;        // lTitle
        bool returnBill = false; // a purchase return: title and lines in red
        QDate date;
        QString number;
        QString supplier;
        QString maker;        // 录单人
        QString handler;      // 经 手 人
        QString remark;
        Sql linesSql;         // the statement that selects the bill's lines
    };

    TfrmSupplyerBillDisp(SocketConnection &connection, const LoginState &login, const WorkstationSettings *settings, QWidget *owner);

    // Fills the boxes and opens the lines; the yellow warning shows when there are none.
    void load(const Bill &bill);
    // The title of a bill shown from the bill queries, by the number's first two letters.
    static Bill fromBillQuery(const QString &number, const QDate &date, const QString &supplier, const QString &maker);

    ClientDataSet *lines() const { return m_lines; }
    DataGrid *grid() const { return m_grid; }

    void print();     // 打 印
    void exportLines(); // 导 出

    std::function<void(Report &)> showReport;
    std::function<void(DataGrid *)> showGridPreview;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void printFallback();

    SocketConnection &m_connection;
    const LoginState &m_login;
    const WorkstationSettings *m_settings;
    ClientDataSet *m_lines;
    DataGrid *m_grid;
    QLabel *m_title;
    QLabel *m_warning;
    QDateEdit *m_date;
    QLineEdit *m_number;
    QLineEdit *m_supplier;
    QLineEdit *m_maker;
    QLineEdit *m_handler;
    QLineEdit *m_remark;
};

} // namespace qwn
