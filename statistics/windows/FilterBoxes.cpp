/*
 * Helpers the statistics windows use to build and read their filter rows. Boxes are created by
 * object name under a parent. The layout helpers place labels, controls and grids. The customer
 * choice wires its box, look-up and 全部 button together by signals, so the window only places them.
 * The colour helpers change palette roles only, and readDrugBoxes collects the texts of whichever
 * drug boxes a row has.
 */
#include "statistics/FilterBoxes.h"

#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/WindowContext.h"
#include "statistics/SalesStatisticsRules.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn::statisticsparts {

QComboBox *filterBox(const char *name, QWidget *parent, int minimumContents, const QStringList &items)
{
    auto *box = named<QComboBox>(name, parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(minimumContents);
    box->addItems(items);
    return box;
}

void fillBox(QComboBox *box, const QStringList &items)
{
    // Signals are blocked while the list is cleared and refilled, so handlers of the box see
    // neither the emptying nor the new first entry.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
}

QString text(const QLineEdit *box)
{
    // A missing box reads as empty, so rows that lack a box can share readDrugBoxes.
    return box ? box->text() : QString();
}

QString text(const QComboBox *box)
{
    return box ? box->currentText() : QString();
}

void pair(QGridLayout *grid, int row, int column, const QString &label, QWidget *control)
{
    // Each logical column takes two grid cells, so column 1 puts the label in cell 2 and the
    // control in cell 3. The label is parented to the control's parent widget.
    grid->addWidget(new QLabel(label, control->parentWidget()), row, column * 2, Qt::AlignRight);
    grid->addWidget(control, row, column * 2 + 1);
}

void filtersOverGrid(QWidget *page, QWidget *filters, QWidget *grid)
{
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(filters);
    // The stretch factor 1 gives the grid all height the filter row does not need.
    layout->addWidget(grid, 1);
}

QWidget *beside(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets) {
        // Each widget is moved under the new holder; tool buttons get stretch 0 and keep their
        // width, other widgets share the remaining room.
        widget->setParent(holder);
        row->addWidget(widget, qobject_cast<QToolButton *>(widget) ? 0 : 1);
    }
    return holder;
}

CustomerChoice customerChoice(QWidget *parent, const char *box, const char *lookUp, const char *all, int minimumContents)
{
    CustomerChoice choice{filterBox(box, parent, minimumContents, {}), named<LookUpBox>(lookUp, parent), named<QToolButton>(all, parent)};
    choice.box->setEditable(true);
    // The look-up stays hidden until the window shows it over the box, and it hides again when it
    // closes up.
    choice.lookUp->hide();
    choice.all->setText(kAll);
    QComboBox *name = choice.box;
    QObject::connect(choice.all, &QToolButton::clicked, name, [name] { name->setCurrentText(QString()); });
    // Moving through the look-up writes the trimmed customer name into the box as the user goes.
    QObject::connect(choice.lookUp, &LookUpBox::moved, name, [name](const QString &customer) { name->setCurrentText(customer.trimmed()); });
    QObject::connect(choice.lookUp, &LookUpBox::closedUp, choice.lookUp, &QWidget::hide);
    return choice;
}

bool reachedByUser(const QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    // Focus gained any other way, such as programmatically or by a window activating, does not
    // count, so the look-up only opens on deliberate entry.
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

void setBoxColour(QWidget *box, bool open)
{
    QPalette palette = box->palette();
    // A closed box takes its own Window colour as its Base, so it blends with the surrounding
    // window.
    palette.setColor(QPalette::Base, open ? QColor(Qt::white) : box->palette().color(QPalette::Window));
    box->setPalette(palette);
}

void colourWriteOffBox(QComboBox *box, int item)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, SalesStatisticsRules::writeOffBoxIsBlack(item) ? Qt::black : Qt::red);
    // ButtonText follows Text so a non-editable box shows the same colour whichever role the style
    // paints with.
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Text));
    box->setPalette(palette);
}

QMenu *numberPrefixMenu(QToolButton *star, const std::function<void(const QString &)> &choose)
{
    star->setText(QStringLiteral("★"));
    auto *menu = named<QMenu>("PopupMenu1", star);
    // The 0 entry passes an empty prefix. The digits' actions are named N11 to N91, in line with
    // N01.
    QObject::connect(namedAction(menu, QStringLiteral("0(全部)"), "N01"), &QAction::triggered, star, [choose] { choose(QString()); });
    for (int digit = 1; digit <= 9; ++digit) {
        QAction *item = menu->addAction(QString::number(digit));
        item->setObjectName(QStringLiteral("N") + QString::number(digit) + QStringLiteral("1"));
        QObject::connect(item, &QAction::triggered, star, [choose, digit] { choose(QString::number(digit)); });
    }
    return menu;
}

void readDrugBoxes(DrugFilter &filter, const WindowContext &context, const DrugBoxes &boxes)
{
    // Without workstation settings the like prefix stays empty.
    filter.likePrefix = context.settings ? context.settings->gLikePrefix : QString();
    filter.pinyin = text(boxes.pinyin);
    filter.drugNo = text(boxes.drugNo);
    filter.drugName = text(boxes.drugName);
    filter.category = text(boxes.category);
    filter.category2 = text(boxes.category2);
    filter.kind = text(boxes.kind);
    filter.oper = text(boxes.oper);
}

} // namespace qwn::statisticsparts
