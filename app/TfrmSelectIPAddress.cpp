/*
 * Lets the user change the application server's address, which is read from and written back to
 * the ServerIPAdress item of the System section. Saving does not touch the running connection:
 * after a successful write the dialog tells the user to restart and then accepts.
 */
#include "app/TfrmSelectIPAddress.h"
#include "common/widgets/FormKit.h"

#include "common/IniFile.h"
#include "platform/services/MessageService.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

TfrmSelectIPAddress::TfrmSelectIPAddress(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectIPAddress"));
    setWindowTitle(QStringLiteral("选择服务器地址"));
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("EdtIPAddress"));
    // The box starts with the stored address, so pressing 确定 without editing writes the same
    // address back, trimmed.
    m_address->setText(readIniItem(QStringLiteral("System"), QStringLiteral("ServerIPAdress")));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *close = namedButton(QStringLiteral("退出"), "btnClose", this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("服务器IP地址"), this));
    layout->addWidget(m_address);
    auto *buttons = buttonRow({ok, close});
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmSelectIPAddress::okClicked);
    // 退出 rejects without writing anything.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// If the write fails, the method returns before the restart notice and the dialog stays open.
void TfrmSelectIPAddress::okClicked()
{
    // The running connection stays where it is; the address counts from the next start.
    if (!writeIniItem(QStringLiteral("System"), QStringLiteral("ServerIPAdress"), m_address->text().trimmed()))
        return;
    MessageService::box(QStringLiteral("需要退出系统，重新启动后才能生效！"), QString(), MessageButtons::Ok, MessageIcon::None, this);
    accept();
}

} // namespace qwn
