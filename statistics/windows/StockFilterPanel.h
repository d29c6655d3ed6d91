#pragma once

#include "common/widgets/WindowContext.h"
#include "statistics/FilterLists.h"
#include "statistics/StockValuationQuery.h"
#include "statistics/SupplierChoices.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;

namespace qwn {

class ClientDataSet;
class LookUpBox;

// The filter boxes of the stock lists (stock valuation, stock register, maintenance records):
// the drug, category, warehouse and class boxes, filled when the window shows, with the category
// cascade, the category picker of the number box and the supplier look-up over the name box.
// Each window chooses the optional boxes it has. Typing a pinyin code or a number, Enter in the
// bar code and a picked category ask the window to search.
class StockFilterPanel : public QWidget
{
    Q_OBJECT

public:
    enum Option {
        StockDates = 0x01,   // CheckInDay (购进日/有效日) with its two dates
        RecordDates = 0x02,  // 养护日期 ... 到, always applied
        Commission = 0x04,   // seleDeDuctOrReturn
        Advanced = 0x08,     // edtSQL
        SupplierName = 0x10, // cboSele/cboStr with the supplier look-up
        Conclusion = 0x20,   // edtLast2, for the window to place
    };
    Q_DECLARE_FLAGS(Options, Option)

    StockFilterPanel(const WindowContext &context, Options options, QWidget *parent = nullptr);

    // Reads the lists; a failure reaches the user in the error box.
    void fillLists();
    void setDates(const QDate &from, const QDate &to);

    // The filters as the boxes show them; the window adds the hidden-invoice code where it applies.
    StockFilter filter() const;
    QString maintenanceWayText() const; // the chosen text of cmbYHFS; "全部" for none
    QDate from() const;
    QDate to() const;

    // The maintenance way and conclusion boxes, for a window that shows them apart.
    QComboBox *maintenanceWayBox() const { return m_way; }
    QComboBox *conclusionBox() const { return m_conclusion; }
    // The first-level categories as (name, CodeID), read when the lists were filled.
    const QList<QPair<QString, QString>> &categoryCodes() const { return m_categories.codes; }
    // Refills a sub-category box for the category chosen in a first-level box.
    void cascade(QComboBox *first, QComboBox *second, bool ignoreErrors);

Q_SIGNALS:
    void searchRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place(const QString &label, QWidget *control, int span = 1);
    void nameKindChanged();
    void pickCategory();
    void fillSupplierNames();

    WindowContext m_context;
    Options m_options;
    QGridLayout *m_grid;
    int m_row = 0;
    int m_column = 0;
    statisticsparts::Categories m_categories;
    SupplierChoices m_suppliers;
    ClientDataSet *m_supplierList;

    QLineEdit *m_pinyin;
    QLineEdit *m_barCode;
    QCheckBox *m_dateTick = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_commission = nullptr;
    QLineEdit *m_drugNo;
    QLineEdit *m_drugName;
    QComboBox *m_type;
    QComboBox *m_type1;
    QComboBox *m_kind;
    QComboBox *m_imported;
    QComboBox *m_cabinet;
    QComboBox *m_zone;
    QLineEdit *m_advanced = nullptr;
    QComboBox *m_insurance;
    QComboBox *m_way;
    QComboBox *m_prescription;
    QComboBox *m_nameKind = nullptr;
    QComboBox *m_name = nullptr;
    LookUpBox *m_lookUp = nullptr;
    QComboBox *m_conclusion = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(StockFilterPanel::Options)

// Whether a stock row's ValidTime (an empty one never) lies before the limit: the expiry colour
// of the stock lists, whose limit is the warning days after the time kept at opening.
bool expiresBefore(ClientDataSet *data, int row, const QDateTime &limit);

} // namespace qwn
