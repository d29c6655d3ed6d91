#pragma once

// What the statistics windows fill their boxes with once they show: operators, pay ways,
// categories with their second levels, kinds; and the server's day their periods start at.

#include "statistics/FilterBoxes.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace qwn {

class SocketConnection;

namespace statisticsparts {

// 全部 followed by every operator's id.
QStringList operatorIds(SocketConnection &connection);

// The pay ways as the boxes list them after 全部.
struct PayWays
{
    QStringList names;
    QStringList codes;
    static PayWays read(SocketConnection &connection);
    QStringList boxItems() const { return QStringList{kAll} + names; }
    // The code of a box's entry; 全部 (or nothing chosen) gives none.
    QString codeAt(int boxIndex) const;
};

// The first-level categories and their codes; a second-level box follows its first-level box.
struct Categories
{
    QList<QPair<QString, QString>> codes; // Name, CodeID, trimmed
    // Reads the categories; where there are any, each first-level box lists them after 全部 and
    // its second-level box holds 全部 alone.
    void refill(SocketConnection &connection, const QList<QPair<QComboBox *, QComboBox *>> &boxes);
    QString codeOf(const QString &name) const;
    // 全部 empties the second box to 全部 alone; a category puts its second-level names there.
    // Where the category has none, KeepBox leaves the box as it was.
    enum class NoneListed { KeepBox, EmptyBox };
    void follow(QWidget *owner, SocketConnection &connection, QComboBox *first, QComboBox *second, NoneListed none) const;
};

// Where there are drug kinds, each box lists them after 全部.
void fillKinds(SocketConnection &connection, const QList<QComboBox *> &boxes);

// The server's day; the computer's when the server cannot be asked (the failure is shown).
QDate serverToday(QWidget *owner, SocketConnection &connection);
} // namespace statisticsparts

} // namespace qwn
