#pragma once

#include "common/widgets/WindowContext.h"
#include "common/widgets/WindowRegistry.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QMdiArea;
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
class ShellWindowRegistry : public WindowRegistry
{
public:
    // The context that windows opened through openWindow() receive, and that open() without one uses.
    void setContext(const WindowContext &context) { m_context = context; }

    void registerWindow(const QString &className, const QString &componentName, Factory factory) override;
    QWidget *findWindow(const QString &componentName) const override;
    Result openWindow(const QString &componentName, const QString &mode = QString()) override;

    // Runs the menu command with the caption.
    Result open(const QString &itemKey) { return open(itemKey, m_context); }
    Result open(const QString &itemKey, const WindowContext &context);

    // The classes registered as finished windows.
    QStringList registeredClasses() const { return m_registered.keys(); }

    QStringList itemKeys() const;
    // Whether the login enables the command: its menu-right flag and any flag it depends on.
    static bool isEnabled(const QString &itemKey, const LoginState &login);
    // The open MDI child of the area with the component name, or nullptr.
    static QWidget *findWindow(QMdiArea *area, const QString &componentName);

private:
    struct Registered
    {
        QString componentName;
        Factory factory;
    };

    QWidget *create(const MenuCommand &item, const WindowContext &context);
    QString componentNameOf(const QString &className) const;
    Result openMdi(const MenuCommand &item, const WindowContext &context);
    Result openModal(const MenuCommand &item, const WindowContext &context);

    QHash<QString, Registered> m_registered;
    WindowContext m_context;
};

} // namespace qwn
