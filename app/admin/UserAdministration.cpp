#include "app/admin/UserAdministration.h"

#include "app/LoginRights.h"
#include "common/QuotedNameList.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "common/WorkstationCodes.h"
#include "common/login/LoginState.h"
#include "passwordhash/PasswordHash.h"
#include "common/login/RightsCodec.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/Field.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

QString yesNo(bool on)
{
    return on ? kYes : kNo;
}

QString oneZero(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Integer flags are 1 when set; some sets keep them as the text "1".
bool isOne(const QVariant &value)
{
    return value.toString().trimmed() == QLatin1String("1");
}

QString userKey(const QString &userId)
{
    return QStringLiteral("UserID=") + trimmedTextLiteral(userId);
}

} // namespace

UserAdministration::UserAdministration(ClientDataSet &list, SocketConnection &connection, LoginState &login)
    : m_list(list), m_connection(connection), m_login(login)
{
}

// ---- the list -------------------------------------------------------------------------------

bool UserAdministration::columnExists(const QString &column)
{
    try {
        m_connection.query(kCommand, QStringLiteral("select ") + column + QStringLiteral(" from UserInfo where 1=0"));
        return true;
    } catch (const DataError &) {
        return false;
    }
}

QString UserAdministration::listStatement(bool divisor, bool editInPrice)
{
    QString columns = QStringLiteral("AutoIndex,UserID,UserName,UserSex,Diploma,Birthday,WorkTime,Tech,Tel,Address,Incumbency,"
                                     "ShopMan,WholeSale,Oper,MemberSale,Allow_Hang,StoreHouseSale,StoreHouseAllowSale,InVoiceNo,");
    if (divisor)
        columns += QStringLiteral("limMax,");
    if (editInPrice)
        columns += QStringLiteral("EditInPrice,");
    columns += QStringLiteral("InStock_EnChangePrice,enDisCount");
    return QStringLiteral("Select ") + columns + QStringLiteral(" from UserInfo");
}

void UserAdministration::open()
{
    m_hasDivisor = columnExists(QStringLiteral("limMax"));
    m_hasEditInPrice = columnExists(QStringLiteral("EditInPrice"));
    m_list.close();
    m_list.setCommandText(listStatement(m_hasDivisor, m_hasEditInPrice));
    m_list.open();
}

void UserAdministration::reload()
{
    m_list.close();
    m_list.open();
}

UserRecord UserAdministration::currentUser() const
{
    const auto text = [this](const char *field) { return m_list.fieldByName(QLatin1String(field)).asString().trimmed(); };
    const auto flag = [this](const char *field) { return isOne(m_list.fieldByName(QLatin1String(field)).value()); };
    UserRecord user;
    user.userId = text("UserID");
    user.userName = text("UserName");
    user.sex = text("UserSex");
    user.diploma = text("Diploma");
    user.birthday = text("Birthday");
    user.workTime = text("WorkTime");
    user.tech = text("Tech");
    user.tel = text("Tel");
    user.address = text("Address");
    user.invoiceNo = text("InVoiceNo");
    user.mayChangeSalePrice = text("Incumbency") == kYes;
    user.administrator = text("ShopMan") == kYes;
    user.wholesalePrice = text("WholeSale") == kYes;
    user.memberPrice = text("MemberSale") == kYes;
    user.allowHang = flag("Allow_Hang");
    user.allowDiscount = flag("enDisCount");
    user.editInPrice = m_hasEditInPrice && flag("EditInPrice");
    user.inStockChangePrice = flag("InStock_EnChangePrice");
    user.divisor = m_hasDivisor ? int(m_list.fieldByName(QStringLiteral("limMax")).asInteger()) : 0;
    user.menuFlags = menuFlagsOf(text("Oper"));
    user.queryWarehouses = splitQuotedNames(text("StoreHouseSale"));
    user.saleWarehouses = splitQuotedNames(text("StoreHouseAllowSale"));
    return user;
}

qint64 UserAdministration::currentKey() const
{
    bool ok = false;
    const qint64 key = m_list.fieldByName(QStringLiteral("AutoIndex")).value().toLongLong(&ok);
    if (!ok || key <= 0)
        throw DataError(QStringLiteral("用户记录的序号无效"));
    return key;
}

// ---- module rights --------------------------------------------------------------------------

ModuleRightsTable UserAdministration::uniformRights(bool granted)
{
    ModuleRightsRow row;
    row.rights.fill(granted);
    return ModuleRightsTable(userModules().size(), row);
}

