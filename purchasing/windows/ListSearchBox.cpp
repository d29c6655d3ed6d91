/*
 * Finds a named label and line edit on the parent and filters the edit's key releases, calling the
 * search callback when a release qualifies. The type is a plain int that cycleType steps, and the
 * label always shows that type's caption.
 */
#include "purchasing/ListSearchBox.h"

#include "common/widgets/FormKit.h"
#include "masterdata/PickerSearchType.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace qwn {

ListSearchBox::ListSearchBox(QWidget *parent, const char *editName, const char *labelName) : QObject(parent)
{
    m_label = named<QLabel>(labelName, parent, pickerSearchCaption(SearchPinyin));
    m_edit = named<QLineEdit>(editName, parent);
    m_edit->setMaximumWidth(240);
    entryFields({m_edit}, EnterKey::Stays);
    m_edit->installEventFilter(this);
}

QString ListSearchBox::typeCaption() const
{
    return pickerSearchCaption(m_type);
}

void ListSearchBox::cycleType()
{
    m_type = nextPickerSearchType(m_type);
    m_label->setText(pickerSearchCaption(m_type));
    m_edit->setFocus();
    m_edit->selectAll();
}

bool ListSearchBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
        const bool ignored = code == Qt::Key_Escape || code == Qt::Key_F3 || code == Qt::Key_Left || code == Qt::Key_Right
            || code == Qt::Key_Up || code == Qt::Key_Down;
        // An auto-repeated release is skipped, so a held key searches once, on its final release;
        // search must be set, since calling an empty std::function throws.
        if (!key->isAutoRepeat() && !ignored && !m_edit->text().trimmed().isEmpty()
            && (enter || (pinyinAtOnce && m_type == SearchPinyin)) && search)
            search();
    }
    // The event is passed on, never consumed, so the edit still handles every key itself.
    return QObject::eventFilter(watched, event);
}

} // namespace qwn
