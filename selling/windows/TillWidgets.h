#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include <utility>

class QFont;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The pieces all the till's tabs are made of.

// Prices and line amounts in the lists: to the cent like the totals beside them, with the third and
// fourth decimals a price or amount may carry, so that a line reads as it was charged.
inline const QString kTillPriceFormat = QStringLiteral("0.00##");

// An entry box of the till: named, turning aqua while it has the focus.
QLineEdit *tillEntryBox(const char *name, QWidget *parent, const QString &text = QString(), bool readOnly = false);
// A large total: its figure drawn in large type, or in the largest smaller type in which it shows
// whole where the label is narrower than the figure.
QLabel *totalLabel(const char *name, QWidget *parent, const QString &colour);
// The type a large total draws its present figure in.
QFont totalFont(const QLabel *label);
// The notice that a look-up found nothing, hidden until then.
QLabel *emptyListLabel(const char *name, QWidget *parent);
// A list of rows without multiple selection, sorted by its titles only where asked.
DataGrid *listGrid(const char *name, QWidget *parent, ClientDataSet *rows, bool titleSort = false);
// A masked box shows "*" for every character.
void maskWithStars(QLineEdit *box);
// A setting of the workstation's settings file, trimmed, and a setting stored there.
QString tillSetting(const char *section, const char *key);
void storeTillSetting(const char *section, const char *key, const QString &value);
// A setting's whole number; nullopt when it is none.
std::optional<int> wholeNumber(const QString &text);
// Whether the till's lists show the stock quantity (RetailInstockTotalVisible); a quantity refused
// names the rest only then.
bool stockQuantityShown();

// The near-expiry warning of the till's lists: from the moment the till opened, the warning days
// of the settings.
struct TillExpiry
{
    QDateTime openedAt;
    std::optional<int> warnDays;
    // A row near its expiry in red (no colour otherwise).
    QColor warnColour(const ClientDataSet *rows, int row) const;
};
// The boxes of a tab's group, four to a row, each after its caption.
void addCaptionedBoxes(QGridLayout *grid, QWidget *group, const QList<std::pair<QString, QWidget *>> &boxes);

} // namespace qwn
