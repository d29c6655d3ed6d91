#pragma once

#include <QString>

namespace qwn {

// Which login dialog runs and how it shows itself. The numbers are the ones the login windows
// have always been told apart by.
enum class LoginMode {
    First = 0,              // the first login at start-up (the account-set list)
    LogOff = 101,           // 用户注消: the short login, captioned 注销
    Relogin = 102,          // 用户登录 and the tool button 登录: the short login, captioned 重新登录
    ChangeAccountSet = 111, // 更换帐套: the account-set list without shut-down and management
    Management = 222,       // 帐套管理: the account-set list with its management
};

// Who is logged in, with which rights, into which account set, and the per-database options
// read at login. Every window reads it when it is created and when it posts. Each field holds
// its value before the first login until a login fills it.
struct LoginState
{
    QString FUserName;        // "未登入" after leaving the first login or logging off
    QString FUserID;
    QString FUserMenuRights;  // Y/N flags once applied
    bool FIsAdmin = false;    // UserInfo.ShopMan = "是", nothing else
    bool FAllowWholesalePrice = false;
    bool FAllowMemberPrice = false;
    bool FMayChangeSalePrice = false;
    QString FAllowDiscount;   // "1" allows discounts
    int FAllowHang = 0;       // 1 allows sales on account
    QString FQueryWarehouses; // quoted warehouse names the user may query
    QString FSaleWarehouses;  // quoted warehouse names the user may sell from
    QString FUserInvoiceNo;   // the hidden-invoice code
    int FSalesDivisor = 0;
    int FInStockChangePrice = 0;
    int FEditInPrice = 0;

    QString FOnlineUser;
    QString FOnlineHost;
    QString FOnlineIP;
    QString FLogonTimeText;   // "2004-03-05 14:07:09,星期五"
    int FLoggedIn = 0;
    QString FPrevUserName;
    QString FPrevLogonTime;
    LoginMode FLoginMode = LoginMode::First;
    bool FFirstActivate = true;

    bool FUnitInfoFound = false;
    QString FCompanyName;
    QString FCompanyAddress;
    QString FCompanyTel;

    bool FNoBatchStockTake = false;
    int FStockTakeMethod = 0;
    bool FRecordSplitSales = false;
    bool FBillAddSerial = false;
    bool FBillPrintTotals = false;
    bool FReloginAfterHandover = false;

    QString gDatabaseName;
    QString gAccountSetName;
    QString gBaseCaption;
    QString gCompanyName;
    QString gLevelRule = QStringLiteral("1211");
    int gLevelDigits1 = 0;
    int gLevelDigits2 = 0;
    int gLevelDigits3 = 0;
    int gLevelDigits4 = 0;
    int gBillMaxRow = 100;
    int gBillMaxRowLess1 = 99;
    // The module rights of the window a menu command opens ("ADD,DELETE,..." and the withheld
    // names), stored before the window is made; that window reads its rights from here.
    QString gModuleRights;

    static const QString kNotLoggedIn;   // "未登入"
    static const QString kNoMenuRights;  // 25 zeros: every menu item off
};

} // namespace qwn
