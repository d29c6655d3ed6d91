#include "common/widgets/FormKit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QValidator>

#include <algorithm>

namespace qwn {

namespace {

// Keeps a box's text within its column: what is typed or pasted beyond it is left off, as a
// box with a maximum length does.
class ColumnWidthValidator : public QValidator
{
public:
    ColumnWidthValidator(TextWidth width, QObject *parent) : QValidator(parent), m_width(width) {}
    State validate(QString &input, int &position) const override
    {
        if (!m_width.fits(input)) {
            input = m_width.cut(input);
            position = std::min(position, int(input.size()));
        }
        return Acceptable;
    }

private:
    TextWidth m_width;
};

// The next control that Tab would reach from box, skipping box's own parts and whatever cannot
// take the focus now; nullptr when there is none.
QWidget *nextInTabOrder(QWidget *box)
{
    for (QWidget *w = box->nextInFocusChain(); w && w != box; w = w->nextInFocusChain()) {
        if (box->isAncestorOf(w) || w->focusProxy() || w->window() != box->window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            return w;
    }
    return nullptr;
}

bool isEnter(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

class EntryField : public QObject
{
public:
    EntryField(QWidget *box, EnterKey enter, QWidget *next)
        : QObject(box), m_box(box), m_enter(enter), m_next(next), m_normal(box->palette().color(QPalette::Base))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            paint(entryFieldColor());
            break;
        case QEvent::FocusOut: {
            // A list dropping down or another window in front does not leave the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                paint(m_normal);
            break;
        }
        case QEvent::KeyPress:
            return m_enter == EnterKey::MovesOn && isEnter(static_cast<QKeyEvent *>(event)) && moveOn();
        default:
            break;
        }
        return false;
    }

private:
    void paint(const QColor &colour)
    {
        QPalette palette = m_box->palette();
        palette.setColor(QPalette::Base, colour);
        m_box->setPalette(palette);
    }

    bool moveOn()
    {
        if (auto *combo = qobject_cast<QComboBox *>(m_box); combo && combo->view()->isVisible())
            return false; // Enter picks from the open list
        QWidget *next = m_next ? m_next.data() : nextInTabOrder(m_box);
        if (!next)
            return false;
        next->setFocus(Qt::TabFocusReason);
        return true;
    }

    QWidget *m_box;
    EnterKey m_enter;
    QPointer<QWidget> m_next;
    QColor m_normal;
};

} // namespace

QColor entryFieldColor()
{
    return QColor(0, 255, 255);
}

void entryFields(const QList<QWidget *> &boxes, EnterKey enter, QWidget *afterLast)
{
    for (qsizetype i = 0; i < boxes.size(); ++i)
        new EntryField(boxes.at(i), enter, i + 1 == boxes.size() ? afterLast : nullptr);
}

void limitToColumnWidths(const QHash<QString, QWidget *> &boxesByColumn, const QHash<QString, TextWidth> &widths)
{
    for (auto box = boxesByColumn.cbegin(); box != boxesByColumn.cend(); ++box) {
        const TextWidth width = widths.value(box.key().toLower());
        if (width.width <= 0)
            continue;
        QLineEdit *line = qobject_cast<QLineEdit *>(box.value());
        if (auto *combo = qobject_cast<QComboBox *>(box.value()))
            line = combo->lineEdit();
        if (line) {
            line->setValidator(new ColumnWidthValidator(width, line));
        } else if (auto *area = qobject_cast<QPlainTextEdit *>(box.value())) {
            // A text area takes no validator: what goes beyond the column is taken off again.
            QObject::connect(area, &QPlainTextEdit::textChanged, area, [area, width] {
                const QString text = area->toPlainText();
                if (width.fits(text))
                    return;
                const QSignalBlocker blocker(area);
                area->setPlainText(width.cut(text));
                area->moveCursor(QTextCursor::End);
            });
        }
    }
}

} // namespace qwn
