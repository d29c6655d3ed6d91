#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

class QComboBox;
class QWidget;

namespace qwn {

class SocketConnection;
struct LookupEntry;

// The drug category boxes of a window, filled level by level from the category tree: a
// first-level box lists the categories' names, and choosing one refills its second-level box with
// "全部" and the sub-categories filed under the chosen category's code. A window keeps one for all
// its pairs of boxes, and it lives as long as the boxes.
class CategoryCascade
{
public:
    // A failure to read the sub-categories is shown over window.
    CategoryCascade(QWidget *window, SocketConnection &connection) : m_window(window), m_connection(connection) {}
    Q_DISABLE_COPY_MOVE(CategoryCascade)

    // Adds the categories' trimmed names to each first-level box, after what it holds, and keeps
    // their codes for the second level.
    void addCategories(const QList<LookupEntry> &categories, const QList<QComboBox *> &firstBoxes);
    // From now on, a choice in first refills second: "全部" alone for "全部"; "全部" and the
    // chosen category's sub-categories otherwise, second left as it was when there are none or
    // they cannot be read.
    void link(QComboBox *first, QComboBox *second);

private:
    void refill(QComboBox *second, const QString &category);

    QWidget *m_window;
    SocketConnection &m_connection;
    QHash<QString, QString> m_codes; // first-level name -> code
};

} // namespace qwn
