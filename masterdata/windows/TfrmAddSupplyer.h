#pragma once

#include "masterdata/SupplierRecord.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/SupplierSaving.h"

#include <QHash>

class QVBoxLayout;

namespace qwn {

class SocketConnection;
class SupplierList;
struct LoginState;

// The supplier editor: the list opens one per add or change, modally; a save refreshes the
// list and closes the editor, a refusal or a failed statement leaves it open in its mode.
class TfrmAddSupplyer : public RecordEditor
{
    Q_OBJECT
public:
    // One box of the editor: its column, caption and kind of control.
    struct BoxDef;

    TfrmAddSupplyer(SocketConnection &connection, const LoginState &login, SupplierList &list, QWidget *parent = nullptr);
    ~TfrmAddSupplyer() override;

    // Add mode over cleared fields; change mode over the list's current row (throws DataError).
    void startAdd();
    void startChange();

    SupplierRecord record() const;
    void fill(const SupplierRecord &record);
    QWidget *field(const char *column) const { return m_fields.value(QLatin1String(column)); }

    void clearFields();
    void save();
    void goBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGroup(const QString &title, const QList<BoxDef> &defs);
    QWidget *makeControl(const BoxDef &def, QWidget *parent);
    void fieldLeft(QObject *watched);
    void refuse(SupplierRefusal refusal);
    void focusField(const char *column, bool select);

    SocketConnection &m_connection;
    const LoginState &m_login;
    SupplierList &m_list;
    StoredSupplier m_stored;
    QHash<QString, QWidget *> m_fields;
    QList<QWidget *> m_boxes; // in the order of the window
};

} // namespace qwn
