/*
 * Opens the windows behind menu commands and finds open ones in the MDI area. A command's row from
 * menuItemTable must pass menu rights, module rights, an optional administrator check and the
 * closing of another window before it opens modally or as an MDI child, through the factory
 * registered for its class name. An open MDI window of the same component name is reused when it
 * shows the command's mode, otherwise replaced. Control settings then run in two passes, focus
 * last.
 */
#include "app/windows/ShellWindowRegistry.h"
#include "common/DataErrorText.h"
#include "data/DataError.h"
#include "common/login/LoginState.h"
#include "app/windows/MenuItemTable.h"
#include "platform/services/MessageService.h"
#include "common/ModuleRights.h"
#include "common/login/RightsCodec.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "common/widgets/WindowModes.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>

#include <memory>

namespace qwn {

namespace {

// Names the window property that records the mode a window was made for; ModeField::None gives
// nullptr, so no property is set and a ModeField test fails.
const char *modeProperty(MenuCommand::ModeField field)
{
    switch (field) {
    case MenuCommand::ModeField::ChangePrice:
        return "FChangePriceMode";
    case MenuCommand::ModeField::Payable:
        return "FPayableMode";
    case MenuCommand::ModeField::StockTake:
        return "FStockTakeMode";
    case MenuCommand::ModeField::None:
        break;
    }
    return nullptr;
}

// A null WindowModes or ModeField::None leaves every field as it is.
void storeMode(const MenuCommand &item, WindowModes *modes)
{
    if (!modes)
        return;
    switch (item.modeField) {
    case MenuCommand::ModeField::ChangePrice:
        modes->FChangePriceMode = item.modeValue;
        break;
    case MenuCommand::ModeField::Payable:
        modes->FPayableMode = item.modeValue;
        break;
    case MenuCommand::ModeField::StockTake:
        modes->FStockTakeMode = item.modeValue;
        break;
    case MenuCommand::ModeField::None:
        break;
    }
}

// A flag is a 1-based position in a Y/N string, and rights in another form go through HexToYN
// first. Example: rights "NYN", flag 2 reads 'Y' and is granted; flag 4 lies past the end and is
// refused. A flag of zero or less is always granted.
bool flagGranted(const QString &menuRights, int flag)
{
    if (flag <= 0)
        return true;
    QString flags = menuRights.trimmed();
    if (!flags.startsWith(QLatin1Char('Y')) && !flags.startsWith(QLatin1Char('N')))
        flags = HexToYN(flags);
    return flag <= flags.size() && flags.at(flag - 1) == QLatin1Char('Y');
}

QMdiSubWindow *findSubWindow(QMdiArea *area, const QString &componentName)
{
    if (!area)
        return nullptr;
    const QList<QMdiSubWindow *> windows = area->subWindowList();
    for (QMdiSubWindow *sub : windows) {
        if (sub->widget() && sub->widget()->objectName().compare(componentName, Qt::CaseInsensitive) == 0)
            return sub;
    }
    return nullptr;
}

// The search covers all descendants, and a missing name is logged, so a setting naming a control
// the window lacks shows up in the warnings.
QWidget *control(QWidget *window, const QString &name)
{
    QWidget *found = window->findChild<QWidget *>(name);
    if (!found)
        qWarning("%s has no control %s", qPrintable(window->objectName()), qPrintable(name));
    return found;
}

// The page control that holds the page, and the page's index in it.
QTabWidget *pageControlOf(QWidget *window, QWidget *page, int *index)
{
    // Tries every page control of the window; callers trust *index only when a page control is
    // returned.
    const QList<QTabWidget *> pageControls = window->findChildren<QTabWidget *>();
    for (QTabWidget *pages : pageControls) {
        *index = pages->indexOf(page);
        if (*index >= 0)
            return pages;
    }
    return nullptr;
}

// Widgets other than labels, line edits and combo boxes read as empty, so a ControlText test on
// them matches only an empty text.
QString controlText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    return QString();
}

void setControlText(QWidget *widget, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // A listed item is selected; an editable combo box takes unlisted text, and a fixed one
        // keeps its selection and warns.
        const int index = combo->findText(text);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            qWarning("%s offers no %s", qPrintable(widget->objectName()), qPrintable(text));
    }
}

