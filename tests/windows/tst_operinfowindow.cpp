/*
 * Qt Test cases that open the user-and-rights window through the shell window registry, against a
 * fixture database, and check the screen, the rows written to UserInfo, UserOperation and SysPass,
 * the messages raised, the field-picker dialog and the printed rights sheet. UsersWindow seeds the
 * database, builds the login and window context, and wraps the window's controls, which it finds
 * by object name. Each test builds a UsersWindow, calls open(), and only then uses select, click,
 * tick or child, since those read the opened window. A fresh ScriptedAnswerer per test records
 * every message shown and supplies scripted answers to questions.
 */
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/TestFiles.h"
#include "tests/app/TestUsers.h"
#include "tests/report/ReportTestSupport.h"
#include "app/DatabaseMaintenance.h"
#include "app/ShellWindows.h"
#include "app/admin/GrantableRights.h"
#include "app/admin/ModuleRightsPanel.h"
#include "app/admin/TfrmLimitOperation.h"
#include "app/admin/TfrmOPerInfo.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/GuardedTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

using namespace qwn;

namespace {

// Query name passed with every statement these tests run on the fixture connection.
const QString kQry = QStringLiteral("UserQry");

// The users window as the menu opens it: the administrator 741 logged in, an administrator boss
// and a cashier cash whose sale warehouse is 'AB', and the warehouses A, AB and 药房.
struct UsersWindow
{
    // Passing false leaves the Cabinet table empty, which withoutWarehousesBothListsStayEmpty
    // relies on.
    explicit UsersWindow(bool warehouses = true)
    {
        SocketConnection &c = set.connection();
        test::addUser(c, QStringLiteral("boss"), QStringLiteral("店长"), QStringLiteral("b1"), true, {1});
        test::addUser(c, QStringLiteral("cash"), QStringLiteral("收银员"), QStringLiteral("c1"), false, {1, 2});
        // The doubled quotes store quoted lists: cash's sale list becomes 'AB' and its query list
        // 'A','药房', which warehousesTickedNameByName reads back into ticks.
        c.execute(kQry, QStringLiteral("update UserInfo set StoreHouseAllowSale='''AB''',StoreHouseSale='''A'',''药房''' where UserID='cash'"));
        c.execute(kQry, QStringLiteral("delete from Cabinet"));
        if (warehouses) {
            for (const char *name : {"A", "AB", "药房"})
                c.execute(kQry, QStringLiteral("insert into Cabinet (Name) values ('%1')").arg(QString::fromUtf8(name)));
        }
        login = set.login();
        // Grants the logged-in user all 74 menu rights as Y, one per line of the window's
        // CheckListBox1.
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        area.resize(1280, 800);
        area.show();
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &c;
        context.modes = &modes;
        registerAllWindows(registry);
    }

    // Returns null when the registry reports Failed; otherwise it looks the window up by object
    // name among the area's sub-windows.
    TfrmOPerInfo *open()
    {
        if (registry.open(QStringLiteral("用户及权限管理"), context) == WindowRegistry::Result::Failed)
            return nullptr;
        window = qobject_cast<TfrmOPerInfo *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmOperInfo")));
        return window;
    }

