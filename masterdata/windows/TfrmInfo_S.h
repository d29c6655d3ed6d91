#pragma once

#include "data/Sql.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace qwn {

class SocketConnection;

// The drug list's conditions: a new dialog per use; 确定(&Ok) accepts it with the clause the
// conditions make (filter()), 取消(&Cancel) rejects it.
class TfrmInfo_S : public QDialog
{
    Q_OBJECT
public:
    // Both dates start at the server's date. Throws DataError when it cannot be read.
    explicit TfrmInfo_S(SocketConnection &connection, QWidget *parent = nullptr);

    // The opener fills 药品类型 and 区    域; a list is replaced only by names that exist.
    void setKinds(const QStringList &names);
    void setZones(const QStringList &names);

    void confirm(); // 确定(&Ok)
    // The clause of the conditions confirmed (empty before, or without any condition).
    const Sql &filter() const { return m_filter; }

private:
    QComboBox *m_kind;
    QComboBox *m_zone;
    QComboBox *m_insured;
    QComboBox *m_usage;
    QComboBox *m_passNo;
    QComboBox *m_special;
    QLineEdit *m_name;
    QCheckBox *m_byDate;
    QDateEdit *m_from;
    QDateEdit *m_to;
    Sql m_filter;
};

} // namespace qwn
