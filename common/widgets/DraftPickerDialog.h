#pragma once

#include <QDialog>
#include <QList>
#include "data/Sql.h"

#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;
struct GridColumn;
struct WorkstationSettings;

// The dialog with which a bill window takes back one of its saved bills (a draft, a contract):
// the list of bills above, the lines of the bill under the cursor below. Enter, "确 定", a double
// click and the label "在上表中按回车键,可将选定单据取出!" take the bill under the cursor; Esc and
// "取 消" take nothing. The window reads number() and chosen() once the dialog has closed.
class DraftPickerDialog : public QDialog
{
    Q_OBJECT

public:
    // The number of the bill last under the cursor (also when nothing was taken).
    QString number() const { return m_number; }
    // Whether the user took the bill of number().
    bool chosen() const { return m_chosen; }

    ClientDataSet *bills() const { return m_bills; }
    ClientDataSet *lines() const { return m_lines; }
    DataGrid *billGrid() const { return m_billGrid; }
    DataGrid *lineGrid() const { return m_lineGrid; }

protected:
    DraftPickerDialog(SocketConnection *connection, const WorkstationSettings *settings, QWidget *owner);

    // Lays the dialog out: the caller's header controls (a search box) above the bill list.
    void buildLayout(const QList<GridColumn> &billColumns, const QList<GridColumn> &lineColumns, QBoxLayout *header = nullptr);

    virtual Sql billSql() const = 0;
    virtual Sql linesSql(const QString &number) const = 0;
    // The bill list's field that holds a bill's number.
    virtual QString numberField() const { return QStringLiteral("InStock_ID"); }
    // A list whose lines may fail to show (a view over another set's tables) passes over it.
    virtual bool linesMayFail() const { return false; }
    // The Delete key and the delete label; a dialog that deletes nothing leaves it.
    virtual void deleteCurrent() {}
    bool deletes() const;
    void setDeletes(bool on);

    // Opens the bill list (chosen set to 0) and shows the lines of the bill under the cursor.
    void openBills();
    void showLines();
    void take();

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    ClientDataSet *m_bills;
    ClientDataSet *m_lines;
    DataGrid *m_billGrid;
    DataGrid *m_lineGrid;
    QLabel *m_enterLabel;
    QLabel *m_deleteLabel;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;

private:
    QString m_number;
    bool m_chosen = false;
};

} // namespace qwn