    // Aborts the whole run with qFatal when a control is missing, so a renamed control cannot pass
    // silently as null.
    template <typename T>
    T *child(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    void click(const char *button) { child<QPushButton>(button)->click(); }
    // Clicks in column 3 of every row whose trimmed UserID matches, then checks that the editor's
    // ID field shows that user; a failing QCOMPARE here returns only from this helper.
    void select(const QString &id)
    {
        ClientDataSet *list = window->list();
        const int column = list->fieldIndex(QStringLiteral("UserID"));
        // A click on the row, which also shows the user when the list already stands on it.
        DataGrid *grid = window->grid();
        for (int row = 0; row < list->recordCount(); ++row) {
            if (list->text(row, column).trimmed() == id)
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 3)).center());
        }
        QCOMPARE(child<QLineEdit>("edtUserID")->text(), id);
    }
    // Texts of the checked lines of the named list, in list order.
    QStringList ticked(const char *listName) const
    {
        QStringList lines;
        auto *list = child<QListWidget>(listName);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->checkState() == Qt::Checked)
                lines << list->item(row)->text();
        }
        return lines;
    }
    // Ticks or unticks the first exact match; QVERIFY fails if no line has that text.
    void tick(const char *listName, const QString &line, bool on = true)
    {
        const QList<QListWidgetItem *> items = child<QListWidget>(listName)->findItems(line, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        items.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // The print's preview among the open windows, or null.
    ReportPreview *preview() const
    {
        // When several previews are open, the last one in sub-window order is returned.
        ReportPreview *found = nullptr;
        for (QMdiSubWindow *sub : area.subWindowList()) {
            if (auto *shown = qobject_cast<ReportPreview *>(sub->widget()))
                found = shown;
        }
        return found;
    }
    // Both read the first cell of the first result row; text trims it, count converts it to an
    // integer.
    QString text(const QString &sql) { return set.connection().query(kQry, sql).value(0, 0).toString().trimmed(); }
    int count(const QString &sql) { return set.connection().query(kQry, sql).value(0, 0).toInt(); }

    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WindowContext context;
    ShellWindowRegistry registry;
    TfrmOPerInfo *window = nullptr;
};

// The rights sheet template from the source tree; a missing file ends the whole run through
// qFatal.
QString kRightsTemplate()
{
    QFile file(QStringLiteral(REPORTS_SOURCE_DIR "/权限输出.frf"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the rights template is missing");
    return QString::fromUtf8(file.readAll());
}

// Every line's text in order, ticked or not.
QStringList lines(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

// init and cleanup wrap each test function, and each data row of a data-driven one, so messages
// never carry over from one case to the next.
class TestOperInfoWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensOnTheFirstUser();
    void withoutWarehousesBothListsStayEmpty();
    void menuRightsStored_data();
    void menuRightsStored();
    void warehousesTickedNameByName();
    void queryListRule_data();
    void queryListRule();
    void addAfterReset();
    void refusalsFocusTheField_data();
    void refusalsFocusTheField();
    void changeToAnotherUsersIdShowsThatUser();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void moduleRightsPanel();
    void picker_data();
    void picker();
    void pickerClosedWithoutAnswerKeepsTheNames();
    void printShowsTheUsersRights();
    void printListsEveryRightOfAnAdministrator();
    void systemPasswordIsSetOnly();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

// The administrator 741 is shown first because the list is opened on that user.
void TestOperInfoWindow::opensOnTheFirstUser()
{
    UsersWindow w;
    TfrmOPerInfo *window = w.open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("用户信息管理"));
    auto *pages = w.child<QTabWidget>("PageControl1");
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE((QStringList{pages->tabText(0), pages->tabText(1), pages->tabText(2)}),
             (QStringList{QStringLiteral("用户信息"), QStringLiteral("操作权限"), QStringLiteral("系统设置")}));
    QCOMPARE(window->grid()->visibleTitles(),
             (QStringList{QStringLiteral("序号"), QStringLiteral("用户编号"), QStringLiteral("用户姓名"), QStringLiteral("性别"),
                          QStringLiteral("文化程度"), QStringLiteral("出生年月"), QStringLiteral("工龄"), QStringLiteral("技术职称"),
                          QStringLiteral("电话"), QStringLiteral("地址"), QStringLiteral("在职"), QStringLiteral("店主")}));
    // The serial number and user ID columns stay frozen while the rest scroll.
    QCOMPARE(window->grid()->frozenColumns(), 2);
    // Row index 2 is cash, with serial number 3, after 741 and boss.
    QCOMPARE(window->grid()->rowTexts({2}).at(0).mid(0, 3), (QStringList{QStringLiteral("3"), QStringLiteral("cash"), QStringLiteral("收银员")}));
    // The list never carries the password hash.
    QCOMPARE(window->list()->fieldIndex(QStringLiteral("UserPsw")), -1);

    QCOMPARE(w.child<QLineEdit>("edtUserID")->text(), QStringLiteral("741"));
    QVERIFY(w.child<QCheckBox>("CbxShopman")->isChecked());
    // The editor's user label is the name followed by the ID in brackets, here the logged-in
    // user's.
    QCOMPARE(w.child<QLineEdit>("edtUser")->text(), w.set.login().FUserName + QStringLiteral("[741]"));
    for (const char *button : {"BtnUserChange", "BtnUserDel", "btnPrint"})
        QVERIFY(w.child<QPushButton>(button)->isEnabled());
    QCOMPARE(lines(w.child<QListWidget>("ListBox1")),
             (QStringList{QStringLiteral("全部仓库"), QStringLiteral("单仓库操作"), QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("药房")}));
    QCOMPARE(lines(w.child<QListWidget>("ListBox2")), (QStringList{QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("药房")}));
    // One line per menu right, matching the 74 characters of FUserMenuRights.
    QCOMPARE(w.child<QListWidget>("CheckListBox1")->count(), 74);
    QCOMPARE(w.child<QListWidget>("CheckListBox1")->item(45)->text(), QStringLiteral("药品利润核算药品验收"));
    QVERIFY(w.child<QLineEdit>("edtSysPassword")->text().isEmpty());
    QVERIFY(w.child<QStatusBar>("StatusBar1")->toolTip().startsWith(QStringLiteral("如：AXXB和AXXXB")));

    // Enter moves on from one field to the next.
    QVERIFY(QTest::qWaitForWindowActive(&w.area));
    w.child<QLineEdit>("edtUserID")->setFocus();
    QTest::keyClick(w.child<QLineEdit>("edtUserID"), Qt::Key_Return);
    // Return on the ID field moves focus to the name field instead of triggering a button.
    QCOMPARE(QApplication::focusWidget(), w.child<QLineEdit>("edtUserName"));

    // 重  填 empties the editor and leaves only 添  加.
    w.click("BtnUserClear");
    // After 重  填 the change button is disabled, so only adding is possible, and no message is
    // raised.
    QVERIFY(w.child<QLineEdit>("edtUserID")->text().isEmpty());
    QVERIFY(!w.child<QPushButton>("BtnUserChange")->isEnabled());
    QVERIFY(w.child<QLineEdit>("edtUser")->text().isEmpty());
    QVERIFY(m_messages->shown().isEmpty());

    // Its controls in order, as a reviewer reads them.
    std::unique_ptr<QWidget> alone(window);
    // alone takes ownership first and the window is then detached from the area, so the snapshot
    // covers the window by itself; alone is declared after w and so deletes the window before the
    // area goes.
    w.area.removeSubWindow(window);
    test::compareWithGolden(test::windowSnapshot(alone.get()), QStringLiteral("tests/windows/golden/users_window.txt"));
}

void TestOperInfoWindow::withoutWarehousesBothListsStayEmpty()
{
    // No Cabinet rows, so neither the query list with its two fixed lines nor the sale list gets
    // any line.
    UsersWindow w(false);
    QVERIFY(w.open());
    QCOMPARE(w.child<QListWidget>("ListBox1")->count(), 0);
    QCOMPARE(w.child<QListWidget>("ListBox2")->count(), 0);
}

void TestOperInfoWindow::menuRightsStored_data()
{
    // Each row sets cash's Oper, opens the window, optionally triggers a popup action, ticks lines
    // by 1-based number, saves, and compares the stored Oper.
    QTest::addColumn<QString>("storedBefore");
    QTest::addColumn<QString>("popup"); // N1, N2 or nothing
    QTest::addColumn<QList<int>>("tick");
    QTest::addColumn<QList<int>>("shown"); // the lines ticked before saving
    QTest::addColumn<QString>("oper");
    // N2 unticks everything, stored as 19 zeros; N1 ticks all, and the 74 bits fill 18 F digits
    // plus C, the last two bits of the 76 unused.
    QTest::newRow("none") << QString() << "N2" << QList<int>() << QList<int>() << QString(19, QLatin1Char('0'));
    QTest::newRow("all") << QString() << "N1" << QList<int>() << QList<int>() << QString(18, QLatin1Char('F')) + QLatin1Char('C');
    QTest::newRow("only 1") << QString() << "N2" << QList<int>{1} << QList<int>() << QLatin1Char('8') + QString(18, QLatin1Char('0'));
    QTest::newRow("only 74") << QString() << "N2" << QList<int>{74} << QList<int>() << QString(18, QLatin1Char('0')) + QLatin1Char('4');
    QTest::newRow("plain YNY shown and saved as hexadecimal")
        << "YNY" << "" << QList<int>() << QList<int>{1, 3} << QLatin1Char('A') + QString(18, QLatin1Char('0'));
}

void TestOperInfoWindow::menuRightsStored()
{
    QFETCH(QString, storedBefore);
    QFETCH(QString, popup);
    QFETCH(QList<int>, tick);
    QFETCH(QList<int>, shown);
    QFETCH(QString, oper);
    UsersWindow w;
    // Without a stored value cash keeps the Oper the fixture gave it.
    if (!storedBefore.isEmpty())
        w.set.connection().execute(kQry, QStringLiteral("update UserInfo set Oper='%1' where UserID='cash'").arg(storedBefore));
    QVERIFY(w.open());
    w.select(QStringLiteral("cash"));
    auto *rights = w.child<QListWidget>("CheckListBox1");
    // The shown lines are checked before any popup or tick changes them.
    if (!shown.isEmpty()) {
        QStringList expected;
        for (int k : shown)
            expected << rights->item(k - 1)->text();
        QCOMPARE(w.ticked("CheckListBox1"), expected);
    }
    // Popup entries are QAction objects found by name and triggered directly.
    if (!popup.isEmpty())
        w.child<QAction>(popup.toLatin1().constData())->trigger();
    for (int k : tick)
        rights->item(k - 1)->setCheckState(Qt::Checked);
    w.click("BtnUserChange");
    QVERIFY(m_messages->shown().isEmpty());
    // Saving succeeds without any message, and the editor is emptied afterwards.
    QCOMPARE(w.text(QStringLiteral("select Oper from UserInfo where UserID='cash'")), oper);
    QVERIFY(!w.child<QPushButton>("BtnUserChange")->isEnabled()); // the editor is emptied after the change
}

void TestOperInfoWindow::warehousesTickedNameByName()
{
    UsersWindow w;
    QVERIFY(w.open());
    w.select(QStringLiteral("cash"));
    // Matching is by whole quoted name, so 'AB' ticks only AB and not A.
    QCOMPARE(w.ticked("ListBox2"), QStringList{QStringLiteral("AB")}); // 'AB' is not "A"
    // The query list comes from StoreHouseSale, 'A','药房', so its two fixed lines stay unticked.
    QCOMPARE(w.ticked("ListBox1"), (QStringList{QStringLiteral("A"), QStringLiteral("药房")}));
    w.tick("ListBox2", QStringLiteral("药房"));
    w.click("BtnUserChange");
    // Ticked names are stored each in single quotes, joined by commas, in list order.
    QCOMPARE(w.text(QStringLiteral("select StoreHouseAllowSale from UserInfo where UserID='cash'")), QStringLiteral("'AB','药房'"));
    QCOMPARE(w.text(QStringLiteral("select StoreHouseSale from UserInfo where UserID='cash'")), QStringLiteral("'A','药房'"));
}

void TestOperInfoWindow::queryListRule_data()
{
    // Each listed line has its box toggled in turn on the query list, starting from an emptied
    // editor.
    QTest::addColumn<QStringList>("clicks"); // lines whose box is clicked, in turn
    QTest::addColumn<QStringList>("ticked");
    const QString all = QStringLiteral("全部仓库");
    const QString one = QStringLiteral("单仓库操作");
    const QString a = QStringLiteral("A");
    const QString ab = QStringLiteral("AB");
    const QString pharmacy = QStringLiteral("药房");
    QTest::newRow("全部仓库 ticks every warehouse") << QStringList{all} << QStringList{all, a, ab, pharmacy};
    QTest::newRow("a warehouse unticked under 全部仓库 comes back") << QStringList{all, ab} << QStringList{all, a, ab, pharmacy};
    QTest::newRow("单仓库操作 cannot be ticked under 全部仓库") << QStringList{all, one} << QStringList{all, a, ab, pharmacy};
    // Ticking 单仓库操作 after single warehouses leaves it ticked alone.
    QTest::newRow("单仓库操作 clears the warehouses") << QStringList{a, pharmacy, one} << QStringList{one};
    QTest::newRow("a warehouse under 单仓库操作 is cleared") << QStringList{one, ab} << QStringList{one};
    // Unticking 全部仓库 again leaves the warehouses it ticked in place.
    QTest::newRow("全部仓库 unticked again keeps the warehouses") << QStringList{all, all} << QStringList{a, ab, pharmacy};
    QTest::newRow("single warehouses") << QStringList{ab} << QStringList{ab};
}

void TestOperInfoWindow::queryListRule()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, ticked);
    UsersWindow w;
    QVERIFY(w.open());
    w.click("BtnUserClear");
    auto *list = w.child<QListWidget>("ListBox1");
    for (const QString &line : clicks) {
        QListWidgetItem *item = list->findItems(line, Qt::MatchExactly).first();
        // Toggling the check state directly, as a click on the box would, lets the window's rule
        // react to each change.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QCOMPARE(w.ticked("ListBox1"), ticked);
    // The sale list knows no such rule.
    w.tick("ListBox2", QStringLiteral("A"));
    // Under the same conditions the sale list keeps exactly what was ticked.
    QCOMPARE(w.ticked("ListBox2"), QStringList{QStringLiteral("A")});
}

void TestOperInfoWindow::addAfterReset()
{
    UsersWindow w;
    QVERIFY(w.open());
    // Showing cash first checks that 重  填 clears a sale list that was ticked.
    w.select(QStringLiteral("cash")); // a user with a sale warehouse is shown first
    w.click("BtnUserClear");
    QVERIFY(w.ticked("ListBox2").isEmpty());
    // With no user in the editor this button changes nothing, as the all-zero Oper below shows.
    w.child<QPushButton>("btnAllRights")->click(); // nothing to tick without a user shown
    // The surrounding spaces are trimmed, since the row is later found as 'nurse'.
    w.child<QLineEdit>("edtUserID")->setText(QStringLiteral(" nurse "));
    w.child<QLineEdit>("edtUserName")->setText(QStringLiteral("护士"));
    w.child<QComboBox>("cbxDiploma")->setCurrentText(QStringLiteral("大专"));
    w.click("BtnUserAdd");
    QVERIFY(m_messages->shown().isEmpty());

    QCOMPARE(w.text(QStringLiteral("select Diploma from UserInfo where UserID='nurse'")), QStringLiteral("大专"));
    // No menu line ticked gives 19 zeros, and no warehouse gives an empty sale list.
    QCOMPARE(w.text(QStringLiteral("select Oper from UserInfo where UserID='nurse'")), QString(19, QLatin1Char('0')));
    QCOMPARE(w.text(QStringLiteral("select StoreHouseAllowSale from UserInfo where UserID='nurse'")), QString());
    QCOMPARE(w.text(QStringLiteral("select ShopMan from UserInfo where UserID='nurse'")), QStringLiteral("否"));
    // 18 UserOperation rows are written for the new user, all with every right set to 0.
    QCOMPARE(w.count(QStringLiteral("select count(*) from UserOperation where UserID='nurse'")), 18);
    QCOMPARE(w.count(QStringLiteral("select count(*) from UserOperation where UserID='nurse' and Add_it+delete_it+config_it+print_it+exp_it>0")), 0);
    // Reloaded and emptied: the new user is listed, the editor waits for the next.
    QCOMPARE(w.window->list()->recordCount(), 4);
    // After the add the list is reloaded with four users and the editor is emptied, disabling 删
    // 除.
    QVERIFY(w.child<QLineEdit>("edtUserID")->text().isEmpty());
    QVERIFY(!w.child<QPushButton>("BtnUserDel")->isEnabled());
}

void TestOperInfoWindow::refusalsFocusTheField_data()
{
    QTest::addColumn<QString>("shown"); // empty: after 重  填
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("selected");
    // Each row names the user shown first (empty for 重  填), the button, the ID and name typed, the
    // single expected message, the field that should take focus and whether its text should be
    // selected.
    QTest::newRow("add: empty ID") << "" << "BtnUserAdd" << " " << "某" << "员工编号不能用空!" << "edtUserID" << false;
    // Cash collides with cash, so the ID check ignores letter case.
    QTest::newRow("add: taken in other letters") << "" << "BtnUserAdd" << "Cash" << "某" << "此员工编号已存在,请重新输入!" << "edtUserID" << true;
    QTest::newRow("add: empty name") << "" << "BtnUserAdd" << "new" << "" << "员工姓名不能用空!" << "edtUserName" << false;
    QTest::newRow("change: empty name") << "cash" << "BtnUserChange" << "cash" << " " << "员工姓名不能用空!" << "edtUserName" << false;
    // Changing the ID of the logged-in user 741 is refused.
    QTest::newRow("change: the logged-in user's ID")
        << "741" << "BtnUserChange" << "7410" << "管理员" << "不能修改当前登录用户的用户编号!" << "edtUserID" << true;
}

void TestOperInfoWindow::refusalsFocusTheField()
{
    QFETCH(QString, shown);
    QFETCH(QString, button);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, selected);
    UsersWindow w;
    QVERIFY(w.open());
    QVERIFY(QTest::qWaitForWindowActive(&w.area));
    // Opening shows 741, so the add rows clear the editor and the change rows select the user to
    // edit.
    if (shown.isEmpty())
        w.click("BtnUserClear");
    else
        w.select(shown);
    w.child<QLineEdit>("edtUserID")->setText(id);
    w.child<QLineEdit>("edtUserName")->setText(name);
    // Counted before the click so that the refusal can be shown to write no rights rows.
    const int rightsBefore = w.count(QStringLiteral("select count(*) from UserOperation"));
    w.click(button.toLatin1().constData());
    QCOMPARE(m_messages->texts(), QStringList{message});
    auto *field = w.child<QLineEdit>(focus.toLatin1().constData());
    QCOMPARE(QApplication::focusWidget(), field);
    // A selection is only expected when the field has text; an empty field cannot hold one.
    QCOMPARE(field->hasSelectedText(), selected && !field->text().isEmpty());
    // Nothing is written: still three users, the same rights rows and cash's name unchanged.
    QCOMPARE(w.count(QStringLiteral("select count(*) from UserInfo")), 3);
    QCOMPARE(w.count(QStringLiteral("select count(*) from UserOperation")), rightsBefore);
    QCOMPARE(w.text(QStringLiteral("select UserName from UserInfo where UserID='cash'")), QStringLiteral("收银员"));
}

void TestOperInfoWindow::changeToAnotherUsersIdShowsThatUser()
{
    UsersWindow w;
    QVERIFY(w.open());
    w.select(QStringLiteral("cash"));
    // BOSS matches boss ignoring case, so the change is refused as a duplicate.
    w.child<QLineEdit>("edtUserID")->setText(QStringLiteral("BOSS"));
    w.click("BtnUserChange");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("此员工编号有重复,请重新输入!")});
    // After the refusal the editor shows the user that already owns the ID instead of cash.
    QCOMPARE(w.child<QLineEdit>("edtUserID")->text(), QStringLiteral("boss"));
    QCOMPARE(w.child<QLineEdit>("edtUserName")->text(), QStringLiteral("店长"));
    QCOMPARE(w.text(QStringLiteral("select UserName from UserInfo where UserID='cash'")), QStringLiteral("收银员"));
}

