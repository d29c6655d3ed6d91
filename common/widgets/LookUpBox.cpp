/*
 * Builds a combo box whose popup is a headerless table of dataset rows, with the key column shown
 * in the edit. Typing runs its own prefix search, and both that search and list highlighting go
 * through reach, which stores the key and emits moved. Focus drops the list down, and hiding it
 * emits closedUp.
 */
#include "common/widgets/LookUpBox.h"

#include "data/ClientDataSet.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace qwn {

LookUpBox::LookUpBox(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setEditable(true);
    // NoInsert keeps typed text from being added as a new row.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    auto *list = new QTableView(this);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setShowGrid(false);
    setModel(m_model);
    setView(list);
    connect(lineEdit(), &QLineEdit::textEdited, this, &LookUpBox::typed);
    connect(this, &QComboBox::highlighted, this, &LookUpBox::reach);
    connect(this, &QComboBox::activated, this, &LookUpBox::reach);
}

void LookUpBox::setListSource(ClientDataSet *dataSet, const QStringList &listFields, const QString &keyField)
{
    m_model->clear();
    m_model->setColumnCount(listFields.size());
    QList<int> fields;
    for (const QString &name : listFields)
        fields << (dataSet && dataSet->active() ? dataSet->fieldIndex(name) : -1);
    // A keyField not among listFields makes column 0 the key column.
    m_keyColumn = std::max(0, int(listFields.indexOf(keyField)));
    for (int row = 0; dataSet && dataSet->active() && row < dataSet->recordCount(); ++row) {
        QList<QStandardItem *> items;
        for (int field : std::as_const(fields))
            items << new QStandardItem(field >= 0 ? dataSet->text(row, field).trimmed() : QString());
        m_model->appendRow(items);
    }
    setModelColumn(m_keyColumn);
    auto *list = static_cast<QTableView *>(view());
    list->resizeColumnsToContents();
    // The popup is at least as wide as all the columns plus 24 pixels.
    list->setMinimumWidth(list->horizontalHeader()->length() + 24);
    setCurrentIndex(-1);
    m_key.clear();
}

void LookUpBox::showOver(QWidget *control)
{
    // The control's geometry is in its parent's coordinates, so the box covers it only when both
    // share a parent.
    setGeometry(control->geometry());
    show();
    raise();
    setFocus();
}

void LookUpBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    // Dropped down once the focus has settled, so that the list opens under the box.
    QTimer::singleShot(0, this, [this] {
        // Skipped if the focus has moved on or the list is already open.
        if (hasFocus() && isVisible() && !view()->isVisible())
            showPopup();
    });
}

void LookUpBox::showPopup()
{
    QComboBox::showPopup();
    if (currentIndex() >= 0)
        view()->setCurrentIndex(m_model->index(currentIndex(), m_keyColumn));
}

void LookUpBox::hidePopup()
{
    QComboBox::hidePopup();
    // The flag stops a second closedUp when a slot hides the popup again while the first is being
    // handled.
    if (!m_closing) {
        m_closing = true;
        Q_EMIT closedUp();
        m_closing = false;
    }
}

void LookUpBox::reach(int row)
{
    m_key = row >= 0 && row < m_model->rowCount() ? m_model->item(row, m_keyColumn)->text() : QString();
    // An emptied edit means no key, even while a row is highlighted.
    if (lineEdit()->text().isEmpty())
        m_key.clear();
    Q_EMIT moved(m_key);
}

// The first row whose code or name begins with the typed text, without regard to case.
void LookUpBox::typed(const QString &text)
{
    if (text.isEmpty()) {
        m_key.clear();
        Q_EMIT moved(m_key);
        return;
    }
    // Columns are searched in order, so a column-0 match anywhere wins: with rows ("xa","Abe") and
    // ("ab","Zed"), typing "ab" reaches the second row. When nothing matches, nothing is emitted.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->item(row, column)->text().startsWith(text, Qt::CaseInsensitive)) {
                if (view()->isVisible())
                    view()->setCurrentIndex(m_model->index(row, m_keyColumn));
                reach(row);
                return;
            }
        }
    }
}

} // namespace qwn
