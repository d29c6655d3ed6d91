#pragma once

#include <QDate>
#include <QWidget>

class QComboBox;

namespace qwn {

// The month of a quality register: a year box with the nine years around the server's year and a
// month box 1 to 12, each followed by its word (年, 月). The month stands for its first day; its
// range runs up to, not including, the first day of the next month.
class MonthChooser : public QWidget
{
    Q_OBJECT
public:
    // The boxes take the given object names, so the windows' names for them stay findable.
    MonthChooser(const char *yearName, const char *monthName, QWidget *parent = nullptr);
    // The same with the words after the boxes given, as a sheet reads them ("年第", "月份").
    MonthChooser(const char *yearName, const char *monthName, const QString &yearWord, const QString &monthWord,
                 QWidget *parent = nullptr);

    // Fills both boxes around the server's date and selects its year and month, without
    // signalling a change.
    void setServerDate(const QDate &today);

    QDate firstDay() const;     // the first day of the chosen month

    QComboBox *yearBox() const { return m_year; }
    QComboBox *monthBox() const { return m_month; }

Q_SIGNALS:
    // The user (or a test) chose another year or month.
    void monthChanged();

private:
    QComboBox *m_year;
    QComboBox *m_month;
    bool m_filling = false;
};

} // namespace qwn
