#pragma once

#include "platform/grid/GridColumn.h"
#include "statistics/SalesQueryContext.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTime;
class QTimeEdit;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class LabelledRows;
class LookUpBox;
class SocketConnection;

// A tab of the sales query: its filters over its result grid, with what the tabs build their
// boxes from and the customer and drug-number pickers they share.
class RetailStatTab : public QWidget
{
    Q_OBJECT

public:
    virtual ClientDataSet *result() const = 0;
    virtual DataGrid *grid() const = 0;

    // The boxes filled once the window shows, from the operators given and the shared lists;
    // a data error is thrown and ends the filling.
    virtual void fillLists(SocketConnection &connection, const QStringList &operators);
    // The choices set once the lists are read or their reading failed.
    virtual void resetChoices() {}
    // The print, export and delete buttons and the grids' actions by the module's rights.
    virtual void applyRights(const QString &rights);
    // The sale tabs share the window's one result place: the tab chosen shows its result, the
    // others let go of theirs.
    virtual void detach();
    void attach();
    // The customer name boxes of the other tabs' shape are emptied as the tab changes.
    void clearCustomerBoxes();
    // The customers the look-ups of the cashier's customer boxes list.
    void setCustomerList(ClientDataSet *customers);
    // The times of day of the tab's period, where it has them.
    void setTimes(const QTime &start, const QTime &end, bool enabled);
    void enableTimes(bool enabled);
    // "yyyy-MM-dd至yyyy-MM-dd" of the tab's period.
    QString period() const;

protected:
    RetailStatTab(SalesQueryContext &shared, const char *name, QWidget *parent);

    bool cashierOnly() const { return m_shared.cashierOnly; }
    const WindowContext &context() const { return m_shared.context; }
    SocketConnection &connection() const { return *m_shared.context.connection; }
    QWidget *owner() const { return m_shared.owner; }
    int divisor() const;

    // An edit with the "..." button beside it.
    struct BoxWithButton
    {
        QLineEdit *box = nullptr;
        QToolButton *button = nullptr;
    };

    DataGrid *makeGrid(const char *name);
    // The first-level category box, its second-level box and the kind box, each on a row of its
    // own with its label, held as the filter row's drug boxes; the first level refills the second.
    void addCategoryBoxes(LabelledRows &rows, statisticsparts::DrugBoxes &boxes, const char *first, const char *second, const char *kind);
    BoxWithButton drugNumberBox(const char *name, const std::function<void()> &search);
    BoxWithButton customerBox(const char *name);
    // A customer-name box under its look-up with the 全部 button, both in a holder of their own:
    // the box's parent.
    QComboBox *customerComboBox(const char *name, const char *lookUpName, const char *allName);
    void fillOperators(QComboBox *box, const QStringList &operators);
    void pickCustomerInto(QLineEdit *box);
    void pickDrugNumber(QLineEdit *box, const std::function<void()> &search);
    void printTemplate(const QString &name, const QString &source, const QList<QPair<QString, QVariant>> &variables);
    void exportGrid(bool needsResult);
    // The split-pack prints over the tab's period and category; the cashier's window prints even
    // before a query.
    void printSplitPack(const QString &templateName, const QComboBox *category);
    // A title button of the cashier's split-pack grids orders the tab's lines anew on the server,
    // ascending and descending in turn; the database's message is shown when it refuses.
    void orderedRequery(int column, const std::function<void(const QString &field, bool descending)> &reorder);
    void setRightsButtons(QPushButton *print, QPushButton *exportButton);
    // The period's date pickers, each with its time of day beside it, on the next two places of the
    // rows; the workstation keeps the times under the given keys.
    void addPeriodWithTimes(LabelledRows &rows, const char *startDate, const char *startTime, const char *endDate, const char *endTime,
                            const QString &startKey, const QString &endKey);
    // The period's first and last moment: each day at its time of day.
    QDateTime periodStart() const;
    QDateTime periodEnd() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    static GridColumn column(const char *field, const char *title, int width, const char *format = "");
    static GridColumn summed(const char *field, const char *title, int width, const char *format = "0.00");
    // "合计" in the first column and the row count in the second.
    static void countFooter(QList<GridColumn> &columns);
    // Long names (categories, suppliers) do not widen the filter rows beyond the window.
    static QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {});
    static QPushButton *button(const char *name, const QString &text, QWidget *parent);
    static QHBoxLayout *beside(std::initializer_list<QWidget *> widgets);

    SalesQueryContext &m_shared;
    // The tab's period, set by each tab as it builds its filters.
    QDateEdit *m_startDate = nullptr;
    QDateEdit *m_endDate = nullptr;

private:
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    QTimeEdit *m_startTime = nullptr;
    QTimeEdit *m_endTime = nullptr;
    QList<QLineEdit *> m_customerBoxes;
    QList<QPair<QComboBox *, LookUpBox *>> m_customerLookUps;
};

} // namespace qwn
