#include "platform/grid/GridCellDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qwn {

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("cellEditor"));
    editor->setFrame(false);
    return editor;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    // The stored value, not the display format: editing "8.00" shows what is kept.
    const QVariant value = index.data(Qt::EditRole);
    edit->setText(value.isNull() ? QString() : value.toString());
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = static_cast<QLineEdit *>(editor)->text();
    if (text == (index.data(Qt::EditRole).isNull() ? QString() : index.data(Qt::EditRole).toString())) {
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
    auto *editor = qobject_cast<QLineEdit *>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
            if (!commit(editor)) {
                editor->selectAll();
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
