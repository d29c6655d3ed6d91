/*
 * Places label and control pairs in a grid, two columns per pair: the label right-aligned in the
 * even column and the control in the odd column after it, whose stretch takes the spare width. A
 * running pair count wraps to a new row when a span would not fit, so items go in reading order
 * and newRow breaks a row early.
 */
#include "statistics/LabelledRows.h"

#include <QGridLayout>
#include <QLabel>

namespace qwn {

LabelledRows::LabelledRows(QWidget *parent, int pairsPerRow) : m_parent(parent), m_layout(new QGridLayout), m_pairs(pairsPerRow)
{
    for (int pair = 0; pair < pairsPerRow; ++pair)
        m_layout->setColumnStretch(pair * 2 + 1, 1);
}

void LabelledRows::makeRoom(int span)
{
    if (m_next + span > m_pairs)
        newRow();
}

void LabelledRows::add(const QString &label, QWidget *control, int span)
{
    makeRoom(span);
    if (!label.isEmpty())
        m_layout->addWidget(new QLabel(label, m_parent), m_row, m_next * 2, Qt::AlignRight);
    // A control spanning two pairs from pair 1 starts at column 3 and covers three columns (3 to
    // 5), reaching over the next pair's label column.
    m_layout->addWidget(control, m_row, m_next * 2 + 1, 1, span * 2 - 1);
    m_next += span;
}

void LabelledRows::add(const QString &label, QLayout *controls, int span)
{
    makeRoom(span);
    if (!label.isEmpty())
        m_layout->addWidget(new QLabel(label, m_parent), m_row, m_next * 2, Qt::AlignRight);
    m_layout->addLayout(controls, m_row, m_next * 2 + 1, 1, span * 2 - 1);
    m_next += span;
}

void LabelledRows::add(QLayout *controls, int span)
{
    makeRoom(span);
    m_layout->addLayout(controls, m_row, m_next * 2, 1, span * 2);
    m_next += span;
}

void LabelledRows::newRow()
{
    ++m_row;
    m_next = 0;
}

} // namespace qwn
