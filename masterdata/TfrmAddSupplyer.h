#pragma once

#include "masterdata/SupplierRecord.h"
#include "masterdata/SupplierSaving.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qwn {

class SocketConnection;
class SupplierList;
struct LoginState;

// The supplier editor: the list opens one per add or change, modally; a save refreshes the
// list and closes the editor, a refusal or a failed statement leaves it open in its mode.
class TfrmAddSupplyer : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { None, Add, Change };
    // One box of the editor: its column, caption and kind of control.
    struct Spec;

    TfrmAddSupplyer(SocketConnection &connection, const LoginState &login, SupplierList &list, QWidget *parent = nullptr);
    ~TfrmAddSupplyer() override;

    // Add mode over cleared fields; change mode over the list's current row (throws DataError).
    void startAdd();
    void startChange();

    Mode mode() const { return m_mode; }
    SupplierRecord record() const;
    void fill(const SupplierRecord &record);
    QWidget *field(const char *column) const { return m_fields.value(QLatin1String(column)); }

    void clearFields();
    void save();
    void goBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    QWidget *buildGroup(const QString &title, const QList<Spec> &specs);
    QWidget *makeControl(const Spec &spec, QWidget *parent);
    void fieldLeft(QObject *watched);
    void refuse(SupplierRefusal refusal);
    void focusField(const char *column, bool select);
    void reloadList();
    void finish();

    SocketConnection &m_connection;
    const LoginState &m_login;
    SupplierList &m_list;
    Mode m_mode = Mode::None;
    StoredSupplier m_stored;
    QHash<QString, QWidget *> m_fields;
    QList<QWidget *> m_boxes; // in the order of the window
    QLabel *m_state;
    QPushButton *m_save;
    QPushButton *m_clear;
    QPushButton *m_back;
};

} // namespace qwn