ModuleRightsTable UserAdministration::moduleRights(const QString &userId)
{
    const ResultSet rows = m_connection.query(
        kCommand, QStringLiteral("select Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content from UserOperation where ")
                      + userKey(userId));
    ModuleRightsTable table = uniformRights(true);
    const QList<UserModule> &modules = userModules();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString item = rows.value(r, 0).toString().trimmed();
        for (qsizetype m = 0; m < modules.size(); ++m) {
            if (modules.at(m).name.compare(item, Qt::CaseInsensitive) != 0)
                continue;
            for (int right = 0; right < kModuleRightCount; ++right)
                table[m].rights[size_t(right)] = isOne(rows.value(r, 1 + right));
            table[m].withheld = rows.value(r, 6).toString().trimmed();
        }
    }
    return table;
}

void UserAdministration::saveModuleRights(const QString &userId, const ModuleRightsTable &rights)
{
    static const char *const columns[] = {"Add_it", "delete_it", "config_it", "print_it", "exp_it"};
    const QList<UserModule> &modules = userModules();
    for (qsizetype m = 0; m < modules.size(); ++m) {
        const ModuleRightsRow &row = rights.at(m);
        const QString key = QStringLiteral(" where ") + userKey(userId) + QStringLiteral(" and Menu_Item=") + trimmedTextLiteral(modules.at(m).name);
        const ResultSet found = m_connection.query(kCommand, QStringLiteral("select count(*) as aaa from UserOperation") + key);
        QStringList values;
        for (int right = 0; right < kModuleRightCount; ++right)
            values.append(oneZero(row.rights[size_t(right)]));
        if (found.value(0, 0).toInt() > 0) {
            QStringList sets;
            for (int right = 0; right < kModuleRightCount; ++right)
                sets.append(QLatin1String(columns[right]) + QLatin1Char('=') + values.at(right));
            m_connection.execute(kCommand, QStringLiteral("update UserOperation set ") + sets.join(QLatin1Char(','))
                                               + QStringLiteral(",content=") + trimmedTextLiteral(row.withheld) + key);
        } else {
            m_connection.execute(kCommand,
                                 QStringLiteral("insert into userOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) values (")
                                     + trimmedTextLiteral(userId) + QLatin1Char(',') + trimmedTextLiteral(modules.at(m).name) + QLatin1Char(',')
                                     + values.join(QLatin1Char(',')) + QLatin1Char(',') + trimmedTextLiteral(row.withheld) + QLatin1Char(')'));
        }
    }
}

// ---- checks ---------------------------------------------------------------------------------

bool UserAdministration::userIdTaken(const QString &userId)
{
    // Text comparisons of the database ignore letter case, so "abc" finds "ABC".
    const ResultSet found = m_connection.query(kCommand, QStringLiteral("select count(*) as aaa from UserInfo where ") + userKey(userId));
    return found.value(0, 0).toInt() > 0;
}

int UserAdministration::administratorCount()
{
    const ResultSet found =
        m_connection.query(kCommand, QStringLiteral("select count(*) as aaa from UserInfo where ShopMan=") + trimmedTextLiteral(kYes));
    return found.value(0, 0).toInt();
}

bool UserAdministration::isLoggedInUser(const QString &userId) const
{
    return !m_login.FUserID.trimmed().isEmpty() && userId.trimmed().compare(m_login.FUserID.trimmed(), Qt::CaseInsensitive) == 0;
}

