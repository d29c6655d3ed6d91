#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace qwn {

class SocketConnection;

// The drug list's conditions: a new dialog per use; 确定(&Ok) leaves the clause in
// gDrugListFilter (DrugDictionary.h), 取消(&Cancel) leaves it as the opener set it.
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
};

} // namespace qwn
