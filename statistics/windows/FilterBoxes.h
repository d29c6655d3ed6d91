#pragma once

// The filter rows' boxes of the statistics windows: boxes that keep their width, label and box
// pairs, the customer-name box under its look-up, the colours of boxes open or closed to choosing,
// the drug-number prefix menu, and the drug boxes a filter row reads.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QMenu;
class QToolButton;

namespace qwn {

class LookUpBox;
struct DrugFilter;
struct WindowContext;

namespace statisticsparts {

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

// The grey of a box the user cannot change, the white of one open to choosing.
void setBoxColour(QWidget *box, bool open);
// The write-off box shows black while lines without write-offs are chosen, red otherwise.
void colourWriteOffBox(QComboBox *box, int item);

// The ★ button's menu of drug-number prefixes: "0(全部)" chooses no prefix, 1 to 9 their digit.
QMenu *numberPrefixMenu(QToolButton *star, const std::function<void(const QString &)> &choose);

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

} // namespace statisticsparts

} // namespace qwn