// A control or page that cannot be found answers false, so the open window is replaced rather than
// reused.
bool showsMode(QWidget *window, const MenuCommand &item)
{
    const ModeTest &test = item.keepWhen;
    switch (test.kind) {
    case ModeTest::Kind::None:
        return true;
    case ModeTest::Kind::Caption:
        return window->windowTitle().trimmed() == test.text;
    case ModeTest::Kind::ControlText: {
        QWidget *widget = control(window, test.control);
        return widget && controlText(widget).trimmed() == test.text;
    }
    case ModeTest::Kind::TabVisible:
    case ModeTest::Kind::TabHidden: {
        QWidget *page = control(window, test.control);
        int index = -1;
        QTabWidget *pages = page ? pageControlOf(window, page, &index) : nullptr;
        if (!pages)
            return false;
        return pages->isTabVisible(index) == (test.kind == ModeTest::Kind::TabVisible);
    }
    case ModeTest::Kind::ModeField: {
        const char *name = modeProperty(item.modeField);
        return name && window->property(name).isValid() && window->property(name).toInt() == item.modeValue;
    }
    }
    return false;
}

// A true focusPass runs only Focus settings, and a false one runs all the others, so focus can be
// given after the window is shown. A Caption setting needs no control.
void applySettings(QWidget *window, const MenuCommand &item, bool focusPass)
{
    using Action = ControlSetting::Action;
    for (const ControlSetting &setting : item.settings) {
        if ((setting.action == Action::Focus) != focusPass)
            continue;
        if (setting.action == Action::Caption) {
            window->setWindowTitle(setting.text);
            continue;
        }
        QWidget *widget = control(window, setting.control);
        if (!widget)
            continue;
        switch (setting.action) {
        case Action::Text:
            setControlText(widget, setting.text);
            break;
        case Action::TabCaption:
        case Action::HideTab:
        case Action::ActivePage: {
            int index = -1;
            // A page that no tab widget holds makes its tab setting do nothing.
            QTabWidget *pages = pageControlOf(window, widget, &index);
            if (!pages)
                break;
            if (setting.action == Action::TabCaption)
                pages->setTabText(index, setting.text);
            else if (setting.action == Action::HideTab)
                pages->setTabVisible(index, false);
            else
                pages->setCurrentIndex(index);
            break;
        }
        case Action::Show:
            widget->setVisible(true);
            break;
        case Action::Hide:
            widget->setVisible(false);
            break;
        case Action::Enable:
            widget->setEnabled(true);
            break;
        case Action::Disable:
            widget->setEnabled(false);
            break;
        case Action::Focus:
            widget->setFocus();
            break;
        case Action::Caption:
            break;
        }
    }
}

void bringToFront(QMdiArea *area, QMdiSubWindow *sub)
{
    if (sub->isHidden())
        sub->show();
    area->setActiveSubWindow(sub);
    sub->raise();
}

} // namespace

void ShellWindowRegistry::registerWindow(const QString &className, const QString &componentName, Factory factory)
{
    m_registered.insert(className, {componentName, std::move(factory)});
}

QString ShellWindowRegistry::componentNameOf(const QString &className) const
{
    const auto it = m_registered.constFind(className);
    return it != m_registered.constEnd() ? it->componentName : QString();
}

QWidget *ShellWindowRegistry::findWindow(const QString &componentName) const
{
    return findWindow(m_context.mdiArea, componentName);
}

// Takes the first row in table order whose registered component name matches without regard to
// case; an empty mode accepts that row, any other mode must equal the row's key.
WindowRegistry::Result ShellWindowRegistry::openWindow(const QString &componentName, const QString &mode)
{
    for (const MenuCommand &item : menuItemTable()) {
        if (componentNameOf(item.className).compare(componentName, Qt::CaseInsensitive) == 0
            && (mode.isEmpty() || item.key == mode))
            return open(item.key);
    }
    return Result::UnknownItem;
}

QStringList ShellWindowRegistry::itemKeys() const
{
    QStringList keys;
    for (const MenuCommand &item : menuItemTable())
        keys << item.key;
    return keys;
}

// Both flag and alsoFlag must be granted; an unknown key is never enabled.
bool ShellWindowRegistry::isEnabled(const QString &itemKey, const LoginState &login)
{
    const MenuCommand *item = menuCommand(itemKey);
    return item && flagGranted(login.FUserMenuRights, item->flag) && flagGranted(login.FUserMenuRights, item->alsoFlag);
}

QWidget *ShellWindowRegistry::findWindow(QMdiArea *area, const QString &componentName)
{
    QMdiSubWindow *sub = findSubWindow(area, componentName);
    return sub ? sub->widget() : nullptr;
}