int UserAdministration::rowOfOtherUser(const QString &userId) const
{
    const int current = m_list.recNo() - 1;
    const int column = m_list.fieldIndex(QStringLiteral("UserID"));
    for (int row = 0; row < m_list.recordCount(); ++row) {
        if (row != current && m_list.text(row, column).trimmed().compare(userId, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

UserRefusal UserAdministration::checkAdd(const UserRecord &user)
{
    const QString id = user.userId.trimmed();
    if (id.isEmpty())
        return {QStringLiteral("员工编号不能用空!"), UserRefusal::Focus::UserId};
    if (userIdTaken(id))
        return {QStringLiteral("此员工编号已存在,请重新输入!"), UserRefusal::Focus::UserId, true};
    if (user.userName.trimmed().isEmpty())
        return {QStringLiteral("员工姓名不能用空!"), UserRefusal::Focus::UserName};
    return {};
}

UserRefusal UserAdministration::checkChange(const UserRecord &user)
{
    const QString id = user.userId.trimmed();
    if (id.isEmpty())
        return {QStringLiteral("员工编号不能用空!"), UserRefusal::Focus::UserId};
    if (user.userName.trimmed().isEmpty())
        return {QStringLiteral("员工姓名不能用空!"), UserRefusal::Focus::UserName};
    const UserRecord shown = currentUser();
    // A change of letter case alone keeps the user's own ID and finds no other user.
    const bool idChanged = id.compare(shown.userId, Qt::CaseInsensitive) != 0;
    if (idChanged) {
        if (const int row = rowOfOtherUser(id); row >= 0)
            return {QStringLiteral("此员工编号有重复,请重新输入!"), UserRefusal::Focus::UserId, true, row};
        if (isLoggedInUser(shown.userId))
            return {QStringLiteral("不能修改当前登录用户的用户编号!"), UserRefusal::Focus::UserId, true};
    }
    if (shown.administrator && !user.administrator && administratorCount() <= 1)
        return {QStringLiteral("这是最后一位高级管理员,不能取消其\"高级管理员\"权限!")};
    return {};
}

UserRefusal UserAdministration::checkDelete()
{
    const UserRecord shown = currentUser();
    if (isLoggedInUser(shown.userId))
        return {QStringLiteral("不能删除当前登录的用户!")};
    if (shown.administrator && administratorCount() <= 1)
        return {QStringLiteral("不能删除最后一位高级管理员!")};
    return {};
}

// ---- writing --------------------------------------------------------------------------------

QString UserAdministration::insertStatement(const UserRecord &user) const
{
    QString columns = QStringLiteral("UserID,UserName,UserPsw,UserSex,Diploma,Birthday,WorkTime,Tech,Tel,Address,Incumbency,Shopman,"
                                     "WholeSale,Oper,MemberSale,Allow_Hang,StoreHouseSale,StoreHouseAllowSale,InvoiceNo,");
    QStringList values{trimmedTextLiteral(user.userId),     trimmedTextLiteral(user.userName), trimmedTextLiteral(PasswordHash::hash(newUserPassword())),
                       trimmedTextLiteral(user.sex),        trimmedTextLiteral(user.diploma),  trimmedTextLiteral(user.birthday),
                       trimmedTextLiteral(user.workTime),   trimmedTextLiteral(user.tech),     trimmedTextLiteral(user.tel),
                       trimmedTextLiteral(user.address),    trimmedTextLiteral(yesNo(user.mayChangeSalePrice)),
                       trimmedTextLiteral(yesNo(user.administrator)), trimmedTextLiteral(yesNo(user.wholesalePrice)),
                       trimmedTextLiteral(packMenuRights(user.menuFlags)), trimmedTextLiteral(yesNo(user.memberPrice)),
                       oneZero(user.allowHang), trimmedTextLiteral(joinQuotedNames(user.queryWarehouses)),
                       trimmedTextLiteral(joinQuotedNames(user.saleWarehouses)), trimmedTextLiteral(user.invoiceNo)};
    if (m_hasEditInPrice) {
        columns.prepend(QStringLiteral("EditInPrice,"));
        values.prepend(oneZero(user.editInPrice));
    }
    if (m_hasDivisor) {
        columns += QStringLiteral("limMax,");
        values.append(QString::number(user.divisor));
    }
    columns += QStringLiteral("InStock_EnChangePrice,enDisCount");
    values << oneZero(user.inStockChangePrice) << oneZero(user.allowDiscount);
    return QStringLiteral("insert into UserInfo (") + columns + QStringLiteral(") Values(") + values.join(QLatin1Char(','))
           + QLatin1Char(')');
}

QString UserAdministration::updateStatement(const UserRecord &user, qint64 key) const
{
    QStringList sets{QStringLiteral("UserId=") + trimmedTextLiteral(user.userId),
                     QStringLiteral("UserName=") + trimmedTextLiteral(user.userName),
                     QStringLiteral("UserSex=") + trimmedTextLiteral(user.sex),
                     QStringLiteral("Diploma=") + trimmedTextLiteral(user.diploma),
                     QStringLiteral("Birthday=") + trimmedTextLiteral(user.birthday),
                     QStringLiteral("WorkTime=") + trimmedTextLiteral(user.workTime),
                     QStringLiteral("Tech=") + trimmedTextLiteral(user.tech),
                     QStringLiteral("Tel=") + trimmedTextLiteral(user.tel),
                     QStringLiteral("Address=") + trimmedTextLiteral(user.address),
                     QStringLiteral("InVoiceNo=") + trimmedTextLiteral(user.invoiceNo),
                     QStringLiteral("Incumbency=") + trimmedTextLiteral(yesNo(user.mayChangeSalePrice)),
                     QStringLiteral("ShopMan=") + trimmedTextLiteral(yesNo(user.administrator)),
                     QStringLiteral("WholeSale=") + trimmedTextLiteral(yesNo(user.wholesalePrice)),
                     QStringLiteral("MemberSale=") + trimmedTextLiteral(yesNo(user.memberPrice)),
                     QStringLiteral("Allow_Hang=") + oneZero(user.allowHang),
                     QStringLiteral("enDiscount=") + oneZero(user.allowDiscount),
                     QStringLiteral("StoreHouseSale=") + trimmedTextLiteral(joinQuotedNames(user.queryWarehouses)),
                     QStringLiteral("StoreHouseAllowSale=") + trimmedTextLiteral(joinQuotedNames(user.saleWarehouses)),
                     QStringLiteral("Oper=") + trimmedTextLiteral(packMenuRights(user.menuFlags))};
    if (m_hasDivisor)
        sets.append(QStringLiteral("limMax=") + QString::number(user.divisor));
    if (m_hasEditInPrice)
        sets.append(QStringLiteral("EditInprice=") + oneZero(user.editInPrice));
    sets.append(QStringLiteral("InStock_EnChangePrice=") + oneZero(user.inStockChangePrice));
    return QStringLiteral("Update Userinfo set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" Where AutoIndex=")
           + QString::number(key);
}

void UserAdministration::add(const UserRecord &user, const ModuleRightsTable &rights)
{
    TransactionScope transaction(m_connection, kCommand);
    m_connection.execute(kCommand, insertStatement(user));
    saveModuleRights(user.userId.trimmed(), rights);
    transaction.commit();
}

void UserAdministration::change(const UserRecord &user, const ModuleRightsTable &rights)
{
    const QString oldId = currentUser().userId;
    const QString newId = user.userId.trimmed();
    const qint64 key = currentKey();
    {
        TransactionScope transaction(m_connection, kCommand);
        m_connection.execute(kCommand, updateStatement(user, key));
        // The rights go with the user: none stay behind under the former ID.
        if (newId != oldId)
            m_connection.execute(kCommand, QStringLiteral("Delete from UserOperation Where ") + userKey(oldId));
        saveModuleRights(newId, rights);
        transaction.commit();
    }
    if (isLoggedInUser(oldId))
        m_login.FSalesDivisor = user.divisor;
}

void UserAdministration::removeCurrent()
{
    const QString id = currentUser().userId;
    const qint64 key = currentKey();
    TransactionScope transaction(m_connection, kCommand);
    m_connection.execute(kCommand, QStringLiteral("Delete from UserInfo Where AutoIndex=") + QString::number(key));
    m_connection.execute(kCommand, QStringLiteral("Delete from UserOperation Where ") + userKey(id));
    transaction.commit();
}

bool UserAdministration::setSystemPassword(const QString &typed)
{
    const QString password = typed.trimmed();
    if (password.isEmpty())
        return false;
    const QString hash = trimmedTextLiteral(PasswordHash::hash(password));
    const ResultSet count = m_connection.query(kCommand, QStringLiteral("select Count(*) as aaa from SysPass"));
    if (count.value(0, 0).toInt() > 0)
        m_connection.execute(kCommand, QStringLiteral("Update  SysPass set SysPassword=") + hash);
    else
        m_connection.execute(kCommand, QStringLiteral("Insert Into SysPass (SysPassword) values (") + hash + QLatin1Char(')'));
    return true;
}

// ---- stored forms ---------------------------------------------------------------------------

QString UserAdministration::packMenuRights(const QString &flags)
{
    QString yn = flags.left(kMenuRightCount);
    yn = yn.leftJustified(kMenuRightCount, QLatin1Char('N'));
    return YNToHex(yn);
}

QString UserAdministration::menuFlagsOf(const QString &storedOper)
{
    QString flags = LoginRights::asFlags(storedOper.trimmed()).left(kMenuRightCount);
    for (QChar &flag : flags) {
        if (flag != QLatin1Char('Y'))
            flag = QLatin1Char('N');
    }
    return flags.leftJustified(kMenuRightCount, QLatin1Char('N'));
}

QString UserAdministration::menuRightsText(const QString &flags, bool granted)
{
    const QStringList &captions = menuRightCaptions();
    QString text;
    for (int k = 0; k < kMenuRightCount; ++k) {
        if ((k < flags.size() && flags.at(k) == QLatin1Char('Y')) == granted)
            text += captions.at(k) + QLatin1Char(',');
    }
    return text.trimmed() + QStringLiteral("§");
}

} // namespace qwn
