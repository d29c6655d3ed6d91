/*
 * Runs a database structure upgrade on one account set after an administrator signs in through a
 * configuration dialog. When called from the account-set list, it first switches the connection to
 * the named database. It then checks the credentials, shows the script file's modification time
 * for confirmation, reads the script and runs it inside that database. Failed statements and data
 * errors are collected and reported as a count with their messages; otherwise a success notice is
 * shown.
 */
#include "app/UpgradeAction.h"

#include "os/AppPath.h"
#include "common/CredentialCheck.h"
#include "data/DataError.h"
#include "platform/services/MessageService.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "app/StructureUpgrade.h"
#include "common/widgets/TfrmConfiginfo.h"

#include <QApplication>
#include <QFileInfo>

namespace qwn {

namespace {

// Shows an untitled message with only an OK button and no icon, used for each credential refusal.
void plainBox(const QString &text, QWidget *owner)
{
    MessageService::box(text, QString(), MessageButtons::Ok, MessageIcon::None, owner);
}

} // namespace

bool UpgradeAction::run(QWidget *owner, SocketConnection &connection, const QString &databaseName, Caller caller)
{
    // The trimmed name goes into the statements, while the messages show the name as given.
    const QString db = databaseName.trimmed();
    TfrmConfiginfo dialog(owner);
    if (caller == Caller::AccountSetList)
        dialog.setWindowTitle(QStringLiteral("检测升级"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only the account-set list switches databases before the credential check; a failing "Use" is
    // reported as a missing database or a stopped server.
    if (caller == Caller::AccountSetList) {
        try {
            connection.execute(QStringLiteral("UsersQuery"), Sql("Use ") + Sql::databaseName(db));
        } catch (const DataError &) {
            MessageService::error(databaseName + QStringLiteral("数据库不存在或是SQL SERVER 没有启动 ! "), QStringLiteral("错误"), owner);
            return false;
        }
    }
    // Each refusal shows its own message and returns false; only Ok goes on.
    switch (checkCredentials(dialog.userId(), dialog.password())) {
    case CredentialResult::NoSuchUser:
        plainBox(QStringLiteral("此用户不存在！"), owner);
        return false;
    case CredentialResult::NotAdministrator:
        plainBox(QStringLiteral("此用户不是管理员不能进行此操作！"), owner);
        return false;
    case CredentialResult::WrongPassword:
        plainBox(QStringLiteral("密码不正确！"), owner);
        return false;
    case CredentialResult::Ok:
        break;
    }

    const QString datFile = appPath() + QStringLiteral("UpdateDrugDB.Dat");
    const QString missing = QStringLiteral("找不到将要升级的<UpdateDrugDB.Dat>文件");
    const QFileInfo info(datFile);
    if (!info.exists()) {
        MessageService::notice(missing, owner);
        return false;
    }
    // Any answer other than Yes cancels without touching the database.
    if (MessageService::box(QStringLiteral("更新日期为：") + info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                + QStringLiteral(" 的数据库结构，你真的要更新吗？"),
                            QStringLiteral("注意"), MessageButtons::YesNo, MessageIcon::Question, owner)
        != MsgYes)
        return false;
    QString script;
    try {
        script = StructureUpgrade::readScript(datFile);
    } catch (const DataError &) {
        MessageService::notice(missing, owner);
        return false;
    }
    if (script.trimmed().isEmpty()) {
        MessageService::notice(QStringLiteral("请输入或装载SQL脚本"), owner);
        return false;
    }

    StructureUpgrade::Result result;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // "use" runs again after the script so the connection ends in the chosen set whatever the
    // script switched to. A DataError here becomes one more failure instead of escaping, so the
    // wait cursor is still restored below.
    try {
        const Sql database = Sql::databaseName(db);
        connection.execute(QStringLiteral("CommandQry"), Sql("use ") + database);
        result = StructureUpgrade(connection).runScript(script);
        connection.execute(QStringLiteral("CommandQry"), Sql("use ") + database);
    } catch (const DataError &e) {
        result.failures.append(e.message());
    }
    QApplication::restoreOverrideCursor();
    if (!result.ok()) {
        MessageService::error(QStringLiteral("对帐套:(") + databaseName + QStringLiteral(")升级未能全部完成，%1 段语句执行失败:\n\n")
                                      .arg(result.failures.size())
                                  + result.failures.join(QStringLiteral("\n\n")),
                              QStringLiteral("错误"), owner);
        // A partial failure still returns true, as success does; false means the script was never
        // run.
        return true;
    }
    // A relogin gets a short notice, and the other callers get one that names the set.
    MessageService::notice(caller == Caller::Relogin ? QStringLiteral("执行完成!")
                                                     : QString(QStringLiteral("对帐套:(") + databaseName + QStringLiteral(")升级成功!")),
                           owner);
    return true;
}

} // namespace qwn
