#pragma once

#include "masterdata/MemberSaving.h"
#include "masterdata/RecordEditor.h"

#include <QHash>

class QComboBox;
class QLineEdit;

namespace qwn {

class MemberList;
class SocketConnection;

// The member editor: the member list opens one per add or change, modally. A save refreshes the
// list and closes the editor; a refusal or a failed statement leaves it open in its mode.
class TfrmCustomerInf : public RecordEditor
{
    Q_OBJECT
public:
    struct Box; // one box: its column, name, caption and kind

    TfrmCustomerInf(SocketConnection &connection, MemberList &list, QWidget *parent = nullptr);
    ~TfrmCustomerInf() override;

    // The card types offered, then add mode over reset boxes. Throws DataError.
    void startAdd();
    // The card types offered, then change mode over the list's current row. Throws DataError.
    void startChange();

    MemberRecord record() const;
    // The box of a Customer column.
    QWidget *box(const char *column) const { return m_boxes.value(QLatin1String(column)); }

    void reset();
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeBox(const Box &def);
    void fillCardTypes();
    void fill(const MemberRecord &record);
    void setText(const char *column, const QString &text);
    void boxLeft(QWidget *watched);
    void computePoints();
    void cardTypeChosen();
    void refuse(const MemberRefusal &refusal);

    SocketConnection &m_connection;
    MemberList &m_list;
    StoredMember m_stored;
    QHash<QString, QWidget *> m_boxes;
    QList<QWidget *> m_order; // the boxes in the window's order
    QComboBox *m_cardType = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_countPoint = nullptr;
    QLineEdit *m_consume = nullptr;
    QLineEdit *m_lowPoint = nullptr;
};

} // namespace qwn
