#include "platform/grid/GridCellDelegate.h"

#include "platform/grid/GridModel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace qwn {

namespace {

QString editorText(QWidget *editor)
{
    if (auto *box = qobject_cast<QComboBox *>(editor))
        return box->currentText();
    return static_cast<QLineEdit *>(editor)->text();
}

} // namespace

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QStringList pickList = index.data(GridModel::PickListRole).toStringList();
    if (!pickList.isEmpty()) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cellEditor"));
        box->setFrame(false);
        box->addItems(pickList);
        return box;
    }
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("cellEditor"));
    editor->setFrame(false);
    return editor;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The stored value, not the display format: editing "8.00" shows what is kept.
    const QVariant value = index.data(Qt::EditRole);
    const QString text = value.isNull() ? QString() : value.toString();
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // A stored text outside the list stays as it is until another is chosen.
        if (box->findText(text.trimmed()) < 0)
            box->insertItem(0, text.trimmed());
        box->setCurrentText(text.trimmed());
        return;
    }
    static_cast<QLineEdit *>(editor)->setText(text);
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = editorText(editor);
    const QString stored = index.data(Qt::EditRole).isNull() ? QString() : index.data(Qt::EditRole).toString();
    if (text == stored || (qobject_cast<QComboBox *>(editor) && text == stored.trimmed())) {
        m_taken = true; // nothing typed: nothing to write
        return;
    }
    m_taken = model->setData(index, text, Qt::EditRole);
}

bool GridCellDelegate::commit(QWidget *editor)
{
    m_taken = true;
    Q_EMIT commitData(editor);
    return m_taken;
}

bool GridCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(watched);
    const bool line = qobject_cast<QLineEdit *>(watched) != nullptr;
    const bool pick = qobject_cast<QComboBox *>(watched) != nullptr;
    if ((line || pick) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // In a pick list the arrows choose an entry; Enter takes it.
        const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
        if (key == Qt::Key_Return || key == Qt::Key_Enter || (arrow && line)) {
            if (!commit(editor)) {
                if (line)
                    static_cast<QLineEdit *>(editor)->selectAll();
                return true;
            }
            Q_EMIT closeEditor(editor, NoHint);
            Q_EMIT keyAfterCommit(key);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace qwn
