#pragma once

#include "app/windows/WindowContext.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace qwn {

struct MenuCommand;

// Opens the window of a menu command. The main window calls open() with the caption of the
// clicked item (a tool button with the caption of the item it stands for):
//   "零售业务(POS)" ... "系统参数设置" of the eight business menus, their sub-items by their own
//   caption ("合同录入", "库存盘点", "采购单查询", "客户/会员信息设置", ...), and "公告板",
//   "修改密码", "选择数据库服务器", "关于(&A)...". itemKeys() lists them all.
// Tool buttons: "销售" -> "批发销售", "入库" -> "药品采购入库", "库存" -> "库存药品查询",
// "统计" -> "药品销售查询", "权限" -> "用户及权限管理", "关于" -> "关于(&A)...", "公告" -> "公告板".
//
// A business window is an MDI child of the context's area, found by its component name (without
// regard to case): an open one comes to the front; one open in another mode is freed at once,
// without its closing question, and made anew. A dialog is made at every use with the context's
// owner as parent, shown modally and freed when the command has read it. A command the login
// does not enable does nothing; a withheld module right or a failed administrator check tells
// the user through the message service.
class WindowRegistry
{
public:
    // Makes a window of one class. Windows whose factory is not set open as stand-ins that carry
    // the component name, caption and named controls of their class.
    using Factory = std::function<QWidget *(const WindowContext &context)>;

    enum class Result {
        Created,        // a new window was made and shown
        BroughtToFront, // the open window was reused
        Recreated,      // the open window showed another mode; it was freed and made anew
        ShownModal,     // a dialog was shown and has closed
        NotEnabled,     // the login does not enable the command; nothing happened
        Refused,        // the user was told why not, left the credentials dialog, or a window would not close
        Failed,         // the window could not be made; the error was shown
        UnknownItem,
    };

    WindowRegistry();

    // Replaces the stand-in of a class (or an earlier factory) with the finished window.
    void setFactory(const QString &className, Factory factory);

    Result open(const QString &itemKey, const WindowContext &context);

    QStringList itemKeys() const;
    // Whether the login enables the command: its menu-right flag and any flag it depends on.
    static bool isEnabled(const QString &itemKey, const LoginState &login);
    // The open MDI child with the component name, or nullptr.
    static QWidget *findWindow(QMdiArea *area, const QString &componentName);

private:
    QWidget *create(const MenuCommand &item, const WindowContext &context);
    Result openMdi(const MenuCommand &item, const WindowContext &context);
    Result openModal(const MenuCommand &item, const WindowContext &context);

    QHash<QString, Factory> m_factories;
};

} // namespace qwn
