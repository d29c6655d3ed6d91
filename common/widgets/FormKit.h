#pragma once

// The small pieces every window is built from, so that a window's constructor reads as the list of
// its controls: named controls and actions, case-forcing edits, button rows, named pages, and one
// way to run an action whose data error the user is told about.

#include "platform/services/MessageService.h"
#include "common/ColumnWidths.h"
#include "common/DataErrorText.h"
#include "data/DataError.h"

#include <QAction>
#include <QColor>
#include <QDateEdit>
#include <QFont>
#include <QHash>
#include <QList>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <initializer_list>
#include <utility>

namespace qwn {

// A control that tests and other windows find by its name: new T(args..., parent), named.
template <typename T, typename... Args>
T *named(const char *name, QWidget *parent, Args &&...args)
{
    auto *control = new T(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A dialog button found by its name; Enter does not press it unless the dialog makes it the default.
// A widget's font made larger and bold for a heading; the application font may be sized in pixels,
// where the point size reads -1.
inline void makeHeading(QWidget *widget, int larger)
{
    QFont font = widget->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + larger);
    else
        font.setPixelSize(font.pixelSize() + larger * 4 / 3);
    font.setBold(true);
    widget->setFont(font);
}

inline QPushButton *namedButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = named<QPushButton>(name, parent, text);
    button->setAutoDefault(false);
    return button;
}

// A menu item found by its name.
inline QAction *namedAction(QMenu *menu, const QString &text, const char *name)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// An edit that turns what is typed into capitals or small letters, keeping the cursor in place.
enum class LetterCase { Upper, Lower };
inline void forceCase(QLineEdit *edit, LetterCase letterCase)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, letterCase](const QString &text) {
        const int cursor = edit->cursorPosition();
        edit->setText(letterCase == LetterCase::Upper ? text.toUpper() : text.toLower());
        edit->setCursorPosition(cursor);
    });
}

// A row of buttons (or other controls): side by side, pushed to the right, kept to the left, or centred.
enum class RowAlign { Spread, Right, Left, Centre };
inline QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons, RowAlign align = RowAlign::Right)
{
    auto *row = new QHBoxLayout;
    if (align == RowAlign::Right || align == RowAlign::Centre)
        row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    if (align == RowAlign::Left || align == RowAlign::Centre)
        row->addStretch();
    return row;
}

// A date picker found by its name, with its calendar drop-down, showing the day as 2024-01-31.
inline QDateEdit *namedDateEdit(const char *name, QWidget *parent)
{
    auto *picker = named<QDateEdit>(name, parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

// A time picker found by its name, showing the time to the second.
inline QTimeEdit *namedTimeEdit(const char *name, QWidget *parent)
{
    auto *picker = named<QTimeEdit>(name, parent);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

// A named page of a page control; each window fills its pages in a function of its own per page.
inline QWidget *addPage(QStackedWidget *pages, const char *name)
{
    auto *page = named<QWidget>(name, pages);
    pages->addWidget(page);
    return page;
}
inline QWidget *addPage(QTabWidget *pages, const char *name, const QString &caption)
{
    auto *page = named<QWidget>(name, pages);
    pages->addTab(page, caption);
    return page;
}

// Entry fields: each box turns aqua while it has the focus and back to the window colour when it
// is left. With EnterKey::MovesOn, Enter in a box moves the focus to the next control in tab order,
// and Enter in the last box to afterLast when one is given; with EnterKey::Stays the box keeps its
// own Enter (a search box that searches on Enter).
enum class EnterKey { Stays, MovesOn };
void entryFields(const QList<QWidget *> &boxes, EnterKey enter = EnterKey::MovesOn, QWidget *afterLast = nullptr);
// The colour of an entry field while it has the focus.
QColor entryFieldColor();

// Each editor box stops at the width of its column (by the column's name, as the map of widths
// has it): a line edit, an editable list or a text area takes no more than the column holds, so
// that a text is never cut or refused after it was typed.
void limitToColumnWidths(const QHash<QString, QWidget *> &boxesByColumn, const QHash<QString, TextWidth> &widths);

// Runs action; a data error it raises is shown as an error box and false returned: the first
// line is the window's own (firstLine) or the system's, the engine's words under it
// (dataErrorText). The one way windows report what the database refused.
template <typename Action>
bool reportDataError(QWidget *owner, Action &&action, const QString &firstLine = QString())
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const DataError &e) {
        MessageService::error(dataErrorText(e, firstLine), QStringLiteral("错误"), owner);
        return false;
    }
}

} // namespace qwn
