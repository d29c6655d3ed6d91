#include "platform/grid/GridCellDelegate.h"

#include "data/FieldValue.h"
#include "money/Money.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace qwn {

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int digits = index.data(GridModel::CurrencyDigitsRole).toInt();
    if (digits <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and selection as any cell, without its text.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QVariant value = index.data(Qt::EditRole);
    const QList<QRect> cells = GridHeader::digitCells(option.rect, digits);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    for (int i = 1; i < cells.size(); ++i) {
        // The line between 元 and 角 in red, as on ledger paper.
        if (i == cells.size() - 2)
            painter->setPen(QColor(Qt::red).lighter(150));
        painter->drawLine(cells.at(i).topLeft(), cells.at(i).bottomLeft());
        painter->setPen(option.palette.color(QPalette::Midlight));
    }
    bool ok = false;
    const double amount = value.toDouble(&ok);
    if (ok && !value.isNull()) {
        const qint64 fen = qint64(std::llround(std::fabs(money::cents(amount)) * 100.0));
        QString text = QString::number(fen);
        if (text.size() < 3)
            text = text.rightJustified(3, QLatin1Char('0')); // 0.05 shows 0, 0, 5
        if (amount < 0 && fen != 0)
            text.prepend(QLatin1Char('-'));
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (!selected && foreground.canConvert<QBrush>())
            painter->setPen(foreground.value<QBrush>().color());
        // Digits that do not fit are not drawn: the column is too narrow for the amount.
        for (int i = 0; i < text.size() && i < cells.size(); ++i)
            painter->drawText(cells.at(cells.size() - 1 - i), Qt::AlignCenter, text.at(text.size() - 1 - i));
    }
    painter->restore();
}

namespace {

// The stored value as the editor shows it, a number as a plain decimal that the cell reads back.
QString storedText(const QModelIndex &index)
{
    return FieldValue::boxText(index.data(Qt::EditRole), FieldKind::Text);
}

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
    const QString text = storedText(index);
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
    const QString stored = storedText(index);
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
