/*
 * Reads and writes the users in UserInfo and their per-module rights in UserOperation over one
 * socket connection, with no widgets involved. open() first probes the optional limMax and
 * EditInPrice columns and keeps the result. Listing, reading the current row and building the
 * insert and update statements all follow those two flags, so open() has to run first. The checks
 * return a UserRefusal whose empty message lets the action go ahead. add, change and removeCurrent
 * each write the user row and its module rows inside one TransactionScope and commit only at the
 * end. Menu rights are handled as one Y or N per right and are packed to the stored Oper text and
 * back.
 */
#include "app/admin/UserAdministration.h"

#include "app/LoginRights.h"
#include "common/QuotedNameList.h"
#include "common/WorkstationCodes.h"
#include "common/login/LoginState.h"
#include "passwordhash/PasswordHash.h"
#include "common/login/RightsCodec.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/Field.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

// Every query and statement in this file goes through the data-set command named here.
const QString kCommand = QStringLiteral("CommandQry");
// Yes/no columns such as ShopMan, Incumbency, WholeSale and MemberSale store these two texts
// rather than flags.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

QString yesNo(bool on)
{
    return on ? kYes : kNo;
}

// Integer flags are 1 when set; some sets keep them as the text "1".
bool isOne(const QVariant &value)
{
    // Comparing trimmed text treats an integer 1 and a stored "1" alike; null, empty, 0 or any
    // other text counts as unset.
    return value.toString().trimmed() == QLatin1String("1");
}

Sql userKey(const QString &userId)
{
    // This key is used for both UserInfo and UserOperation, and the ID is trimmed before it goes
    // into the statement.
    return Sql("UserID=") + Sql::trimmedText(userId);
}

} // namespace

UserAdministration::UserAdministration(ClientDataSet &list, SocketConnection &connection, LoginState &login)
    : m_list(list), m_connection(connection), m_login(login)
{
}

// ---- the list -------------------------------------------------------------------------------

bool UserAdministration::columnExists(const QString &column)
{
    // Because of where 1=0 the select returns no rows; it only tests whether the column name is
    // accepted. Any DataError, whatever its cause, is read as a missing column.
    try {
        m_connection.query(kCommand, Sql("select ") + Sql::name(column) + " from UserInfo where 1=0");
        return true;
    } catch (const DataError &) {
        return false;
    }
}

Sql UserAdministration::listStatement(bool divisor, bool editInPrice)
{
    // The optional columns go just before the last two. With both present the list ends
    // InVoiceNo,limMax,EditInPrice,InStock_EnChangePrice,enDisCount.
    Sql columns = "AutoIndex,UserID,UserName,UserSex,Diploma,Birthday,WorkTime,Tech,Tel,Address,Incumbency,"
                  "ShopMan,WholeSale,Oper,MemberSale,Allow_Hang,StoreHouseSale,StoreHouseAllowSale,InVoiceNo,";
    if (divisor)
        columns += "limMax,";
    if (editInPrice)
        columns += "EditInPrice,";
    columns += "InStock_EnChangePrice,enDisCount";
    return Sql("Select ") + columns + " from UserInfo";
}

Sql UserAdministration::rightsStatement(const QString &userId)
{
    return Sql("select * from UserOperation where UserID=") + Sql::text(userId);
}

void UserAdministration::open()
{
    // The probes run on every open. Their results feed currentUser, insertStatement and
    // updateStatement until the next open.
    m_hasDivisor = columnExists(QStringLiteral("limMax"));
    m_hasEditInPrice = columnExists(QStringLiteral("EditInPrice"));
    // The data set is closed before its command text is replaced, then opened on the new
    // statement.
    m_list.close();
    m_list.setCommandText(listStatement(m_hasDivisor, m_hasEditInPrice));
    m_list.open();
}

void UserAdministration::reload()
{
    // Keeps the command text and column probes from the last open() and only fetches the rows
    // again.
    m_list.close();
    m_list.open();
}

UserRecord UserAdministration::currentUser() const
{
    // Text fields are trimmed, so padded columns still compare equal to kYes and split cleanly
    // into warehouse names.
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
    // A yes/no column is true only for the exact text 是 after trimming; 否, empty or any other text
    // gives false.
    user.mayChangeSalePrice = text("Incumbency") == kYes;
    user.administrator = text("ShopMan") == kYes;
    user.wholesalePrice = text("WholeSale") == kYes;
    user.memberPrice = text("MemberSale") == kYes;
    user.allowHang = flag("Allow_Hang");
    user.allowDiscount = flag("enDisCount");
    // Without the column, the flag stays false and the field is never looked up.
    user.editInPrice = m_hasEditInPrice && flag("EditInPrice");
    user.inStockChangePrice = flag("InStock_EnChangePrice");
    // Without limMax, the divisor reads as 0.
    user.divisor = m_hasDivisor ? int(m_list.fieldByName(QStringLiteral("limMax")).asInteger()) : 0;
    // Oper is decoded by menuFlagsOf into exactly kMenuRightCount Y/N characters.
    user.menuFlags = menuFlagsOf(text("Oper"));
    user.queryWarehouses = splitQuotedNames(text("StoreHouseSale"));
    user.saleWarehouses = splitQuotedNames(text("StoreHouseAllowSale"));
    return user;
}

