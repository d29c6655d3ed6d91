#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QWidget;

namespace qwn::test {

// A window's controls as text, one line each in tab order: class, object name, text, and
// "(hidden)" or "(disabled)"; indented by how deep the control sits. Parts of compound controls
// (a grid's scroll bars, a line edit's buttons) and Qt's own helpers are left out. Compare it with
// a golden file (compareWithGolden) to see every change of a window's controls in review.
QString windowSnapshot(const QWidget *window);

// An action and its sub-menu as lines: text, [shortcut], "-> handler" (the action's "handler"
// property), then (hidden), (disabled), (checked)/(unchecked).
void appendActionTree(const QAction *action, int depth, QStringList &lines);
QString actionStates(const QAction *action);

} // namespace qwn::test
