#pragma once

#include "masterdata/RecordEditor.h"
#include "masterdata/VipTypeList.h"
#include "masterdata/VipTypeSaving.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace qwn {

class SocketConnection;

// The card-type editor: the list opens one per add or change, modally; a save refreshes the
// list and closes the editor, a refusal or a failed statement leaves it open in its mode.
class TfrmAddVIPtype : public RecordEditor
{
    Q_OBJECT
public:
    TfrmAddVIPtype(SocketConnection &connection, VipTypeList &list, QWidget *parent = nullptr);

    void startAdd();
    // Fills the boxes from the list's current row; a type with the member price shows the rate 100.
    void startChange();
    VipTypeRecord record() const;
    void clearBoxes();
    void save();

private:
    void fill(const VipTypeRecord &record);

    SocketConnection &m_connection;
    VipTypeList &m_list;
    StoredVipType m_stored;
    QLineEdit *m_name;
    QSpinBox *m_rate;
    QCheckBox *m_memberPrice;
    QLineEdit *m_remark;
};

} // namespace qwn
