/*
 * Renders a window's controls and menu actions as indented text lines. windowSnapshot walks the
 * focus chain from the window back round to it, keeps the controls isListed allows, indents each
 * by depthOf, and appends its class, object name, contentOf and statesOf. appendActionTree writes
 * one line per action with actionStates and recurses into sub-menus one indent level deeper.
 */
#include "tests/support/widgets/WindowSnapshot.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace qwn::test {

namespace {

// Controls whose inner widgets are theirs alone.
bool isCompound(const QWidget *w)
{
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QTabBar *>(w);
}

bool isListed(const QWidget *w, const QWidget *window)
{
    // Left out: controls of another window, controls not inside this one, and any control whose
    // object name starts with qt_.
    if (w->window() != window || !window->isAncestorOf(w) || w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    // Any compound ancestor below the window hides the control, so a spin box's own line edit or a
    // scroll area's inner widgets get no line of their own.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (isCompound(p))
            return false;
    }
    return true;
}

int depthOf(const QWidget *w, const QWidget *window)
{
    int depth = 0;
    // Only ancestors below the window and not named qt_ count, so Qt's helper containers add no
    // indent: a button in a group box placed directly in the window has depth 1 and gets 4 spaces.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (!p->objectName().startsWith(QLatin1String("qt_")))
            ++depth;
    }
    return depth;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items.join(QLatin1Char('|'));
}

QString tabsOf(const QTabWidget *pages)
{
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i) + (pages->isTabVisible(i) ? QString() : QStringLiteral(" (hidden)"));
    return tabs.join(QLatin1Char('|'));
}

// What a control shows, in the form that tells most about it.
QString contentOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return quoted(label->text());
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return quoted(button->text()) + (button->isCheckable() && button->isChecked() ? QStringLiteral(" (checked)") : QString());
    if (auto *edit = qobject_cast<const QLineEdit *>(w)) {
        // A password box always shows ***, so a typed password never lands in a golden file.
        QString s = quoted(edit->echoMode() == QLineEdit::Password ? QStringLiteral("***") : edit->text());
        // 32767 is QLineEdit's default maximum length, so max= appears only where a limit was set.
        if (edit->maxLength() != 32767)
            s += QStringLiteral(" max=%1").arg(edit->maxLength());
        if (edit->isReadOnly())
            s += QStringLiteral(" (read-only)");
        return s;
    }
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return quoted(combo->currentText()) + QStringLiteral(" of ") + quoted(itemsOf(combo));
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        return quoted(group->title());
    if (auto *pages = qobject_cast<const QTabWidget *>(w))
        return QStringLiteral("tabs ") + quoted(tabsOf(pages));
    if (auto *stack = qobject_cast<const QStackedWidget *>(w))
        return QStringLiteral("current=") + (stack->currentWidget() ? stack->currentWidget()->objectName() : QString());
    return QString();
}

QString statesOf(const QWidget *w)
{
    QString s;
    // Hidden is checked before disabled, so a control that is both shows only (hidden).
    if (w->isHidden())
        s += QStringLiteral(" (hidden)");
    else if (!w->isEnabled())
        s += QStringLiteral(" (disabled)");
    return s;
}

} // namespace

QString windowSnapshot(const QWidget *window)
{
    QStringList lines;
    lines << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(window->metaObject()->className()), window->objectName(),
                                            quoted(window->windowTitle()));
    // The focus chain is circular, so the walk ends on coming back to the window; a null next
    // widget ends it too.
    for (const QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!isListed(w, window))
            continue;
        // Two spaces per level, one level added for the window itself, so a control directly in
        // the window is indented 2.
        QString line = QString(2 * (1 + depthOf(w, window)), QLatin1Char(' ')) + QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            line += QLatin1Char(' ') + w->objectName();
        const QString content = contentOf(w);
        if (!content.isEmpty())
            line += QLatin1Char(' ') + content;
        lines << line + statesOf(w);
    }
    // Every line, the last included, ends with a line break.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString actionStates(const QAction *a)
{
    QString s;
    // A hidden action also reports itself disabled; only what is shown can be told disabled.
    if (!a->isVisible())
        s += QStringLiteral(" (hidden)");
    else if (!a->isEnabled())
        s += QStringLiteral(" (disabled)");
    // A checkable action always reports checked or unchecked, where a button's line only ever adds
    // (checked).
    if (a->isCheckable())
        s += a->isChecked() ? QStringLiteral(" (checked)") : QStringLiteral(" (unchecked)");
    return s;
}

void appendActionTree(const QAction *action, int depth, QStringList &lines)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    // A separator prints as a dash with its states only, having no text or shortcut worth showing.
    if (action->isSeparator()) {
        lines << indent + QStringLiteral("-") + actionStates(action);
        return;
    }
    QString line = indent + action->text();
    if (!action->shortcut().isEmpty())
        line += QStringLiteral(" [") + action->shortcut().toString() + QLatin1Char(']');
    // The handler property is read as text; an action without it gets no arrow.
    const QString handler = action->property("handler").toString();
    if (!handler.isEmpty())
        line += QStringLiteral(" -> ") + handler;
    lines << line + actionStates(action);
    // An item of a top menu at depth 0 gets no indent, and each item of its sub-menu two spaces.
    if (action->menu()) {
        for (const QAction *child : action->menu()->actions())
            appendActionTree(child, depth + 1, lines);
    }
}

} // namespace qwn::test
