/*
 * Builds the two-list picker and moves names between its lists. The constructor splits the stored
 * text into withheld names for the right list and offers the remaining choices on the left. The
 * arrow buttons and double-clicks move single or all lines across. Only confirm writes m_answer,
 * so pick returns an answer only when 确定 closed the dialog.
 */
#include "app/admin/TfrmLimitOperation.h"

#include "common/widgets/FormKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Exact, case-sensitive match of a whole line's text, scanning every row.
bool hasLine(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return true;
    }
    return false;
}

} // namespace

TfrmLimitOperation::TfrmLimitOperation(const QString &moduleName, const QStringList &choices, const QString &withheld,
                                       QWidget *parent)
    : QDialog(parent), m_left(named<QListWidget>("ListBox1", this)), m_right(named<QListWidget>("ListBox2", this))
{
    setObjectName(QStringLiteral("frmLimitOperation"));
    setWindowTitle(moduleName);
    m_left->addItems(offeredChoices(choices, withheld));
    m_right->addItems(withheldLines(withheld));

    QPushButton *right = namedButton(QStringLiteral(">"), "btnRight", this);
    QPushButton *allRight = namedButton(QStringLiteral(">>"), "btnAllRight", this);
    QPushButton *left = namedButton(QStringLiteral("<"), "btnLeft", this);
    QPushButton *allLeft = namedButton(QStringLiteral("<<"), "btnAllLeft", this);
    QPushButton *ok = namedButton(QStringLiteral("确定"), "btnOk", this);
    connect(right, &QPushButton::clicked, this, &TfrmLimitOperation::moveRight);
    connect(allRight, &QPushButton::clicked, this, &TfrmLimitOperation::moveAllRight);
    connect(left, &QPushButton::clicked, this, &TfrmLimitOperation::moveLeft);
    connect(allLeft, &QPushButton::clicked, this, &TfrmLimitOperation::moveAllLeft);
    connect(ok, &QPushButton::clicked, this, &TfrmLimitOperation::confirm);
    // A double-click makes its item current and selected, which moveSelected requires.
    connect(m_left, &QListWidget::itemDoubleClicked, this, &TfrmLimitOperation::moveRight);
    connect(m_right, &QListWidget::itemDoubleClicked, this, &TfrmLimitOperation::moveLeft);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {right, allRight, left, allLeft})
        buttons->addWidget(button);
    buttons->addSpacing(16);
    buttons->addWidget(ok);
    buttons->addStretch();
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("操作内容"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("受限操作内容"), this), 0, 2);
    layout->addWidget(m_left, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(m_right, 1, 2);
    resize(460, 360);
}

std::optional<QString> TfrmLimitOperation::pick(QWidget *owner, const QString &moduleName, const QStringList &choices,
                                                const QString &withheld)
{
    TfrmLimitOperation dialog(moduleName, choices, withheld, owner);
    dialog.exec();
    return dialog.answer();
}

// Example: " A;B; " trims to "A;B;", splits into "A", "B" and "", and the trailing empty part is
// dropped, giving "A" and "B". "A;B" gives the same two lines.
QStringList TfrmLimitOperation::withheldLines(const QString &withheld)
{
    const QString text = withheld.trimmed();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char(';'));
    if (text.endsWith(QLatin1Char(';')))
        lines.removeLast();
    return lines;
}

QStringList TfrmLimitOperation::offeredChoices(const QStringList &choices, const QString &withheld)
{
    QStringList offered;
    for (const QString &choice : choices) {
        // A substring test against the whole text: with "含税进价;" withheld, the choices 进价 and 售价
        // leave only 售价 offered.
        if (!withheld.contains(choice))
            offered.append(choice);
    }
    return offered;
}

void TfrmLimitOperation::moveSelected(QListWidget *from, QListWidget *to)
{
    QListWidgetItem *item = from->currentItem();
    // Does nothing without a selected current item, or when the target list already has a line
    // with that text.
    if (!item || !item->isSelected() || hasLine(to, item->text()))
        return;
    to->addItem(item->text());
    // takeItem hands the item over to the caller, so it is deleted here.
    delete from->takeItem(from->row(item));
}

void TfrmLimitOperation::moveAll(QListWidget *from, QListWidget *to)
{
    // Lines are appended in the source list's order after those already in the target.
    for (int row = 0; row < from->count(); ++row)
        to->addItem(from->item(row)->text());
    from->clear();
}

void TfrmLimitOperation::moveRight()
{
    moveSelected(m_left, m_right);
}

void TfrmLimitOperation::moveAllRight()
{
    moveAll(m_left, m_right);
}

void TfrmLimitOperation::moveLeft()
{
    moveSelected(m_right, m_left);
}

void TfrmLimitOperation::moveAllLeft()
{
    moveAll(m_right, m_left);
}

void TfrmLimitOperation::confirm()
{
    QString answer;
    for (int row = 0; row < m_right->count(); ++row) {
        // Names are trimmed and empty lines skipped, so "A", "" and " B" give "A;B;". With the
        // right list empty the answer is an empty string, which is still an answer.
        const QString name = m_right->item(row)->text().trimmed();
        if (!name.isEmpty())
            answer += name + QLatin1Char(';');
    }
    m_answer = answer;
    accept();
}

} // namespace qwn