// The checks stop at the first that fails, in this order: known key, login with menu rights,
// module rights, administrator confirmation, closing closeFirst.
WindowRegistry::Result ShellWindowRegistry::open(const QString &itemKey, const WindowContext &context)
{
    const MenuCommand *item = menuCommand(itemKey);
    if (!item)
        return Result::UnknownItem;
    if (!context.login || !isEnabled(itemKey, *context.login))
        return Result::NotEnabled;
    try {
        if (!item->rightsModule.isEmpty()) {
            // The fetched module rights replace those stored on the login.
            context.login->gModuleRights = getFormRights(*context.connection, context.login->FUserID, item->rightsModule);
            if (context.login->gModuleRights.contains(item->withheldName)) {
                MessageService::notice(QStringLiteral("你无权操作本功能，请与系统管理员联系"), context.owner);
                return Result::Refused;
            }
        }
        if (item->administratorCheck
            && !confirmAdministrator(context.owner, QStringLiteral("零售退货操作权限验证!"),
                                     QStringLiteral("此用户不是管理员不能进行此操作！"), true))
            return Result::Refused;
        // The point of sale and the return till share the current customer; one closes the other.
        if (!item->closeFirst.isEmpty()) {
            // If the other window refuses to close, nothing opens.
            if (QMdiSubWindow *other = findSubWindow(context.mdiArea, item->closeFirst); other && !other->close())
                return Result::Refused;
        }
        return item->pattern == MenuCommand::Pattern::Modal ? openModal(*item, context) : openMdi(*item, context);
    } catch (const DataError &error) {
        MessageService::error(dataErrorText(error), QStringLiteral("错误"), context.owner);
    } catch (const std::exception &error) {
        MessageService::error(QString::fromLocal8Bit(error.what()), QStringLiteral("错误"), context.owner);
    }
    return Result::Failed;
}

QWidget *ShellWindowRegistry::create(const MenuCommand &item, const WindowContext &context)
{
    const auto it = m_registered.constFind(item.className);
    if (it == m_registered.constEnd())
        return nullptr;
    // The factory's copy of the context points at this registry, so the new window can open others
    // through it.
    WindowContext own = context;
    own.windows = this;
    return it->factory(own);
}

WindowRegistry::Result ShellWindowRegistry::openMdi(const MenuCommand &item, const WindowContext &context)
{
    const QString componentName = componentNameOf(item.className);
    if (componentName.isEmpty() || !context.mdiArea)
        return Result::Failed;
    bool recreated = false;
    // A Plain command reuses any open window of the component; the others only one that shows
    // their mode.
    if (QMdiSubWindow *open = findSubWindow(context.mdiArea, componentName)) {
        if (item.pattern == MenuCommand::Pattern::Plain || showsMode(open->widget(), item)) {
            // Invoked by name, so a window without LoadNotices is brought forward unreloaded.
            if (item.reloadWhenOpen)
                QMetaObject::invokeMethod(open->widget(), "LoadNotices");
            bringToFront(context.mdiArea, open);
            return Result::BroughtToFront;
        }
        // Another mode: the window goes without its closing question, and what was typed in it
        // goes with it. It is taken out of the area now and deleted once control returns to the
        // event loop, so a command run from inside it does not pull the window from under itself.
        context.mdiArea->removeSubWindow(open);
        open->hide();
        open->deleteLater();
        recreated = true;
    }
    // Stored before the factory runs, so the new window can read its mode from the shared
    // WindowModes.
    storeMode(item, context.modes);
    // Owned here until the area takes it, so an exception before then frees the window.
    std::unique_ptr<QWidget> window(create(item, context));
    if (!window)
        return Result::Failed;
    if (const char *name = modeProperty(item.modeField))
        window->setProperty(name, item.modeValue);
    applySettings(window.get(), item, false);
    QMdiSubWindow *sub = context.mdiArea->addSubWindow(window.release());
    sub->show();
    applySettings(sub->widget(), item, true);
    context.mdiArea->setActiveSubWindow(sub);
    return recreated ? Result::Recreated : Result::Created;
}

WindowRegistry::Result ShellWindowRegistry::openModal(const MenuCommand &item, const WindowContext &context)
{
    storeMode(item, context.modes);
    // Cleared before the dialog runs; relogin follows only if the flag is set again by the time
    // exec returns.
    if (item.reloginAfterHandover)
        context.login->FReloginAfterHandover = false;
    // A QPointer turns null if the dialog is destroyed while it runs, so the deletes below then do
    // nothing.
    QPointer<QWidget> window = create(item, context);
    auto *dialog = qobject_cast<QDialog *>(window.data());
    if (!dialog) {
        delete window.data();
        return Result::Failed;
    }
    // Passing the dialog's own flags plus Qt::Dialog keeps it a separate window rather than a
    // child widget inside the owner.
    if (!dialog->parentWidget() && context.owner)
        dialog->setParent(context.owner, dialog->windowFlags() | Qt::Dialog);
    applySettings(dialog, item, false);
    applySettings(dialog, item, true);
    dialog->exec();
    // The command has read what it needs; the dialog is not kept until the main window goes.
    delete window.data();
    if (item.reloginAfterHandover && context.login->FReloginAfterHandover && context.relogin)
        context.relogin();
    return Result::ShownModal;
}

} // namespace qwn
