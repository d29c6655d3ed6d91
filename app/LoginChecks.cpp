/*
 * Turns a typed user ID and password into a filled LoginState through the socket connection.
 * firstLogin and relogin each check the input and ask the server through userLogon, then hand the
 * answer to admit. admit handles the previous user's online record, the in-use check and
 * takeUser's copy of the user row into the state. finishLogin then writes the operation log, the
 * online identity and the LastRun settings. beginDialog has to run when a window opens, since it
 * resets the attempt count and records the previous user and logon time that admit later passes to
 * delUserLogin.
 */
#include "app/LoginChecks.h"

#include "common/DataErrorText.h"
#include "data/ClientDataSet.h"
#include "os/ComputerInfo.h"
#include "data/DataError.h"
#include "common/IniFile.h"
#include "common/login/LoginState.h"
#include "platform/services/MessageService.h"
#include "common/OperationLog.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"

#include <QLocale>

namespace qwn {

namespace {

// Takes the part after the first colon, trimmed: "User: admin" gives "admin"; a text without a
// colon is kept whole, trimmed.
QString textAfterColon(const QString &panel)
{
    const qsizetype colon = panel.indexOf(QLatin1Char(':'));
    return (colon < 0 ? panel : panel.mid(colon + 1)).trimmed();
}

// A column a database of an older structure may lack reads as 0.
int optionalInteger(ClientDataSet &row, const char *column)
{
    const QString name = QString::fromLatin1(column);
    return row.fieldIndex(name) < 0 ? 0 : int(row.fieldByName(name).asInteger());
}

// True only when the column's trimmed text is exactly the yes word; empty or any other text is
// false. fieldByName is called unconditionally, so the column has to exist.
bool isYes(ClientDataSet &row, const char *column)
{
    return row.fieldByName(QString::fromLatin1(column)).asString().trimmed() == QStringLiteral("是");
}

// The refusal admit shows when the server reports the user as already in use; the window then gets
// an Outcome that moves no focus.
void showInUse()
{
    MessageService::box(QStringLiteral("本用户正使用中...,请更换用户;\n限每用户只能登录一次(不允许同时使用同一个用户)!"),
                        QStringLiteral("信息提示:稍候请重试"), MessageButtons::Ok, MessageIcon::None);
}

} // namespace

LoginChecks::LoginChecks(SocketConnection &connection, LoginState &state) : m_connection(connection), m_state(state) {}

void LoginChecks::beginDialog(const QString &operatorPanelText, const QString &logonTimePanelText)
{
    // Clears the logged-in flag and the attempt count, and keeps the user and logon time from the
    // status panels so that admit can pass them to delUserLogin when a different user logs in.
    m_state.FLoggedIn = 0;
    m_state.FPrevUserName = textAfterColon(operatorPanelText);
    m_state.FPrevLogonTime = logonTimePanelText.trimmed();
    m_attempts = 0;
}

QString LoginChecks::logonTimeText(const QDateTime &time)
{
    // The weekday in the language of the program, whatever the workstation's locale.
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char(',')
        + QLocale(QLocale::Chinese, QLocale::China).dayName(time.date().dayOfWeek(), QLocale::LongFormat);
}

// Checks run in order (set chosen, closed-set confirmation, non-empty ID and password, switch to
// the set's database, server logon) and the first failure returns. A default Outcome ({}) is
// Refused with no focus move and no selection.
LoginChecks::Outcome LoginChecks::firstLogin(const AccountSet &set, const QString &typedUserId, const QString &typedPassword)
{
    if (set.databaseName.isEmpty()) {
        MessageService::warning(QStringLiteral("请先指定一个帐套名称 !"));
        return {};
    }
    // Only the exact text "0", after trimming, marks a closed set; after the user confirms, the
    // server still decides through ClosedSet.
    const bool closedSet = set.canUse.trimmed() == QStringLiteral("0");
    if (closedSet
        && !MessageService::question(QStringLiteral("本帐套被禁用(封帐)，仅供系统管理员查帐用 !确实要登录？"), QStringLiteral("提示")))
        return {};
    // Both are trimmed, so spaces around a typed ID or password never reach the server.
    const QString userId = typedUserId.trimmed();
    const QString password = typedPassword.trimmed();
    if (userId.isEmpty()) {
        MessageService::warning(QStringLiteral("用户名称不能为空 !"));
        return {Result::Refused, Focus::User, false};
    }
    if (password.isEmpty()) {
        MessageService::warning(QStringLiteral("密码不能为空 !"));
        return {Result::Refused, Focus::Password, false};
    }
    try {
        // The connection switches to the set's database before the logon; a DataError here is
        // reported as a missing database or a stopped server, and the window stays open.
        m_connection.execute(QStringLiteral("UsersQuery"), Sql("Use ") + Sql::databaseName(set.databaseName.trimmed()));
    } catch (const DataError &e) {
        MessageService::error(set.databaseName + QStringLiteral("数据库不存在或是SQL SERVER 没有启动 ! ") + QLatin1Char('\n') + e.message());
        return {};
    }
    try {
        // The server tells the user apart from a closed set before the password; the attempt
        // after the last allowed one is sent without testing the password at all.
        const bool lastAttemptUsed = m_attempts >= kMaxAttempts;
        // Example: with m_attempts at 10 this call carries "CP", and the increment below makes 11,
        // over kMaxAttempts, so the window leaves as its exit does.
        SocketConnection::UserLogonAnswer answer
            = m_connection.userLogon(userId, password, lastAttemptUsed ? QStringLiteral("CP") : QStringLiteral("C"));
        // An unknown user and a closed set return before the count, so only answers for an
        // existing user in an open set use up an attempt.
        if (answer.outcome == LogonOutcome::NoSuchUser) {
            MessageService::notice(QStringLiteral("此用户不存在，请重新输入!"));
            return {Result::Refused, Focus::User, true};
        }
        if (answer.outcome == LogonOutcome::ClosedSet) {
            MessageService::notice(QStringLiteral("对不起，你不是管理员，不能登录被标志为《封用》帐套！"));
            return {};
        }
        // Attempts 1 to 10 go on to the password; the 11th clears the identity through
        // leaveWithoutLogin.
        if (++m_attempts > kMaxAttempts) {
            MessageService::error(QStringLiteral("对不起！密码输入已超十次，你不能试图进入本系统 ！"));
            leaveWithoutLogin();
            return {Result::LeaveAsExit, Focus::None, false};
        }
        QString userName;
        // admit returns an Outcome to stop on (wrong password, user in use), or nothing once
        // takeUser has filled the state; userName is not used further here.
        if (const std::optional<Outcome> refused = admit(answer, &userName))
            return *refused;
        // The set is stored only after admission, so a refused attempt leaves the previously
        // chosen set in the state.
        m_state.gDatabaseName = set.databaseName;
        m_state.gAccountSetName = set.accountName;
        finishLogin(true);
        return {Result::LoggedIn, Focus::None, false};
    } catch (const DataError &e) {
        // The real error, as it happened; cleaning the log up is an administrator's separate action.
        MessageService::error(dataErrorText(e));
        return {};
    }
}

// Any outcome other than LoggedOn is reported as a wrong password. Otherwise the user row is read
// into a ClientDataSet. When its name differs from the one shown before the dialog, the old user's
// host, IP and logon time go to delUserLogin before the in-use check.
std::optional<LoginChecks::Outcome> LoginChecks::admit(const SocketConnection::UserLogonAnswer &answer, QString *userName)
{
    if (answer.outcome != LogonOutcome::LoggedOn) {
        MessageService::notice(QStringLiteral("密码错误，请重新输入!"));
        return Outcome{Result::Refused, Focus::Password, true};
    }
    ClientDataSet user;
    user.setData(answer.user);
    *userName = user.fieldByName(QStringLiteral("UserName")).asString().trimmed();
    if (*userName != m_state.FPrevUserName)
        m_connection.delUserLogin(m_state.FPrevUserName, m_state.FOnlineHost, m_state.FOnlineIP, m_state.FPrevLogonTime);
    // A true answer from allowLogon stops the login as in use, before takeUser, so the state keeps
    // its earlier identity.
    if (m_connection.allowLogon(*userName)) {
        showInUse();
        return Outcome{};
    }
    takeUser(user);
    return std::nullopt;
}

// Unlike firstLogin, it neither rejects an empty password nor counts attempts, and it passes an
// empty mode text to userLogon. A DataError from the logon ends the program.
LoginChecks::Outcome LoginChecks::relogin(const QString &typedUserId, const QString &typedPassword)
{
    const QString userId = typedUserId.trimmed();
    const QString password = typedPassword.trimmed();
    if (userId.isEmpty()) {
        MessageService::notice(QStringLiteral("请输入用户名!"));
        return {Result::Refused, Focus::User, false};
    }
    SocketConnection::UserLogonAnswer answer;
    try {
        answer = m_connection.userLogon(userId, password, QString());
    } catch (const DataError &) {
        MessageService::notice(QStringLiteral("未正式登录系统，现退出系统，请重新登录!"));
        return {Result::Quit, Focus::None, false};
    }
    // NoAccountSet is reported the same way as an unknown user, with the ID selected for retyping.
    if (answer.outcome == LogonOutcome::NoSuchUser || answer.outcome == LogonOutcome::NoAccountSet) {
        MessageService::notice(QStringLiteral("此用户不存在，请重新输入!"));
        return {Result::Refused, Focus::User, true};
    }
    try {
        QString userName;
        if (const std::optional<Outcome> refused = admit(answer, &userName))
            return *refused;
        // With false, the AccountName key keeps the set written by the first login.
        finishLogin(false);
        return {Result::LoggedIn, Focus::None, false};
    } catch (const DataError &e) {
        MessageService::error(dataErrorText(e));
        return {};
    }
}

// Required columns go through fieldByName. WholeSale is read only when present, otherwise
// FAllowWholesalePrice keeps its earlier value. The three numeric limits default to 0 through
// optionalInteger, and FUserMenuRights is stored untrimmed.
void LoginChecks::takeUser(ClientDataSet &user)
{
    LoginState &s = m_state;
    s.FUserName = user.fieldByName(QStringLiteral("UserName")).asString().trimmed();
    s.FUserID = user.fieldByName(QStringLiteral("UserID")).asString().trimmed();
    s.FUserMenuRights = user.fieldByName(QStringLiteral("Oper")).asString();
    s.FAllowDiscount = user.fieldByName(QStringLiteral("enDisCount")).asString().trimmed();
    s.FIsAdmin = isYes(user, "ShopMan");
    if (user.fieldIndex(QStringLiteral("WholeSale")) >= 0)
        s.FAllowWholesalePrice = isYes(user, "WholeSale");
    s.FAllowMemberPrice = isYes(user, "MemberSale");
    s.FQueryWarehouses = user.fieldByName(QStringLiteral("StoreHouseSale")).asString().trimmed();
    s.FSaleWarehouses = user.fieldByName(QStringLiteral("StoreHouseAllowSale")).asString().trimmed();
    s.FUserInvoiceNo = user.fieldByName(QStringLiteral("InVoiceNo")).asString().trimmed();
    s.FAllowHang = int(user.fieldByName(QStringLiteral("Allow_Hang")).asInteger());
    s.FMayChangeSalePrice = isYes(user, "Incumbency");
    s.FSalesDivisor = optionalInteger(user, "limMax");
    s.FInStockChangePrice = optionalInteger(user, "inStock_EnChangePrice");
    s.FEditInPrice = optionalInteger(user, "EditInPrice");
}

// Writes the log row first, under the name takeUser stored. Then the online identity (name, host,
// IP, logon time) is set, FLoggedIn becomes 1, and the LastRun section records it with
// Running=True.
void LoginChecks::finishLogin(bool writeAccountName)
{
    LoginState &s = m_state;
    writeOperationLog(m_connection, s.FUserName, QStringLiteral("登入系统!"));
    s.FLogonTimeText = logonTimeText(QDateTime::currentDateTime());
    s.FOnlineUser = s.FUserName;
    s.FOnlineHost = getComputerNameStr();
    s.FOnlineIP = getLocalIP();
    s.FLoggedIn = 1;
    const QString section = QStringLiteral("LastRun");
    writeIniItem(section, QStringLiteral("Running"), QStringLiteral("True"));
    writeIniItem(section, QStringLiteral("UserName"), s.FUserName);
    writeIniItem(section, QStringLiteral("Host"), s.FOnlineHost);
    writeIniItem(section, QStringLiteral("IP"), s.FOnlineIP);
    writeIniItem(section, QStringLiteral("LogonTime"), s.FLogonTimeText);
    writeIniItem(section, QStringLiteral("UserID"), s.FUserID);
    if (writeAccountName)
        writeIniItem(section, QStringLiteral("AccountName"), s.gDatabaseName);
}

void LoginChecks::leaveWithoutLogin()
{
    // Resets only the identity fields to the not-logged-in constants; FLoggedIn and the attempt
    // count stay as they are.
    m_state.FUserName = LoginState::kNotLoggedIn;
    m_state.FUserID.clear();
    m_state.FUserMenuRights = LoginState::kNoMenuRights;
}

} // namespace qwn