void TestOperInfoWindow::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("users");
    // OK deletes cash, leaving two users; Cancel keeps all three.
    QTest::newRow("OK") << int(MsgOk) << 2;
    QTest::newRow("Cancel") << int(MsgCancel) << 3;
}

void TestOperInfoWindow::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, users);
    UsersWindow w;
    QVERIFY(w.open());
    w.select(QStringLiteral("cash"));
    // The scripted answer is taken by the confirmation the delete button asks.
    m_messages->answer(answer);
    w.click("BtnUserDel");
    QCOMPARE(m_messages->last().text(), QStringLiteral("你真的要删除[收银员]吗？"));
    QCOMPARE(m_messages->last().caption(), QStringLiteral("警告"));
    QCOMPARE(w.count(QStringLiteral("select count(*) from UserInfo")), users);
    QCOMPARE(w.window->list()->recordCount(), users);
    QVERIFY(w.child<QLineEdit>("edtUserID")->text().isEmpty());

    // The logged-in user is not deleted, and nothing is asked.
    m_messages->clear();
    // Selecting 741 is enough; no answer needs scripting because no question is asked.
    w.select(QStringLiteral("741"));
    w.click("BtnUserDel");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("不能删除当前登录的用户!")});
    QCOMPARE(w.count(QStringLiteral("select count(*) from UserInfo")), users);
}

