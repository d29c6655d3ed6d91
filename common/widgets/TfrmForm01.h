#pragma once

#include "data/Sql.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;

// The row chosen in the pick list: the trimmed texts of its grid columns 1 to 6, empty where a
// column has no field.
struct PickListRow
{
    QStringList texts;

    QString code() const { return texts.value(0); } // the supplier's number, the member's card number
    QString name() const { return texts.value(1); }
    QString key() const { return texts.value(5); } // the sixth column's hidden key
};

// The modal pick list with which windows choose a supplier or a member/customer. The caller sets
// it up (a base SELECT, the grid's columns, the three search fields, optionally a first search)
// and shows it (pick()), which returns the chosen row.
class TfrmForm01 : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kGridColumns = 11;

    explicit TfrmForm01(SocketConnection *connection, QWidget *owner = nullptr);

    // The two set-ups in use: caption, search types and fields, base SELECT, columns (the
    // sixth, the key, hidden), the first four columns frozen and the first search type chosen.
    void setupSupplier();
    // withKey false leaves the sixth column, the member's key, out.
    void setupMember(bool withKey = true);

    // The search types and the fields they search (items 0 to 2).
    void setSearchTypes(const QStringList &items, const QStringList &fields);
    // The search type chosen (0 to 2).
    void setSearchChoice(int index);
    // The grid's columns from the first: field, title, width. Columns from the sixth on are
    // hidden; the rest of the eleven stay without a field.
    struct Column
    {
        QString fieldName;
        QString title;
        int width = 64;
    };
    void setColumns(const QList<Column> &columns);

    void setBaseSql(const Sql &sql) { m_baseSql = sql; }
    const Sql &currentSql() const { return m_currentSql; }

    // The search type shown (0 to 2), as a caller's first search chose it.
    void setSearchType(int item);
    // The text in the search box, as a caller copies it from its own box.
    void setSearchText(const QString &text);
    // Searches by the chosen type for the trimmed search text anywhere in the field, as typed.
    void search();
    // Runs the base SELECT unchanged (全部).
    void showAll();
    // Runs a statement of the caller's, as a first search.
    void runSql(const Sql &sql);
    // The first search for a typed member (after setupMember): pinyin codes holding the text, else
    // card numbers and then names starting with it; the search type shown is the one that found rows (the last
    // tried when none did).
    void searchMemberFirst(const QString &typed);
    // Takes the current row's texts as the choice and closes; nothing without a row.
    void confirm();

    // Shows the list modally; the row chosen, nothing when the list was left without one.
    std::optional<PickListRow> pick();
    // The row chosen in the current or last showing (each showing starts without one).
    std::optional<PickListRow> picked() const { return m_picked; }

    ClientDataSet *userQuery() const { return m_userQuery; }
    DataGrid *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void open(const Sql &sql);

    ClientDataSet *m_userQuery;
    DataGrid *m_grid;
    QToolButton *m_speedButton1;
    QToolButton *m_speedButton2;
    QComboBox *m_comboBox1;
    QLineEdit *m_edit1;
    QPushButton *m_button1;
    QPushButton *m_button2;
    QStringList m_searchFields; // the fields searched by the search-type box's items 0, 1 and 2
    Sql m_baseSql;
    Sql m_currentSql;
    std::optional<PickListRow> m_picked;
};

} // namespace qwn
