#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QWidget;

namespace qwn {

class SocketConnection;

// "The operation follow(only adjust to try out)": behind a password, how the quantity of one batch
// came about. It writes nothing.
class Tfusetryit : public QDialog
{
    Q_OBJECT

public:
    struct Batch
    {
        QString drugName;
        int stockId = 0;
        QString passelNo;
        QString validTime;
        int drugId = 0;
    };

    Tfusetryit(SocketConnection &connection, const Batch &batch, QWidget *owner);

    void confirmPassword(); // ok

private:
    SocketConnection &m_connection;
    Batch m_batch;
    QWidget *m_passwordPanel;
    QWidget *m_figuresPanel;
    QLineEdit *m_password;
    // The six figures' boxes in the order PurchaseReconciliation gives them.
    QList<QLineEdit *> m_figures;
};

} // namespace qwn