void TestOperInfoWindow::moduleRightsPanel()
{
    UsersWindow w;
    // A stored row for 库存药品信息 with 增加 and 打印 set and 含税进价; withheld; the other modules have no
    // row.
    w.set.connection().execute(kQry, QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                                                    "values ('cash','库存药品信息',1,0,0,1,0,'含税进价;')"));
    QVERIFY(w.open());
    w.select(QStringLiteral("cash"));
    QCOMPARE(w.child<QLineEdit>("edtUser")->text(), QStringLiteral("收银员[cash]"));
    // 库存药品信息 offers 打印 and 导出 only; its 增加 is greyed yet shown as stored.
    auto *add = w.child<QCheckBox>("chkRight_2_0");
    // chkRight_r_c is row r, right c; column 0 on this module is disabled but still shows the
    // stored 1.
    QVERIFY(!add->isEnabled());
    QVERIFY(add->isChecked());
    QVERIFY(!w.child<QCheckBox>("chkRight_2_1")->isChecked());
    // A module without a UserOperation row is shown with every right granted.
    QVERIFY(w.child<QCheckBox>("chkRight_0_0")->isChecked()); // no row: everything granted
    QCOMPARE(w.child<QLineEdit>("edtWithheld_2")->text(), QStringLiteral("含税进价;"));
    QVERIFY(!w.window->findChild<QPushButton *>(QStringLiteral("btnMore_6"))); // 药品采购管理 has no choices

    // 全不选 clears the stored 增加, then one right on row 7 is granted before saving.
    w.child<QPushButton>("btnNoRights")->click();
    QVERIFY(!add->isChecked());
    w.child<QCheckBox>("chkRight_7_0")->setChecked(true);
    w.click("BtnUserChange");
    // Saving writes all 18 module rows, with exactly one right set across them.
    QCOMPARE(w.count(QStringLiteral("select count(*) from UserOperation where UserID='cash'")), 18);
    // The withheld names of 库存药品信息 survive the save unchanged.
    QCOMPARE(w.count(QStringLiteral("select sum(Add_it+delete_it+config_it+print_it+exp_it) from UserOperation where UserID='cash'")), 1);
    QCOMPARE(w.text(QStringLiteral("select content from UserOperation where UserID='cash' and Menu_Item='库存药品信息'")),
             QStringLiteral("含税进价;"));
}

