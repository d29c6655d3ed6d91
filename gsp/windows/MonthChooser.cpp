/*
 * Shows a year box and a month box in one row and reports the user's changes through monthChanged.
 * setServerDate fills both boxes while m_filling is set, and firstDay turns the selection back
 * into a date.
 */
#include "gsp/MonthChooser.h"

#include "common/widgets/FormKit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace qwn {

MonthChooser::MonthChooser(const char *yearName, const char *monthName, QWidget *parent)
    : MonthChooser(yearName, monthName, QStringLiteral("年"), QStringLiteral("月"), parent)
{
}

MonthChooser::MonthChooser(const char *yearName, const char *monthName, const QString &yearWord, const QString &monthWord,
                           QWidget *parent)
    : QWidget(parent),
      m_year(named<QComboBox>(yearName, this)),
      m_month(named<QComboBox>(monthName, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_year);
    layout->addWidget(new QLabel(yearWord, this));
    layout->addWidget(m_month);
    layout->addWidget(new QLabel(monthWord, this));
    m_year->setMinimumContentsLength(4);
    m_month->setMinimumContentsLength(2);
    for (QComboBox *box : {m_year, m_month}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            // Clearing and refilling the boxes in setServerDate raises currentIndexChanged, and
            // the flag keeps those changes from reaching listeners.
            if (!m_filling)
                Q_EMIT monthChanged();
        });
    }
}

void MonthChooser::setServerDate(const QDate &today)
{
    m_filling = true;
    m_year->clear();
    for (int year = today.year() - 4; year <= today.year() + 4; ++year)
        m_year->addItem(QString::number(year));
    // The list starts four years before today's year, so index 4 is that year: year Y gives Y-4
    // through Y+4, nine entries.
    m_year->setCurrentIndex(4);
    m_month->clear();
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(QString::number(month));
    m_month->setCurrentIndex(today.month() - 1);
    m_filling = false;
}

QDate MonthChooser::firstDay() const
{
    // The month is the index plus one, since the entries run 1 to 12 in order.
    return QDate(m_year->currentText().toInt(), m_month->currentIndex() + 1, 1);
}

} // namespace qwn
