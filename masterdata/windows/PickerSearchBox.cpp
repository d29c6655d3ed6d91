/*
 * Wires a picker's search box through one event filter that watches the box, the grid and the
 * picker. F3 cycles and stores the search type, Up and Down move the grid's row, and key releases
 * in the box decide, by type and policy, when to call the search and clearResult hooks.
 */
#include "masterdata/PickerSearchBox.h"

#include "common/widgets/FormKit.h"
#include "masterdata/PickerSearchType.h"
#include "platform/grid/DataGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace qwn {

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The picker is the QObject parent, so the box is deleted with it. m_guard starts true so the
// release of the key that opened the picker cannot search.
PickerSearchBox::PickerSearchBox(QWidget *picker, DataGrid *grid, Policy policy)
    : QObject(picker), m_picker(picker), m_grid(grid), m_policy(policy)
{
    m_hint = new QLabel(QStringLiteral("(F3切换)"), picker);
    m_typeLabel = named<QLabel>("SearchType", picker, pickerSearchCaption(SearchPinyin));
    m_edit = named<QLineEdit>("EdtPY_Code", picker);
    entryFields({m_edit}, EnterKey::Stays);
    m_edit->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_picker->installEventFilter(this);
}

QString PickerSearchBox::text() const
{
    return m_edit->text();
}

void PickerSearchBox::loadType()
{
    setType(storedPickerSearchType());
}

void PickerSearchBox::setType(int type)
{
    m_type = type;
    m_typeLabel->setText(pickerSearchCaption(type));
}

void PickerSearchBox::cycleType()
{
    setType(nextPickerSearchType(m_type));
    storePickerSearchType(m_type);
    focusWithTextSelected();
}

void PickerSearchBox::focusWithTextSelected()
{
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
}

void PickerSearchBox::moveResult(int step)
{
    ClientDataSet *result = m_grid->dataSet();
    if (!result || !result->active() || result->isEmpty())
        return;
    // The move happens only inside the result. For example, at row 0 a step of -1 gives -1, and
    // the current row stays where it is.
    const int row = m_grid->currentRow() + step;
    if (row >= 0 && row < result->recordCount())
        m_grid->setCurrentRow(row);
}

// With the pinyin type, each release empties and searches. Under PinyinAtOnce, the other types
// search only on Enter and leave the result alone. Otherwise the result is emptied on each
// release, and every type except the bar code searches at once.
void PickerSearchBox::keyReleased(int key)
{
    if (m_guard || key == Qt::Key_Escape || key == Qt::Key_F3 || key == Qt::Key_Left || key == Qt::Key_Right
        || key == Qt::Key_Up || key == Qt::Key_Down || m_edit->text().trimmed().isEmpty())
        return;
    if (m_type == SearchPinyin) {
        if (clearResult)
            clearResult();
        search(m_type);
        return;
    }
    if (m_policy == Policy::PinyinAtOnce) {
        if (isEnter(key))
            search(m_type);
        return;
    }
    if (clearResult)
        clearResult();
    if (m_type != SearchBarCode || isEnter(key))
        search(m_type);
}

bool PickerSearchBox::eventFilter(QObject *watched, QEvent *event)
{
    // F3 is consumed on any of the three watched objects, so the grid and picker never see it.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F3) {
            cycleType();
            return true;
        }
        if (watched == m_edit) {
            m_guard = false;
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                moveResult(key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyRelease && watched == m_edit && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        keyReleased(static_cast<QKeyEvent *>(event)->key());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qwn