void TestOperInfoWindow::picker_data()
{
    QTest::addColumn<QString>("withheld");
    // Each step is an action and an optional line to select first, split at the colon.
    QTest::addColumn<QStringList>("steps"); // ">" / "<" with the line selected first as ">:name", ">>", "<<", "2>:name" a double click
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("answer");
    const QStringList choices{QStringLiteral("编号"), QStringLiteral("进价"), QStringLiteral("含税进价"), QStringLiteral("利润")};
    QTest::newRow("nothing withheld, nothing done") << "" << QStringList() << choices << "";
    // Withholding 含税进价 removes both 进价 and 含税进价 from the left list, while the answer keeps only
    // 含税进价;.
    QTest::newRow("含税进价 withheld hides 进价 as well")
        << "含税进价;" << QStringList() << QStringList{QStringLiteral("编号"), QStringLiteral("利润")} << "含税进价;";
    QTest::newRow("one moved right") << "" << QStringList{QStringLiteral(">:利润")}
                                     << QStringList{QStringLiteral("编号"), QStringLiteral("进价"), QStringLiteral("含税进价")} << "利润;";
    QTest::newRow("double click moves right") << "" << QStringList{QStringLiteral("2>:编号")}
                                              << QStringList{QStringLiteral("进价"), QStringLiteral("含税进价"), QStringLiteral("利润")} << "编号;";
    QTest::newRow("all right, one back") << "" << QStringList{QStringLiteral(">>"), QStringLiteral("<:进价")}
                                         << QStringList{QStringLiteral("进价")} << "编号;含税进价;利润;";
    // Lines moved back are appended to the left list in their right-hand order, and an empty right
    // list answers an empty string.
    QTest::newRow("all back empties the answer") << "编号;利润;" << QStringList{QStringLiteral("<<")}
                                                 << QStringList{QStringLiteral("进价"), QStringLiteral("含税进价"), QStringLiteral("编号"),
                                                                QStringLiteral("利润")}
                                                 << "";
    // A withheld name that is not among the choices stays in the answer though it appears on
    // neither side.
    QTest::newRow("a name outside the choices stays withheld") << "旧名" << QStringList() << choices << "旧名;";
    QTest::newRow("> without a selection does nothing") << "" << QStringList{QStringLiteral(">")} << choices << "";
    // The duplicate 编号 makes two right-hand lines; the first < moves one to the end of the left
    // list, the second leaves the other right, so the answer is 编号;.
    QTest::newRow("a line back to the left where it already is stays right")
        << "编号;编号;" << QStringList{QStringLiteral("<:编号"), QStringLiteral("<:编号")}
        << QStringList{QStringLiteral("进价"), QStringLiteral("含税进价"), QStringLiteral("利润"), QStringLiteral("编号")} << "编号;";
}

