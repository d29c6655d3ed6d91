#include "common/widgets/FormKit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace qwn {

namespace {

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

} // namespace qwn
