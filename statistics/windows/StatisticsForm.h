#pragma once

// What the statistics windows build their filter rows, result grids and lists from: the boxes
// and pickers, the lists read once a window shows (operators, pay ways, categories), the rights
// of a window's module and the quiet opening of a result.

#include "statistics/QuietOpen.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QMdiArea;
class QMenu;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class LookUpBox;
class ResultSet;
class SocketConnection;
struct DrugFilter;
struct TaxRateSalesInput;
struct WindowContext;

namespace statform {

inline const QString kAll = QStringLiteral("全部");
inline const QString kProvider = QStringLiteral("UsersQuery");

// A filter box that keeps to a width of the given number of characters, so long names
// (categories, suppliers) do not widen the filter rows beyond the window.
QComboBox *filterBox(const char *name, QWidget *parent, int minimumContents, const QStringList &items);
// A box's list replaced without a change signal; the first entry chosen.
void fillBox(QComboBox *box, const QStringList &items);

// What an edit or a box shows; a filter row without the box shows nothing.
QString text(const QLineEdit *box);
QString text(const QComboBox *box);

// Label and control side by side in a grid layout's cell pair.
void pair(QGridLayout *grid, int row, int column, const QString &label, QWidget *control);
// A tab's filter row over its result grid, which takes the room left.
void filtersOverGrid(QWidget *page, QWidget *filters, QWidget *grid);
// Controls side by side in a holder of their own; tool buttons keep their width.
QWidget *beside(QWidget *parent, std::initializer_list<QWidget *> widgets);

// A customer-name box the look-up list lies over when the user reaches it, with the 全部 button
// that clears the name; the window places the three.
struct CustomerChoice
{
    QComboBox *box = nullptr;
    LookUpBox *lookUp = nullptr;
    QToolButton *all = nullptr;
};
CustomerChoice customerChoice(QWidget *parent, const char *box, const char *lookUp, const char *all, int minimumContents);
// A click into a box, or the box entered by Tab or Backtab: where a look-up comes over it.
bool reachedByUser(const QEvent *event);

// The insurance tab's totals: every sale of the days, what the insurance cards paid and the cash
// taken, before a note that the total includes the sales outside the insurance.
struct InsuranceTotals
{
    QLineEdit *total = nullptr;
    QLineEdit *card = nullptr;
    QLineEdit *cash = nullptr;
    static InsuranceTotals build(QGroupBox *panel);
    // The cash is the total as shown less what the cards paid.
    void show(double salesTotal, double cardTotal) const;
};

// The grey of a box the user cannot change, the white of one open to choosing.
void setBoxColour(QWidget *box, bool open);
// The write-off box shows black while lines without write-offs are chosen, red otherwise.
void colourWriteOffBox(QComboBox *box, int item);

// The ★ button's menu of drug-number prefixes: "0(全部)" chooses no prefix, 1 to 9 their digit.
QMenu *numberPrefixMenu(QToolButton *star, const std::function<void(const QString &)> &choose);

// The result grids' save formats, in the order the save dialog offers them.
enum class ExportOrder { TextFirst, WorkbookFirst };
// A result grid: saves the selected rows in the formats given, under the name proposed, and
// takes the footer and alternate-row colours of the settings.
DataGrid *resultGrid(const char *name, QWidget *parent, ClientDataSet *data, ExportOrder order, const QString &exportName);
void colourGrid(DataGrid *grid);

// A filter row's drug boxes; a row without one of them leaves it null.
struct DrugBoxes
{
    QLineEdit *pinyin = nullptr;
    QLineEdit *drugNo = nullptr;
    QLineEdit *drugName = nullptr;
    QComboBox *category = nullptr;
    QComboBox *category2 = nullptr;
    QComboBox *kind = nullptr;
    QComboBox *oper = nullptr;
};
// The drug boxes as the user left them, with the workstation's like prefix.
void readDrugBoxes(DrugFilter &filter, const WindowContext &context, const DrugBoxes &boxes);

// The texts of one column, trimmed; empty texts where the rows have no such column.
QStringList trimmedNames(const ResultSet &rows, const char *column);
// 全部 followed by every operator's id.
QStringList operatorIds(SocketConnection &connection);

// The pay ways as the boxes list them after 全部.
struct PayWays
{
    QStringList names;
    QStringList codes;
    static PayWays read(SocketConnection &connection);
    QStringList boxItems() const { return QStringList{kAll} + names; }
    // The code of a box's entry; 全部 (or nothing chosen) gives none.
    QString codeAt(int boxIndex) const;
};

// The first-level categories and their codes; a second-level box follows its first-level box.
struct Categories
{
    QList<QPair<QString, QString>> codes; // Name, CodeID, trimmed
    // Reads the categories; where there are any, each first-level box lists them after 全部 and
    // its second-level box holds 全部 alone.
    void refill(SocketConnection &connection, const QList<QPair<QComboBox *, QComboBox *>> &boxes);
    QString codeOf(const QString &name) const;
    // 全部 empties the second box to 全部 alone; a category puts its second-level names there.
    // Where the category has none, KeepBox leaves the box as it was.
    enum class NoneListed { KeepBox, EmptyBox };
    void follow(QWidget *owner, SocketConnection &connection, QComboBox *first, QComboBox *second, NoneListed none) const;
};

// Where there are drug kinds, each box lists them after 全部.
void fillKinds(SocketConnection &connection, const QList<QComboBox *> &boxes);

// The server's day; the computer's when the server cannot be asked (the failure is shown).
QDate serverToday(QWidget *owner, SocketConnection &connection);
// The rights of the user in a window's module, kept as the module's rights of the session.
QString moduleRights(QWidget *owner, const WindowContext &context, const QString &module);
// Every column whose title the rights name is hidden.
void hideRightsColumns(DataGrid *grid, const QString &rights);

// The sales per tax rate, or their reconciliation with the insurance interface, under the wait
// window. The views they read may be missing on a database not brought up to date: the user is
// told to upgrade.
void openTaxRateSales(QWidget *owner, ClientDataSet *data, const TaxRateSalesInput &input, bool reconciliation);

// A report template previewed over a result with its variables; a template or preview that fails
// is shown as an error. Where no template of the name exists and ifMissing is Skip, nothing happens.
enum class IfMissing { Skip, Fail };
void previewReport(QWidget *owner, const QString &templateName, ClientDataSet *data, const QString &source,
                   const QList<QPair<QString, QVariant>> &variables, IfMissing ifMissing, QMdiArea *mdiArea = nullptr);

} // namespace statform

} // namespace qwn
