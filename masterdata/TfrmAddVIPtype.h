#pragma once

#include "masterdata/VipTypeList.h"
#include "masterdata/VipTypeSaving.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qwn {

class SocketConnection;

// The card-type editor: the list opens one per add or change, modally; a save refreshes the
// list and closes the editor, a refusal or a failed statement leaves it open in its mode.
class TfrmAddVIPtype : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { None, Add, Change };

    TfrmAddVIPtype(SocketConnection &connection, VipTypeList &list, QWidget *parent = nullptr);

    void startAdd();
    // Fills the boxes from the list's current row; a type with the member price shows the rate 100.
    void startChange();
    Mode mode() const { return m_mode; }

    VipTypeRecord record() const;
    void clearBoxes();
    void save();

protected:
    void reject() override;

private:
    void fill(const VipTypeRecord &record);
    void finish();

    SocketConnection &m_connection;
    VipTypeList &m_list;
    Mode m_mode = Mode::None;
    StoredVipType m_stored;
    QLineEdit *m_name;
    QSpinBox *m_rate;
    QCheckBox *m_memberPrice;
    QLineEdit *m_remark;
    QLabel *m_state;
    QPushButton *m_save;
};

} // namespace qwn