void TestOperInfoWindow::picker()
{
    QFETCH(QString, withheld);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, left);
    QFETCH(QString, answer);
    const QStringList choices{QStringLiteral("编号"), QStringLiteral("进价"), QStringLiteral("含税进价"), QStringLiteral("利润")};
    // The dialog is built directly with a caption, the choices and the withheld names, with no
    // users window.
    TfrmLimitOperation dialog(QStringLiteral("药品销售查询"), choices, withheld);
    auto *leftList = dialog.findChild<QListWidget *>(QStringLiteral("ListBox1"));
    auto *rightList = dialog.findChild<QListWidget *>(QStringLiteral("ListBox2"));
    for (const QString &step : steps) {
        const QString action = step.section(QLatin1Char(':'), 0, 0);
        const QString line = step.section(QLatin1Char(':'), 1);
        // Steps ending in < select on the right list, all others on the left.
        QListWidget *from = action.endsWith(QLatin1Char('<')) ? rightList : leftList;
        // Without a line the current item is left as it is, so a bare > moves nothing.
        if (!line.isEmpty())
            from->setCurrentItem(from->findItems(line, Qt::MatchExactly).first());
        if (action == QLatin1String(">"))
            dialog.findChild<QPushButton *>(QStringLiteral("btnRight"))->click();
        else if (action == QLatin1String("<"))
            dialog.findChild<QPushButton *>(QStringLiteral("btnLeft"))->click();
        else if (action == QLatin1String(">>"))
            dialog.findChild<QPushButton *>(QStringLiteral("btnAllRight"))->click();
        else if (action == QLatin1String("<<"))
            dialog.findChild<QPushButton *>(QStringLiteral("btnAllLeft"))->click();
        else if (action == QLatin1String("2>"))
            Q_EMIT leftList->itemDoubleClicked(leftList->currentItem());
    }
    // Compared before 确定, which must not alter the lists.
    QCOMPARE(lines(leftList), left);
    // No answer exists until 确定 is clicked.
    QVERIFY(!dialog.answer());
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    // The answer joins each right-hand name with a trailing semicolon.
    QCOMPARE(dialog.answer(), std::optional<QString>(answer));
}

