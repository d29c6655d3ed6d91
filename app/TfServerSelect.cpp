/*
 * The start-up dialog that picks where to log on. It builds its controls, then loads the choice,
 * server address and show flag from the settings file, and writes each change back as soon as the
 * user makes it. 确 定 with the third option runs the import as a chain: open both connections,
 * choose the sets, log on to both servers, then copy and restore. Any failing step stops the
 * chain. A successful import resets the choice to the local computer. proceed() is true only after
 * okClicked accepts.
 */
#include "app/TfServerSelect.h"
#include "common/DataErrorText.h"
#include "common/widgets/FormKit.h"

#include "common/IniFile.h"
#include "app/ServerDataImport.h"
#include "app/TfServerSelect000.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "platform/services/MessageService.h"

#include <QApplication>

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qwn {

// Long but flat: the controls are made and laid out in the order they stand on the screen.
TfServerSelect::TfServerSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fServerSelect"));
    setWindowTitle(QStringLiteral("选择登录"));
    // The section name is captured by value in the lambdas connected below.
    const QString logon = QStringLiteral("LOGON");

    // Shown across the top while a server's data is imported.
    auto *busy = new QWidget(this);
    // Kept so that showImporting can show and hide the panel.
    m_importing = busy;
    busy->setObjectName(QStringLiteral("pnlImporting"));
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new QLabel(QStringLiteral("导数据中，请稍等......"), busy));
    busyLayout->addWidget(new QLabel(QStringLiteral("注意：禁止中途中断！"), busy));
    busy->setVisible(false);

    auto *group = new QGroupBox(QStringLiteral("请选择"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto *groupLayout = new QVBoxLayout(group);
    m_choice = new QButtonGroup(this);
    const char *options[] = {"从本地计算机登录", "从以下服务器上登录", "从以下服务器上导入数据"};
    // Button ids 0 to 2 equal the option number stored as SelectLogon; okClicked treats id 2 as
    // the import.
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(options[i]), group);
        radio->setObjectName(QStringLiteral("rbOption%1").arg(i));
        m_choice->addButton(radio, i);
        groupLayout->addWidget(radio);
    }

    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("svrName"));
    // Lets eventFilter see the server box's focus changes.
    m_server->installEventFilter(this);
    // The import does not sign on to the server's operating system: its account boxes stay
    // hidden and nothing typed there is stored.
    auto *user = new QLineEdit(QStringLiteral("Administrator"), this);
    user->setObjectName(QStringLiteral("usr"));
    auto *password = new QLineEdit(this);
    password->setObjectName(QStringLiteral("pwd"));
    password->setEchoMode(QLineEdit::Password);
    auto *domain = new QLineEdit(QStringLiteral("WorkGroup"), this);
    domain->setObjectName(QStringLiteral("edtDoMain"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器:"), m_server);
    form->addRow(QStringLiteral("用户名:"), user);
    form->addRow(QStringLiteral("密  码:"), password);
    form->addRow(QStringLiteral("域:"), domain);
    // Hides the label and the field of each account row together.
    for (QWidget *w : std::initializer_list<QWidget *>{user, password, domain})
        form->setRowVisible(w, false);

    m_dontShow = new QCheckBox(QStringLiteral("下次不再显示本窗口"), this);
    m_dontShow->setObjectName(QStringLiteral("chkDontShow"));
    // The hint's one sentence runs over both lines and speaks of the hidden account boxes: it
    // goes with them.
    auto *hint1 = new QLabel(QStringLiteral("注:此处用户名和密码是指登录服务器操作系统导数"), this);
    auto *hint2 = new QLabel(QStringLiteral("据专用;服务器处可以输入IP地址或计算机名称."), this);
    hint1->setObjectName(QStringLiteral("lblHint1"));
    hint2->setObjectName(QStringLiteral("lblHint2"));
    hint1->setVisible(false);
    hint2->setVisible(false);
    auto *shareHint = new QLabel(QStringLiteral("要导数据，确保本机上存在共享名‘GspTmpData’"), this);
    shareHint->setObjectName(QStringLiteral("lblShareHint"));
    shareHint->setVisible(false);

    auto *ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *exit = namedButton(QStringLiteral("退 出"), "btnExit", this);
    auto *buttons = buttonRow({ok, exit});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(busy);
    layout->addWidget(group);
    layout->addLayout(form);
    layout->addWidget(m_dontShow);
    layout->addWidget(hint1);
    layout->addWidget(hint2);
    layout->addWidget(shareHint);
    layout->addLayout(buttons);

    // A stored value that is not an integer or lies outside 0..2 is rewritten as "0". For example,
    // "5" becomes 0 and "0" is written back.
    int option = 0;
    if (!settingToInt(readIniItem(logon, QStringLiteral("SelectLogon")), &option) || option < 0 || option > 2) {
        writeIniItem(logon, QStringLiteral("SelectLogon"), QStringLiteral("0"));
        option = 0;
    }
    // button(option) always exists here, because option was forced into 0..2.
    m_choice->button(option)->setChecked(true);
    m_server->setText(readIniItem(QStringLiteral("System"), QStringLiteral("ServerIPAdress")));
    // Only a stored "1" leaves the box unchecked; any other value checks it.
    m_dontShow->setChecked(readIniItem(logon, QStringLiteral("ShowLogon")).trimmed() != QStringLiteral("1"));

    // idClicked fires only on the user's clicks. The setChecked in importServerData does not fire
    // it, so that code writes SelectLogon itself.
    connect(m_choice, &QButtonGroup::idClicked, this,
            [logon](int id) { writeIniItem(logon, QStringLiteral("SelectLogon"), QString::number(id)); });
    // textEdited rather than textChanged, so the setText from the settings above does not write
    // the value back.
    connect(m_server, &QLineEdit::textEdited, this,
            [](const QString &text) { writeIniItem(QStringLiteral("System"), QStringLiteral("ServerIPAdress"), text.trimmed()); });
    connect(m_dontShow, &QCheckBox::toggled, this, [logon](bool checked) {
        // The stored flag is inverted: a checked box stores "0".
        writeIniItem(logon, QStringLiteral("ShowLogon"), checked ? QStringLiteral("0") : QStringLiteral("1"));
    });
    connect(ok, &QPushButton::clicked, this, &TfServerSelect::okClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfServerSelect::okClicked()
{
    // A failed import keeps the dialog open for another try, unless the chooser could not start;
    // in that case the program ends.
    if (m_choice->checkedId() == 2 && !importServerData()) {
        if (m_endProgram)
            reject();
        return;
    }
    // Set before accept so that the caller reads proceed() as true.
    m_proceed = true;
    accept();
}

// Every way out closes both connections, so that the main window's own local server gets the
// data folder.
bool TfServerSelect::importServerData()
{
    SocketConnection server;
    SocketConnection local;
    if (!openImportConnections(server, local) || !chooseAccountSets(server, local))
        return false;
    // The import holds references to both connections, so it must not outlive them; it is declared
    // after them and is destroyed first.
    ServerDataImport import(server, local);
    if (!logOnBoth(import) || !copyAndRestore(import))
        return false;
    MessageService::notice(QStringLiteral("数据导入成功!"), this);
    // The next start-up then logs on locally instead of importing again.
    m_choice->button(0)->setChecked(true);
    writeIniItem(QStringLiteral("LOGON"), QStringLiteral("SelectLogon"), QStringLiteral("0"));
    return true;
}

bool TfServerSelect::openImportConnections(SocketConnection &server, SocketConnection &local)
{
    // The local server is opened first. Each connection's failure has its own notice and stops the
    // import.
    local.setLocal();
    try {
        local.open();
    } catch (const DataError &) {
        MessageService::notice(QStringLiteral("与本地QWN6100应用服务器连接失败!"), this);
        return false;
    }
    // Only the host comes from the edit; the port comes from the settings file.
    const ConnectionTarget settings = ConnectionTarget::fromSettings(IniFile(iniFileName()));
    server.setServer(m_server->text().trimmed(), settings.port);
    try {
        server.open();
    } catch (const DataError &) {
        MessageService::notice(QStringLiteral("不能与服务器连接!"), this);
        return false;
    }
    return true;
}

bool TfServerSelect::chooseAccountSets(SocketConnection &server, SocketConnection &local)
{
    // Cleared so that any early return leaves both names empty.
    m_sourceDb.clear();
    m_targetDb.clear();
    TfServerSelect000 chooser(server, local, m_server->text().trimmed(), this);
    if (!chooser.prepare()) {
        // This is the only failure that sets m_endProgram, and so the only one that closes this
        // dialog.
        m_endProgram = true;
        return false;
    }
    // The exec result is not read. The chooser clears both names on cancel, so empty names mean
    // the user stopped.
    chooser.exec();
    m_sourceDb = chooser.sourceDatabase();
    m_targetDb = chooser.targetDatabase();
    return !m_sourceDb.isEmpty() && !m_targetDb.isEmpty();
}

// The database login, asked once and given to both servers: it is what copies and restores sets.
bool TfServerSelect::logOnBoth(ServerDataImport &import)
{
    TfrmConfiginfo dialog(this);
    dialog.setWindowTitle(QStringLiteral("数据库登录"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    bool accepted = false;
    // A DataError is reported inside reportDataError, and its false return skips the wrong-login
    // notice.
    if (!reportDataError(this, [&] { accepted = import.logOn(dialog.userId(), dialog.password()); }))
        return false;
    if (!accepted)
        MessageService::notice(QStringLiteral("数据库用户或密码不正确，不能备份或是还原数据库 ！ "), this);
    return accepted;
}

bool TfServerSelect::copyAndRestore(ServerDataImport &import)
{
    // Records which call was running, so the catch can pick that step's message.
    enum class Step { Copy, EndSessions, Restore } step = Step::Copy;
    showImporting(true);
    try {
        import.copy(m_sourceDb, m_targetDb, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        step = Step::EndSessions;
        import.endTargetSessions(m_targetDb);
        step = Step::Restore;
        import.restore(m_targetDb);
        showImporting(false);
        return true;
    } catch (const DataError &e) {
        showImporting(false);
        // A copy failure gets the hints plus the server's words; a session failure gets the full
        // error text; a restore failure gets only a short notice.
        if (step == Step::Copy)
            MessageService::notice(QStringLiteral("数据导入失败,请查:!\n1.与服务是否正常连接\n3.请查驱动器C：空间是否足够！\n") + e.message(), this);
        else if (step == Step::EndSessions)
            MessageService::error(dataErrorText(e), QStringLiteral("错误"), this);
        else
            MessageService::notice(QStringLiteral("数据导入失败!"), this);
        return false;
    }
}

// The panel across the top and the hourglass while the copy runs, repainted before it starts.
void TfServerSelect::showImporting(bool shown)
{
    // Keeps the override cursor's set and restore paired, because Qt stacks override cursors.
    if (shown == m_busy)
        return;
    m_busy = shown;
    m_importing->setVisible(shown);
    if (shown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Paints the panel and the cursor now, because the copy blocks the event loop right after.
        repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool TfServerSelect::eventFilter(QObject *watched, QEvent *event)
{
    // The box turns aqua while it has the focus and goes back to the default style when it loses
    // it.
    if (watched == m_server && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_server->setStyleSheet(event->type() == QEvent::FocusIn ? QStringLiteral("background-color: aqua;") : QString());
    return QDialog::eventFilter(watched, event);
}

} // namespace qwn
