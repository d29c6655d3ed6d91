#pragma once

#include <QString>

class QGridLayout;
class QLayout;
class QWidget;

namespace qwn {

// Label and control pairs, placed from left to right in rows of a fixed number of pairs.
class LabelledRows
{
public:
    LabelledRows(QWidget *parent, int pairsPerRow);
    QGridLayout *layout() const { return m_layout; }
    void add(const QString &label, QWidget *control, int span = 1);
    void add(const QString &label, QLayout *controls, int span);
    void add(QLayout *controls, int span);
    void newRow();

private:
    void makeRoom(int span);

    QWidget *m_parent;
    QGridLayout *m_layout;
    int m_pairs;
    int m_row = 0;
    int m_next = 0;
};

} // namespace qwn