void TestOperInfoWindow::pickerClosedWithoutAnswerKeepsTheNames()
{
    UsersWindow w;
    w.set.connection().execute(kQry, QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                                                    "values ('cash','药品销售查询',1,1,1,1,1,'利润;')"));
    QVERIFY(w.open());
    w.select(QStringLiteral("cash"));
    QString caption;
    // The handler runs on the next modal dialog: it moves everything left and closes without 确定.
    test::onNextModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        dialog->findChild<QPushButton *>(QStringLiteral("btnAllLeft"))->click();
        dialog->close(); // not by 确定
    });
    // btnMore_1 opens the picker for row 1, 药品销售查询, whose caption the handler records.
    w.click("btnMore_1");
    QCOMPARE(caption, QStringLiteral("药品销售查询"));
    // Closing without 确定 leaves the withheld names as stored.
    QCOMPARE(w.child<QLineEdit>("edtWithheld_1")->text(), QStringLiteral("利润;"));

    // This time 确定 follows moving everything left, so the field is emptied.
    test::onNextModal([](QWidget *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("btnAllLeft"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    w.click("btnMore_1");
    QCOMPARE(w.child<QLineEdit>("edtWithheld_1")->text(), QString());
}

void TestOperInfoWindow::printShowsTheUsersRights()
{
    UsersWindow w;
    // The template is written where the print looks for it, and removed again further down.
    test::writeTemplate(QStringLiteral("权限输出.frf"), kRightsTemplate());
    // The Oper starting with C grants the first two menu lines, which the sheet lists as
    // 零售业务,批发销售.
    w.set.connection().execute(kQry, QStringLiteral("update UserInfo set Tel='0571-1234',InVoiceNo='X9',Oper='C00000000000000000' where UserID='cash'"));
    w.set.connection().execute(kQry, QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                                                    "values ('cash','药品销售查询',0,1,0,1,0,'利润;')"));
    QVERIFY(w.open());
    w.select(QStringLiteral("cash"));
    // A setting changed in the editor but not saved still appears on the print.
    w.child<QCheckBox>("cbxAllowHang")->setChecked(true);
    w.click("btnPrint");
    QVERIFY(m_messages->shown().isEmpty());
    ReportPreview *preview = w.preview();
    QVERIFY(preview);
    // The preview is saved as PDF so that its text can be searched.
    const QString pdf = w.set.home().path() + QStringLiteral("rights.pdf");
    QVERIFY(preview->saveAsPdf(pdf));
    const QString text = test::pdfText(pdf);
    // The sheet shows the user's details, sale list, granted and limited menu rights, and the
    // module row with its withheld names.
    for (const QString &expected : {QStringLiteral("cash"), QStringLiteral("收银员"), QStringLiteral("0571-1234"), QStringLiteral("X9"),
                                    QStringLiteral("'AB'"), QStringLiteral("零售业务,批发销售,§"), QStringLiteral("销售退货,"),
                                    QStringLiteral("药品销售查询"), QStringLiteral("利润;")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in ") + text));
    // 挂帐 ticked in the editor, the other options not.
    QCOMPARE(text.count(QStringLiteral("√")), 1 + 2); // and 删除, 打印 of the module row

    // Without the template nothing happens.
    QFile::remove(w.set.home().path() + QStringLiteral("Reports/权限输出.frf"));
    // Without the template the click opens no window and shows no message.
    const qsizetype windows = w.area.subWindowList().size();
    w.click("btnPrint");
    QCOMPARE(w.area.subWindowList().size(), windows);
    QVERIFY(m_messages->shown().isEmpty());
}

// The administrator holds all 74 menu rights: the sheet lists every one of them whole under 受权操作,
// its box growing down the page, and nothing runs over the texts below it.
void TestOperInfoWindow::printListsEveryRightOfAnAdministrator()
{
    UsersWindow w;
    test::writeTemplate(QStringLiteral("权限输出.frf"), kRightsTemplate());
    QVERIFY(w.open());
    QCOMPARE(w.child<QLineEdit>("edtUserID")->text(), QStringLiteral("741"));
    // Opening on 741 ticks every line, in the order menuRightCaptions gives.
    QCOMPARE(w.ticked("CheckListBox1"), menuRightCaptions());
    w.click("btnPrint");
    QVERIFY(m_messages->shown().isEmpty());
    ReportPreview *preview = w.preview();
    QVERIFY(preview);
    const QString pdf = w.set.home().path() + QStringLiteral("rights.pdf");
    QVERIFY(preview->saveAsPdf(pdf));
    // All 74 captions still fit on one page.
    QCOMPARE(test::pdfPageCount(pdf), 1);

    const QString drawn = test::pdfDrawnText(pdf);
    // The drawn text must hold all captions in order, comma-joined and ending ,§, between the 受权操作
    // and 限权操作 labels.
    const QString granted = menuRightCaptions().join(QLatin1Char(',')) + QStringLiteral(",§");
    QVERIFY2(drawn.contains(QStringLiteral("受权操作") + granted + QStringLiteral("限权操作§")), qPrintable(drawn));
    // Any word drawn outside its cell on the report's pages is returned, so an empty result means
    // no overlap.
    const QString overlap = test::pdfWordsOutsideTheirCell(pdf, preview->pageView()->report().pages);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

void TestOperInfoWindow::systemPasswordIsSetOnly()
{
    UsersWindow w;
    QVERIFY(w.open());
    auto *box = w.child<QLineEdit>("edtSysPassword");
    // Blank input, even of spaces, is refused with a message and nothing goes into SysPass.
    box->setText(QStringLiteral("  "));
    w.click("Button1");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("请输入系统密")});
    QCOMPARE(w.count(QStringLiteral("select count(*) from SysPass")), 0);

    m_messages->clear();
    box->setText(QStringLiteral("Sys9"));
    w.click("Button1");
    QVERIFY(m_messages->shown().isEmpty());
    // Stored as a hash, which the server alone reads and checks.
    QCOMPARE(w.set.connection().checkSystemPassword(QStringLiteral("Sys9")), LogonOutcome::LoggedOn);
    // Maintenance is given the connection and the stored password Sys9 with a callback that always
    // answers false, and is expected to end as NotConfirmed.
    DatabaseMaintenance maintenance(w.set.connection(), QStringLiteral("系统管理员"));
    QCOMPARE(maintenance.purge(QStringLiteral("Sys9"), [] { return false; }), DatabaseMaintenance::PurgeOutcome::NotConfirmed);

    // Opened again, the box shows nothing of the stored password.
    w.window->close();
    // QTRY_VERIFY waits for the window to be gone before it is opened afresh.
    QTRY_VERIFY(!ShellWindowRegistry::findWindow(&w.area, QStringLiteral("frmOPerInfo")));
    QVERIFY(w.open());
    // The reopened box is empty, so the stored password is never shown.
    QVERIFY(w.child<QLineEdit>("edtSysPassword")->text().isEmpty());
}

// Generates main, which runs the TestOperInfoWindow slots in order.
QWN_TEST_MAIN(TestOperInfoWindow)
#include "tst_operinfowindow.moc"
