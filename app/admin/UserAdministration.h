#pragma once

#include "app/admin/GrantableRights.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace qwn {

class ClientDataSet;
class SocketConnection;
class Sql;
struct LoginState;

// A user as the users window edits it.
struct UserRecord
{
    QString userId;
    QString userName;
    QString sex;
    QString diploma;
    QString birthday;
    QString workTime;
    QString tech;
    QString tel;
    QString address;
    QString invoiceNo;
    bool mayChangeSalePrice = false; // Incumbency
    bool administrator = false;      // ShopMan
    bool wholesalePrice = false;     // WholeSale
    bool memberPrice = false;        // MemberSale
    bool allowHang = false;          // Allow_Hang
    bool allowDiscount = false;      // enDisCount
    bool editInPrice = false;        // EditInPrice
    bool inStockChangePrice = false; // InStock_EnChangePrice
    int divisor = 0;                 // limMax, 0..7
    QString menuFlags;               // one 'Y' or 'N' per menu right
    QStringList queryWarehouses;     // the ticked lines of 允许查询仓库, in list order
    QStringList saleWarehouses;
};

// One module's rights of a user: the five boxes and the withheld names, each followed by ";".
struct ModuleRightsRow
{
    std::array<bool, kModuleRightCount> rights{};
    QString withheld;
};
// One row per module, in the order of userModules().
using ModuleRightsTable = QList<ModuleRightsRow>;

// Why an add, change or delete is not done: the message, where the focus goes, and the list row
// that is shown first. An empty message lets it go ahead.
struct UserRefusal
{
    enum class Focus { None, UserId, UserName };
    QString message;
    Focus focus = Focus::None;
    bool selectText = false;
    int showRow = -1;
    explicit operator bool() const { return !message.isEmpty(); }
};

// The users of the account set and their rights, without widgets: the list, the checks of add,
// change and delete, and the statements, each action with its module rights in one transaction.
// Statements name their columns: the password hash never reaches the client.
class UserAdministration
{
public:
    UserAdministration(ClientDataSet &list, SocketConnection &connection, LoginState &login);

    // Finds out whether the set's UserInfo has limMax and EditInPrice, then lists the users.
    void open();
    void reload();
    bool hasDivisor() const { return m_hasDivisor; }
    bool hasEditInPrice() const { return m_hasEditInPrice; }
    static Sql listStatement(bool divisor, bool editInPrice);
    // Every module right of one user, for the printed rights.
    static Sql rightsStatement(const QString &userId);

    // The user of the list's current row; the row's key.
    UserRecord currentUser() const;
    qint64 currentKey() const;

    // The user's rights per module; a module without a row grants everything.
    ModuleRightsTable moduleRights(const QString &userId);
    static ModuleRightsTable uniformRights(bool granted);

    UserRefusal checkAdd(const UserRecord &user);
    UserRefusal checkChange(const UserRecord &user);
    UserRefusal checkDelete();

    // Each writes the user and its 18 module rows in one transaction; throws DataError.
    void add(const UserRecord &user, const ModuleRightsTable &rights);
    // Changes the current row; an ID change takes the module rows along to the new ID.
    void change(const UserRecord &user, const ModuleRightsTable &rights);
    void removeCurrent();

    // Stores the hash of the trimmed text; false for an empty text.
    bool setSystemPassword(const QString &typed);

    // Stored forms.
    static QString packMenuRights(const QString &flags);
    static QString menuFlagsOf(const QString &storedOper);
    // The captions of the granted (or withheld) menu rights, each followed by ",", then "§".
    static QString menuRightsText(const QString &flags, bool granted);

private:
    Sql insertStatement(const UserRecord &user) const;
    Sql updateStatement(const UserRecord &user, qint64 key) const;
    void saveModuleRights(const QString &userId, const ModuleRightsTable &rights);
    bool columnExists(const QString &column);
    bool userIdTaken(const QString &userId);
    int administratorCount();
    bool isLoggedInUser(const QString &userId) const;
    int rowOfOtherUser(const QString &userId) const;

    ClientDataSet &m_list;
    SocketConnection &m_connection;
    LoginState &m_login;
    bool m_hasDivisor = false;
    bool m_hasEditInPrice = false;
};

} // namespace qwn
