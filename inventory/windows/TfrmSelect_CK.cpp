/*
 * Lets the user pick a warehouse for a stock-take and then either saves a snapshot of it or opens
 * a count window, depending on the stock-take mode in the window context. The warehouse list is
 * reloaded from the server each time the dialog is shown. confirm reads mode() and calls
 * takeSnapshot or openWindow. Each opened window runs modally, so this dialog is still there when
 * it returns and can be used for the next warehouse.
 */
#include "inventory/TfrmSelect_CK.h"

#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "common/widgets/WindowModes.h"
#include "inventory/StockTake.h"
#include "inventory/Tfrmpd_AutoPD.h"
#include "inventory/Tfrmpd_inputtable.h"
#include "inventory/Tfrmpd_inputtable2.h"
#include "platform/services/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qwn {

TfrmSelect_CK::TfrmSelect_CK(const WindowContext &context, QWidget *parent)
    : QDialog(parent ? parent : context.owner), m_context(context)
{
    setObjectName(QStringLiteral("frmSelect_CK"));
    setWindowTitle(QStringLiteral("请选择仓库"));
    setModal(true);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("请选择仓库:"), body), 0, 0);
    m_cabinets = named<QComboBox>("CmbCabinet", body);
    m_cabinets->setMinimumWidth(200);
    grid->addWidget(m_cabinets, 0, 1, 1, 2);
    m_way1 = named<QRadioButton>("RD1", body, QStringLiteral("方式1"));
    m_way2 = named<QRadioButton>("RD2", body, QStringLiteral("方式2"));
    // Both ways stay hidden with 方式1 checked, so in mode 0 confirm opens Tfrmpd_inputtable2 unless
    // something checks 方式2.
    m_way1->setChecked(true);
    m_way1->hide();
    m_way2->hide();
    grid->addWidget(m_way1, 1, 1);
    grid->addWidget(m_way2, 1, 2);
    auto *ok = namedButton(QStringLiteral("确 定"), "Button1", body);
    auto *cancel = namedButton(QStringLiteral("取 消"), "Button2", body);
    grid->addLayout(buttonRow({ok, cancel}), 2, 0, 1, 3);
    m_status = named<QStatusBar>("StatusBar1", this);
    m_status->setSizeGripEnabled(false);
    m_status->addWidget(new QLabel(QStringLiteral("注意:不设仓库的用户,盘点前请合并仓库!"), m_status));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    layout->addWidget(m_status);

    connect(ok, &QPushButton::clicked, this, &TfrmSelect_CK::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    openWindow = [this](const QString &className, const QString &warehouse) {
        if (className == QLatin1String("Tfrmpd_AutoPD")) {
            // Each window is a local object run with exec, so it is destroyed as soon as the user
            // closes it.
            Tfrmpd_AutoPD window(m_context, warehouse, this);
            window.exec();
        } else if (className == QLatin1String("Tfrmpd_inputtable")) {
            Tfrmpd_inputtable window(m_context, warehouse, this);
            window.exec();
        } else {
            Tfrmpd_inputtable2 window(m_context, warehouse, this);
            window.exec();
        }
    };
}

int TfrmSelect_CK::mode() const
{
    // Without a modes object the mode counts as 0, the count-entry case in confirm.
    return m_context.modes ? m_context.modes->FStockTakeMode : 0;
}

void TfrmSelect_CK::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QStringList list;
    // In mode 2 the cabinet list is asked for the snapshot case. If loading fails, the previous
    // items stay. An empty list leaves no current item, so confirm then passes an empty warehouse
    // name.
    if (reportDataError(this, [&] { list = stockTakeCabinets(*m_context.connection, mode() == 2); })) {
        m_cabinets->clear();
        m_cabinets->addItems(list);
        m_cabinets->setCurrentIndex(list.isEmpty() ? -1 : 0);
    }
}

void TfrmSelect_CK::confirm()
{
    const QString warehouse = m_cabinets->currentText().trimmed();
    // Mode 2 saves a snapshot, mode 0 opens a count-entry table, and any other value opens
    // Tfrmpd_AutoPD.
    switch (mode()) {
    case 2:
        takeSnapshot(warehouse);
        break;
    case 0:
        openWindow(m_way2->isChecked() ? QStringLiteral("Tfrmpd_inputtable") : QStringLiteral("Tfrmpd_inputtable2"), warehouse);
        break;
    default:
        openWindow(QStringLiteral("Tfrmpd_AutoPD"), warehouse);
        break;
    }
}

void TfrmSelect_CK::takeSnapshot(const QString &warehouse)
{
    SocketConnection &connection = *m_context.connection;
    std::optional<StockTakeRefusal> refusal;
    // A failed check stops here. A refusal is shown with its title when it has one and as a plain
    // notice otherwise, and nothing is saved.
    if (!reportDataError(this, [&] { refusal = snapshotRefusal(connection, warehouse); }))
        return;
    if (refusal) {
        if (refusal->title.isEmpty())
            MessageService::notice(refusal->text, this);
        else
            MessageService::information(refusal->text, refusal->title, this);
        return;
    }
    if (!MessageService::question(QStringLiteral("开始盘点,确定要盘点?"), QStringLiteral("提示"), this))
        return;
    bool taken = false;
    {
        WaitWindowScope wait(QStringLiteral("正在保存数据......"));
        taken = reportDataError(this, [&] {
            // The name is qualified so that it calls the free function; unqualified, it would find
            // this member function.
            qwn::takeSnapshot(connection, warehouse, m_context.login->FUserID, m_context.login->FNoBatchStockTake);
        });
    }
    // The braces close the wait window before the success message is shown; a failed save has
    // already been reported and shows nothing more.
    if (taken)
        MessageService::information(QStringLiteral("当前库存数据已经保存,盘点表已生成,请到盘点录入表中选择仓库进行盘点表打印!"),
                                    QStringLiteral("提示"), this);
}

} // namespace qwn