qint64 UserAdministration::currentKey() const
{
    bool ok = false;
    // AutoIndex is the key that update and delete use. A value that does not convert, or one of 0
    // or less, throws before any statement is built on it.
    const qint64 key = m_list.fieldByName(QStringLiteral("AutoIndex")).value().toLongLong(&ok);
    if (!ok || key <= 0)
        throw DataError(QStringLiteral("用户记录的序号无效"));
    return key;
}

// ---- module rights --------------------------------------------------------------------------

ModuleRightsTable UserAdministration::uniformRights(bool granted)
{
    // Every right of the single row is set to granted and withheld is empty; the row is then
    // copied once per userModules() entry.
    ModuleRightsRow row;
    row.rights.fill(granted);
    return ModuleRightsTable(userModules().size(), row);
}

ModuleRightsTable UserAdministration::moduleRights(const QString &userId)
{
    // In this result, columns 1 to 5 are the rights and column 6 is content; the loop below reads
    // them by position.
    const ResultSet rows = m_connection.query(
        kCommand, Sql("select Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content from UserOperation where ") + userKey(userId));
    // The table starts fully granted, so a module without a stored row keeps every right.
    ModuleRightsTable table = uniformRights(true);
    const QList<UserModule> &modules = userModules();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString item = rows.value(r, 0).toString().trimmed();
        for (qsizetype m = 0; m < modules.size(); ++m) {
            // Module names match without regard to case against the trimmed Menu_Item. Stored rows
            // naming no module are ignored. If two rows name the same module, the later one wins.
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
    // Listed in the same order as the rights in the select of moduleRights, so a right written at
    // position k is read back at position k.
    static const Sql columns[] = {"Add_it", "delete_it", "config_it", "print_it", "exp_it"};
    const QList<UserModule> &modules = userModules();
    for (qsizetype m = 0; m < modules.size(); ++m) {
        // rights needs at least as many rows as userModules(); at() on a shorter table is out of
        // range.
        const ModuleRightsRow &row = rights.at(m);
        const Sql key = Sql(" where ") + userKey(userId) + " and Menu_Item=" + Sql::trimmedText(modules.at(m).name);
        // The count decides between update and insert, so saving twice leaves one row per user and
        // module instead of duplicates. After saving, every module has a row.
        const ResultSet found = m_connection.query(kCommand, Sql("select count(*) as aaa from UserOperation") + key);
        QList<Sql> values;
        for (int right = 0; right < kModuleRightCount; ++right)
            values.append(Sql::bit(row.rights[size_t(right)]));
        if (found.value(0, 0).toInt() > 0) {
            QList<Sql> sets;
            for (int right = 0; right < kModuleRightCount; ++right)
                sets.append(columns[right] + "=" + values.at(right));
            m_connection.execute(kCommand, Sql("update UserOperation set ") + Sql::join(sets, ",") + ",content=" + Sql::trimmedText(row.withheld) + key);
        } else {
            m_connection.execute(kCommand,
                                 Sql("insert into userOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) values (")
                                     + Sql::trimmedText(userId) + "," + Sql::trimmedText(modules.at(m).name) + "," + Sql::join(values, ",") + ","
                                     + Sql::trimmedText(row.withheld) + ")");
        }
    }
}

// ---- checks ---------------------------------------------------------------------------------

bool UserAdministration::userIdTaken(const QString &userId)
{
    // Text comparisons of the database ignore letter case, so "abc" finds "ABC".
    const ResultSet found = m_connection.query(kCommand, Sql("select count(*) as aaa from UserInfo where ") + userKey(userId));
    return found.value(0, 0).toInt() > 0;
}

int UserAdministration::administratorCount()
{
    // Counts users whose ShopMan holds 是, the same text that currentUser maps to administrator.
    const ResultSet found =
        m_connection.query(kCommand, Sql("select count(*) as aaa from UserInfo where ShopMan=") + Sql::trimmedText(kYes));
    return found.value(0, 0).toInt();
}

bool UserAdministration::isLoggedInUser(const QString &userId) const
{
    // An empty login ID matches nobody. Otherwise both IDs are trimmed and compared without case,
    // so "a01 " matches "A01".
    return !m_login.FUserID.trimmed().isEmpty() && userId.trimmed().compare(m_login.FUserID.trimmed(), Qt::CaseInsensitive) == 0;
}

int UserAdministration::rowOfOtherUser(const QString &userId) const
{
    // recNo() counts from 1 while text() rows count from 0, so the current row is recNo() - 1, and
    // it is skipped. Example: editing recNo 3 to "A01" while row 5 holds "a01 " returns 5.
    const int current = m_list.recNo() - 1;
    const int column = m_list.fieldIndex(QStringLiteral("UserID"));
    for (int row = 0; row < m_list.recordCount(); ++row) {
        if (row != current && m_list.text(row, column).trimmed().compare(userId, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// The checks run in order and the first failure is returned. The duplicate test asks the database
// rather than the loaded list, and its refusal also selects the ID text.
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

// Unlike checkAdd, duplicates are looked for in the loaded list, leaving out the current row, and
// only when the ID really changes.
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
        // The logged-in user may be edited in every field except the ID.
        if (isLoggedInUser(shown.userId))
            return {QStringLiteral("不能修改当前登录用户的用户编号!"), UserRefusal::Focus::UserId, true};
    }
    // Refused only when the shown user is now an administrator, loses the flag, and the database
    // holds one administrator or none. Example: with two administrators the count is 2, so
    // demoting one passes.
    if (shown.administrator && !user.administrator && administratorCount() <= 1)
        return {QStringLiteral("这是最后一位高级管理员,不能取消其\"高级管理员\"权限!")};
    return {};
}

UserRefusal UserAdministration::checkDelete()
{
    // The user checked is the list's current row, not a record passed in.
    const UserRecord shown = currentUser();
    if (isLoggedInUser(shown.userId))
        return {QStringLiteral("不能删除当前登录的用户!")};
    if (shown.administrator && administratorCount() <= 1)
        return {QStringLiteral("不能删除最后一位高级管理员!")};
    return {};
}

// ---- writing --------------------------------------------------------------------------------

Sql UserAdministration::insertStatement(const UserRecord &user) const
{
    const auto text = [](const QString &value) { return Sql::trimmedText(value); };
    // The values below must keep the same order as these names; each optional column is added to
    // both lists at matching positions.
    Sql columns = "UserID,UserName,UserPsw,UserSex,Diploma,Birthday,WorkTime,Tech,Tel,Address,Incumbency,Shopman,"
                  "WholeSale,Oper,MemberSale,Allow_Hang,StoreHouseSale,StoreHouseAllowSale,InvoiceNo,";
    // A new user's password is the hash of newUserPassword(); the record carries no password.
    QList<Sql> values{text(user.userId),     text(user.userName), text(PasswordHash::hash(newUserPassword())),
                      text(user.sex),        text(user.diploma),  text(user.birthday),
                      text(user.workTime),   text(user.tech),     text(user.tel),
                      text(user.address),    text(yesNo(user.mayChangeSalePrice)),
                      text(yesNo(user.administrator)), text(yesNo(user.wholesalePrice)),
                      text(packMenuRights(user.menuFlags)), text(yesNo(user.memberPrice)),
                      Sql::bit(user.allowHang), text(joinQuotedNames(user.queryWarehouses)),
                      text(joinQuotedNames(user.saleWarehouses)), text(user.invoiceNo)};
    if (m_hasEditInPrice) {
        // EditInPrice goes in front of both lists and limMax after InvoiceNo; either way each name
        // stays aligned with its value.
        columns = Sql("EditInPrice,") + columns;
        values.prepend(Sql::bit(user.editInPrice));
    }
    if (m_hasDivisor) {
        columns += "limMax,";
        values.append(Sql::integer(user.divisor));
    }
    columns += "InStock_EnChangePrice,enDisCount";
    values << Sql::bit(user.inStockChangePrice) << Sql::bit(user.allowDiscount);
    return Sql("insert into UserInfo (") + columns + ") Values(" + Sql::join(values, ",") + ")";
}

Sql UserAdministration::updateStatement(const UserRecord &user, qint64 key) const
{
    const auto text = [](const QString &value) { return Sql::trimmedText(value); };
    // Rows are matched by AutoIndex, not UserID, so the same statement can change the ID. UserPsw
    // is not set, so a change keeps the password.
    QList<Sql> sets{Sql("UserId=") + text(user.userId),
                    Sql("UserName=") + text(user.userName),
                    Sql("UserSex=") + text(user.sex),
                    Sql("Diploma=") + text(user.diploma),
                    Sql("Birthday=") + text(user.birthday),
                    Sql("WorkTime=") + text(user.workTime),
                    Sql("Tech=") + text(user.tech),
                    Sql("Tel=") + text(user.tel),
                    Sql("Address=") + text(user.address),
                    Sql("InVoiceNo=") + text(user.invoiceNo),
                    Sql("Incumbency=") + text(yesNo(user.mayChangeSalePrice)),
                    Sql("ShopMan=") + text(yesNo(user.administrator)),
                    Sql("WholeSale=") + text(yesNo(user.wholesalePrice)),
                    Sql("MemberSale=") + text(yesNo(user.memberPrice)),
                    Sql("Allow_Hang=") + Sql::bit(user.allowHang),
                    Sql("enDiscount=") + Sql::bit(user.allowDiscount),
                    Sql("StoreHouseSale=") + text(joinQuotedNames(user.queryWarehouses)),
                    Sql("StoreHouseAllowSale=") + text(joinQuotedNames(user.saleWarehouses)),
                    Sql("Oper=") + text(packMenuRights(user.menuFlags))};
    if (m_hasDivisor)
        sets.append(Sql("limMax=") + Sql::integer(user.divisor));
    if (m_hasEditInPrice)
        sets.append(Sql("EditInprice=") + Sql::bit(user.editInPrice));
    sets.append(Sql("InStock_EnChangePrice=") + Sql::bit(user.inStockChangePrice));
    return Sql("Update Userinfo set ") + Sql::join(sets, ",") + " Where AutoIndex=" + Sql::key(key);
}

void UserAdministration::add(const UserRecord &user, const ModuleRightsTable &rights)
{
    // commit is reached only if the insert and every module row succeed without throwing.
    TransactionScope transaction(m_connection, kCommand);
    m_connection.execute(kCommand, insertStatement(user));
    saveModuleRights(user.userId.trimmed(), rights);
    transaction.commit();
}

void UserAdministration::change(const UserRecord &user, const ModuleRightsTable &rights)
{
    // The old ID and the key are read from the current row before any statement runs.
    const QString oldId = currentUser().userId;
    const QString newId = user.userId.trimmed();
    const qint64 key = currentKey();
    {
        TransactionScope transaction(m_connection, kCommand);
        m_connection.execute(kCommand, updateStatement(user, key));
        // The rights go with the user: none stay behind under the former ID.
        if (newId != oldId)
            m_connection.execute(kCommand, Sql("Delete from UserOperation Where ") + userKey(oldId));
        saveModuleRights(newId, rights);
        transaction.commit();
    }
    // Runs only after commit. If the edited user is the one logged in, the login's divisor takes
    // the new value at once. checkChange keeps that user's ID unchanged, so oldId still matches.
    if (isLoggedInUser(oldId))
        m_login.FSalesDivisor = user.divisor;
}

void UserAdministration::removeCurrent()
{
    // The ID and the key come from the current row: the user row is deleted by key, and its module
    // rows by ID.
    const QString id = currentUser().userId;
    const qint64 key = currentKey();
    TransactionScope transaction(m_connection, kCommand);
    m_connection.execute(kCommand, Sql("Delete from UserInfo Where AutoIndex=") + Sql::key(key));
    m_connection.execute(kCommand, Sql("Delete from UserOperation Where ") + userKey(id));
    transaction.commit();
}

bool UserAdministration::setSystemPassword(const QString &typed)
{
    const QString password = typed.trimmed();
    if (password.isEmpty())
        return false;
    const Sql hash = Sql::trimmedText(PasswordHash::hash(password));
    // The update has no where clause, so if any rows exist every one gets the hash; only an empty
    // table gets an insert.
    const ResultSet count = m_connection.query(kCommand, "select Count(*) as aaa from SysPass");
    if (count.value(0, 0).toInt() > 0)
        m_connection.execute(kCommand, Sql("Update  SysPass set SysPassword=") + hash);
    else
        m_connection.execute(kCommand, Sql("Insert Into SysPass (SysPassword) values (") + hash + ")");
    return true;
}

// ---- stored forms ---------------------------------------------------------------------------

QString UserAdministration::packMenuRights(const QString &flags)
{
    // Flags are cut or padded with N to kMenuRightCount before YNToHex packs them. With three
    // rights, for example, "Y" becomes "YNN" and "YYYY" becomes "YYY".
    QString yn = flags.left(kMenuRightCount);
    yn = yn.leftJustified(kMenuRightCount, QLatin1Char('N'));
    return YNToHex(yn);
}

QString UserAdministration::menuFlagsOf(const QString &storedOper)
{
    // Anything but an upper-case Y, such as y or a blank, becomes N. The result is padded with N,
    // so it always holds kMenuRightCount characters.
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
        // A position past the end of flags counts as withheld. Example: flags "YN" with granted
        // true give the first caption and a comma; with granted false they give every other
        // caption.
        if ((k < flags.size() && flags.at(k) == QLatin1Char('Y')) == granted)
            text += captions.at(k) + QLatin1Char(',');
    }
    // trimmed() leaves the last comma in place; if no caption is selected, the result is just §.
    return text.trimmed() + QStringLiteral("§");
}

} // namespace qwn
