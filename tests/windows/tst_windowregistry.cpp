/*
 * Tests ShellWindowRegistry as a main window uses it. A Shell fixture builds a WindowContext over
 * a shown QMdiArea, a copied LoginState with every menu flag set, the WindowModes and a relogin
 * counter, then opens menu commands by key. Each open returns a Result, which the tests compare
 * against the area's subwindows, the stored mode fields, the messages the ScriptedAnswerer
 * captured and, for modal commands, what an onNextModal hook observed before closing the dialog.
 * One account set serves the whole class, and init clears UserOperation between tests.
 */
#include "tests/support/AccountSetFixture.h"
#include "common/CredentialCheck.h"
#include "data/DataError.h"
#include "common/login/LoginState.h"
#include "tests/support/widgets/CredentialsAnswerer.h"
#include "tests/support/widgets/ModalDriver.h"
#include "passwordhash/PasswordHash.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "common/widgets/WindowModes.h"
#include "app/ShellWindows.h"
#include "app/admin/TfrmGongGao.h"
#include "data/ClientDataSet.h"
#include "app/windows/ShellWindowRegistry.h"
#include "tests/support/GuardedTest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qwn;
using Result = WindowRegistry::Result;

// Lets Result serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(WindowRegistry::Result)

namespace {

// What a main window hands the registry: a bare MDI area, the login and the mode fields.
struct Shell
{
    // The login is copied from the fixture, and the context points into this Shell and the set, so
    // the Shell must outlive every window it opens.
    explicit Shell(test::AccountSetFixture &set) : login(set.login())
    {
        // All 74 rights positions are 'Y'; refusedWithoutTheRight turns chosen ones to 'N'.
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        login.FSaleWarehouses = QStringLiteral("'A'"); // the till opens only for a seller
        area.resize(1000, 700);
        area.show();
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &set.connection();
        context.modes = &modes;
        registerAllWindows(registry);
        // The relogin hook only counts its calls, so the handover test can see whether it ran
        // without a real login.
        context.relogin = [this] { ++relogins; };
    }

    // Compares object names case-insensitively and returns the inner widgets, not their frames, or
    // an empty list. Unlike findWindow, it lets a test count duplicates of one component.
    QList<QWidget *> windowsNamed(const QString &name) const
    {
        QList<QWidget *> found;
        for (QMdiSubWindow *sub : area.subWindowList()) {
            if (sub->widget()->objectName().compare(name, Qt::CaseInsensitive) == 0)
                found << sub->widget();
        }
        return found;
    }

    // Torn down in reverse order, so the registry and context go before the area that holds the
    // windows.
    QMdiArea area;
    LoginState login;
    WindowModes modes;
    WindowContext context;
    ShellWindowRegistry registry;
    int relogins = 0;
};

// Maps the field half of a "field=value" table entry to its WindowModes member. Any other name
// gives -1, which no value in the table equals, so a misspelt entry fails the comparison.
int modeValue(const WindowModes &modes, const QString &field)
{
    if (field == QLatin1String("FChangePriceMode"))
        return modes.FChangePriceMode;
    if (field == QLatin1String("FPayableMode"))
        return modes.FPayableMode;
    if (field == QLatin1String("FStockTakeMode"))
        return modes.FStockTakeMode;
    return -1;
}

// Reads what a check names on a window: "caption", "<control>.visible", ".enabled", ".text",
// "<page>.tab" (tab caption), "<page>.tabVisible", "PageControl1.current" (current page).
QString observe(QWidget *window, const QString &what)
{
    if (what == QLatin1String("caption"))
        return window->windowTitle();
    // The text before the first '.' names the child control and everything after it is the
    // property: "PageControl1.current" gives PageControl1 and current.
    const QString name = what.section(QLatin1Char('.'), 0, 0);
    const QString property = what.section(QLatin1Char('.'), 1);
    QWidget *control = window->findChild<QWidget *>(name);
    // Lookups that fail return a "<no …>" string instead of failing, so the mismatch shows in the
    // QCOMPARE output.
    if (!control)
        return QStringLiteral("<no %1>").arg(name);
    // isVisibleTo judges visibility relative to the window, independent of whether the window
    // itself is on screen.
    if (property == QLatin1String("visible"))
        return control->isVisibleTo(window) ? QStringLiteral("1") : QStringLiteral("0");
    if (property == QLatin1String("enabled"))
        return control->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
    // The text is read according to the control's type. A control of none of these types falls
    // through to the tab search and ends as "<no text of …>".
    if (property == QLatin1String("text")) {
        if (auto *label = qobject_cast<QLabel *>(control))
            return label->text();
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            return edit->text();
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return combo->currentText();
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            return button->text();
    }
    if (property == QLatin1String("current"))
        return qobject_cast<QTabWidget *>(control)->currentWidget()->objectName();
    // For tab and tabVisible, every QTabWidget in the window is searched for the page, and the
    // first one holding it answers.
    for (QTabWidget *pages : window->findChildren<QTabWidget *>()) {
        const int index = pages->indexOf(control);
        if (index < 0)
            continue;
        if (property == QLatin1String("tab"))
            return pages->tabText(index);
        if (property == QLatin1String("tabVisible"))
            return pages->isTabVisible(index) ? QStringLiteral("1") : QStringLiteral("0");
    }
    return QStringLiteral("<no %1 of %2>").arg(property, name);
}

// Runs a modal command; the dialog that opens is recorded and closed with the button named, or
// rejected.
struct ModalSeen
{
    // Held by QPointer, so it turns null once the dialog is deleted; the modal test uses that to
    // see the dialog is gone.
    QPointer<QWidget> dialog;
    QString name;
    QString caption;
    // observe() results, in the same order as the checks passed in.
    QStringList observed;
};

struct ModalRun
{
    Result result;
    ModalSeen seen;
};

// Arms the hook before opening, so it runs on the dialog the command shows. The hook records the
// dialog's name, caption and checks, then clicks the named QPushButton or, with no name, rejects.
// Closing the dialog ends its modal run so open can return. The record is shared between the
// lambda and this function and copied out afterwards.
ModalRun openModal(Shell &shell, const QString &key, const QStringList &checks = {}, const QString &button = QString())
{
    auto seen = std::make_shared<ModalSeen>();
    test::onNextModal([seen, checks, button](QWidget *dialog) {
        seen->dialog = dialog;
        seen->name = dialog->objectName();
        seen->caption = dialog->windowTitle();
        for (const QString &check : checks)
            seen->observed << observe(dialog, check);
        if (button.isEmpty())
            static_cast<QDialog *>(dialog)->reject();
        else
            dialog->findChild<QPushButton *>(button)->click();
    });
    const Result result = shell.registry.open(key, shell.context);
    return {result, *seen};
}

// Every menu command: the window it opens, the caption it gives it, the mode field it stores
// and whether it is a modal dialog.
struct ItemRow
{
    // key is the menu command and also the test row tag, component is the window's object name, an
    // empty caption is left unchecked, and mode is a "field=value" string or empty.
    const char *key;
    const char *component;
    const char *caption;
    const char *mode;
    bool modal;
};
// Several keys share one component in different modes; frmChangePrice appears with
// FChangePriceMode values 0 to 6. otherModeMakesTheWindowAnew covers switching between such keys.
const ItemRow kItemRows[] = {
    {"零售业务(POS)", "frmRetail2", "", "", false},
    {"批发销售", "frmWholeSaleCell", "", "", false},
    {"销售退货", "frmQuitGoods", "", "", false},
    {"销售退货(...)", "frmReturnRetail2", "", "", false},
    {"收银员交班", "frmHandOver", "", "", true},
    {"合同录入", "frmStockcell_cght", "", "", false},
    {"合同审核", "frmInStockcght0", "", "", false},
    {"药品采购入库", "frmStockcell", "药品采购入库管理", "", false},
    {"药品采购退货", "frmOutStockcell", "药品出库管理", "", false},
    {"其它入库", "frmStockcell", "药品采购入库管理", "", false},
    {"不足药品采购指南", "frmStockGoods", "不足药品采购统计", "", false},
    {"药品进价分析", "frmStockGoods", "药品进价比较", "", false},
    {"库存上限报表", "frmUpperLowLevel", "库存药品上限报警", "", false},
    {"库存下限报表", "frmUpperLowLevel", "库存药品下限报警", "", false},
    {"销售采购计划", "frmRetail_In_Goods", "", "", false},
    {"计划采购单", "frmUpperLowLevel", "库存药品采购量", "", false},
    {"其它出库", "frmOutStockcell", "药品出库管理", "", false},
    {"库存调拔", "frmChangeStock", "", "", false},
    {"库存药品信息", "frmChangePrice", "库存药品信息", "FChangePriceMode=0", false},
    {"药品调价", "frmChangePrice", "库存药品调价", "FChangePriceMode=2", false},
    {"成本调价", "frmChangePrice", "库存药品调价", "FChangePriceMode=1", false},
    {"提成返利调价", "frmChangePrice", "药品提成返利调价", "FChangePriceMode=5", false},
    {"批次更改", "frmChangePrice", "库存药品批次更改", "FChangePriceMode=3", false},
    {"库存药品更改记录", "frmChangePrice", "库存药品更改记录", "FChangePriceMode=4", false},
    {"综合预警", "frmPresentiment", "", "", false},
    {"药品采购记录", "frmStockNote", "", "", false},
    {"药品出库记录", "frmQuitGoodsNote", "", "", false},
    {"库存药品质量循季检", "frmStockSeasonCheck", "", "", false},
    {"报损单", "frmLoseOver", "报损单", "", true},
    {"报溢单", "frmLoseOver", "报溢单", "", true},
    {"库存盘点表", "frmStockCheck", "", "", false},
    {"库存盘点", "frmSelect_CK", "", "FStockTakeMode=2", true},
    {"库存盘点录入表", "frmSelect_CK", "", "FStockTakeMode=0", true},
    {"库存盘点统计(自动盈亏统计)", "frmSelect_CK", "", "FStockTakeMode=1", true},
    {"库存盘点临时录入表", "frmpd_inputtable2_temp", "", "", true},
    {"库存量盘点(单品盘盈盘亏)", "frmChangePrice", "库存量盘点(自动盘盈盘亏)", "FChangePriceMode=6", false},
    {"库存药品查询", "frmStockFinancial", "", "", false},
    {"药品销售查询", "frmRetailStat", "", "", false},
    {"药品销售退货查询", "frmQuitGoods", "药品销售退货查询(不包括自由退货记录)", "", false},
    {"收银员销售明细查询", "frmRetailStatSYY", "", "", false},
    {"收银员经营情况", "frmRetailStatSYYTJ", "", "", false},
    {"药品销售分析", "frmRetailStatFX", "", "", false},
    {"应付款记录查询", "frmPayReceiveSupplyer", "供货商应付帐款-查询", "FPayableMode=3", false},
    {"客户/会员消费信息查询", "frmCustomerConsume", "", "", false},
    {"销售单查询", "frmRetailpf", "销售清单查询", "", false},
    {"采购合同查询", "frmSupplyerBill_cght", "", "", false},
    {"采购单查询", "frmSupplyerBill", "", "", false},
    {"拒收单查询", "frmSupplyerBill_js", "", "", false},
    {"报损报溢统计", "frmLoseOver", "报损报溢统计", "", true},
    {"处方销售统计", "frmChuFangManager", "", "", false},
    {"提成返利统计", "frmDiChengFanLi", "", "", false},
    {"药品库存量财务管理", "frmStockFinancial", "", "", false},
    {"药品利润核算", "frmRetailStat", "", "", false},
    {"付款", "frmPayReceiveSupplyer", "供货商应付帐款-付款", "FPayableMode=2", false},
    {"应付增加", "frmPayReceiveSupplyer", "供货商应付帐款-应付款增加", "FPayableMode=1", false},
    {"应付减少", "frmPayReceiveSupplyer", "供货商应付帐款-应付减少", "FPayableMode=0", false},
    {"供货商应付帐款", "frmPayReceiveSupplyer", "供货商应付帐款", "FPayableMode=4", false},
    {"客户/会员应收帐款", "frmPayReceive", "", "", false},
    {"税率分类统计", "frmshlvOut", "", "", false},
    {"药品字典管理", "frmDrugInfo", "", "", false},
    {"药品分类信息", "frmBasicInfoType", "", "", false},
    {"供货商设置", "frmBasicInfoSupplyer", "", "", false},
    {"生产企业设置", "frmBasicInfoFacture", "", "", false},
    {"仓库信息", "frmBasicInfoCabinet", "", "", false},
    {"客户/会员信息设置", "frmBasicInfoCustomer", "", "", false},
    {"VIP卡类型设置", "frmBasicInfoViptype", "", "", false},
    {"内部职员管理", "frmOPerInfoEmployee", "", "", false},
    {"其它信息", "frmBasicInfoOther", "", "", false},
    {"药品养护验收", "frmDrugAccept", "", "", false},
    {"首次供货单位审核", "frmFirstServerCompetency", "", "", false},
    {"质量管理及台帐", "frmRunCheckNote", "", "", false},
    {"GSP表格管理", "frmGspGL", "", "", false},
    {"温湿度管理", "frmTemperatureOption", "", "", false},
    {"商品进货台帐", "frmShopingInTable", "", "", true},
    {"数据生成", "frmgspUpLoad", "", "", false},
    {"日志查询", "frmsjsb_Log", "", "", false},
    {"库存药品查询登记表", "frmStockFinancial_S", "", "", false},
    {"库存药品养护记录", "frmStockFinancial_S_out", "", "", false},
    {"用户及权限管理", "frmOPerInfo", "", "", false},
    {"查看日志", "frmOperLog", "查看日志", "", false},
    {"数据维护", "ffDealWith", "", "", true},
    {"系统参数设置", "frmBasicInfoPara", "", "", false},
    {"公告板", "frmGongGao", "", "", false},
};

// Delivers pending deleteLater events now. Windows the registry closed are then really destroyed
// before a test counts subwindows or checks a QPointer, since no event loop runs between the
// steps.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestWindowRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void everyItemOpensItsWindowOnce_data();
    void everyItemOpensItsWindowOnce();
    void everyItemIsInTheTable();
    void otherModeMakesTheWindowAnew_data();
    void otherModeMakesTheWindowAnew();
    void salesListLeavesTheStockListMode();
    void settingsOfTheModes_data();
    void settingsOfTheModes();
    void refusedWithoutTheRight_data();
    void refusedWithoutTheRight();
    void administratorCheckBeforeTheReturnTill_data();
    void administratorCheckBeforeTheReturnTill();
    void tillsCloseEachOther();
    void tillThatWillNotCloseKeepsTheOtherShut();
    void handoverRunsTheRelogin_data();
    void handoverRunsTheRelogin();
    void openBoardReloadsItsNotices();
    void modalWindowOpensOverItsOwner();
    void windowThatFailsIsReported();

private:
    std::unique_ptr<test::AccountSetFixture> m_set;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestWindowRegistry::initTestCase()
{
    // Built once and kept for every test in the class. Only UserOperation is reset per test.
    m_set = std::make_unique<test::AccountSetFixture>();
    // A clerk, and a user whose administrator flag was left empty; both know their password.
    const QString hash = PasswordHash::hash(QStringLiteral("pw"));
    // C1 and C2 share one hash of "pw". Their ShopMan values are "否" and empty, and the
    // return-till test expects both to be refused as non-administrators.
    for (const auto &[id, shopMan] : {std::pair{"C1", "否"}, std::pair{"C2", ""}}) {
        m_set->connection().execute(QStringLiteral("UserQry"),
                                    QStringLiteral("insert into UserInfo (UserID,UserName,UserPsw,ShopMan) Values('")
                                        + QLatin1String(id) + QStringLiteral("','") + QLatin1String(id)
                                        + QStringLiteral("','") + hash + QStringLiteral("','")
                                        + QString::fromUtf8(shopMan) + QStringLiteral("')"));
    }
    // Credential dialogs then validate against UserInfo on this connection, including the two
    // users just added. cleanupTestCase removes the check before the set goes.
    setCredentialCheck(userInfoCredentialCheck(m_set->connection()));
    // A warehouse to sell from, for the till.
    m_set->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("insert into Cabinet (Name) values ('A')"));
    // The pharmacy's code at the regulator, which the export window asks for when it is missing.
    m_set->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("delete from FDAEnterprise"));
    // The table is emptied first, so exactly one enterprise code row exists.
    m_set->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("insert into FDAEnterprise (cEnterpriseCode) values ('QY1')"));
}

void TestWindowRegistry::cleanupTestCase()
{
    setCredentialCheck({});
    m_set.reset();
}

void TestWindowRegistry::init()
{
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    // Rights rows written by refusedWithoutTheRight would otherwise withhold commands in later
    // tests.
    m_set->connection().execute(QStringLiteral("UserQry"), QStringLiteral("delete from UserOperation"));
}

void TestWindowRegistry::cleanup()
{
    m_messages.reset();
    // Pending deletions from this test are processed here, so none of its windows are destroyed
    // during the next test.
    flushDeletes();
}

void TestWindowRegistry::everyItemOpensItsWindowOnce_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("caption"); // empty: the window keeps its own
    QTest::addColumn<QString>("mode");    // "field=value" the command stores, or empty
    QTest::addColumn<bool>("modal");

    // The key is the row tag and is read back with currentDataTag, so it needs no column of its
    // own.
    for (const ItemRow &row : kItemRows)
        QTest::newRow(row.key) << QString::fromUtf8(row.component) << QString::fromUtf8(row.caption)
                               << QString::fromUtf8(row.mode) << row.modal;
}

void TestWindowRegistry::everyItemOpensItsWindowOnce()
{
    QFETCH(QString, component);
    QFETCH(QString, caption);
    QFETCH(QString, mode);
    QFETCH(bool, modal);
    const QString key = QString::fromUtf8(QTest::currentDataTag());
    // The return till asks for administrator credentials on every open, so both opens below queue
    // an answer.
    const bool administratorFirst = key == QStringLiteral("销售退货(...)");
    Shell shell(*m_set);
    // Start every mode field away from the value the command stores.
    shell.modes = {9, 9, 9};
    // The temporary count sheet says so when it is empty: give it a line to show.
    if (key == QStringLiteral("库存盘点临时录入表"))
        m_set->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("insert into saveStock_temp (Drug_ID, flag) values (1, 0)"));

    // Modal commands report ShownModal on each use and leave nothing in the MDI area.
    if (modal) {
        const ModalRun first = openModal(shell, key);
        QCOMPARE(first.result, Result::ShownModal);
        QCOMPARE(first.seen.name, component);
        if (!caption.isEmpty())
            QCOMPARE(first.seen.caption, caption);
        // A new dialog at every use; the last one is gone once it has been read.
        QVERIFY(first.seen.dialog.isNull());
        const ModalRun second = openModal(shell, key);
        QCOMPARE(second.result, Result::ShownModal);
        QCOMPARE(second.seen.name, component);
        QVERIFY(shell.area.subWindowList().isEmpty());
    } else {
        if (administratorFirst)
            test::answerNextCredentials(test::AccountSetFixture::kAdminId, test::AccountSetFixture::kAdminPassword);
        // A non-modal command creates exactly one subwindow, and findWindow must return that same
        // widget.
        QCOMPARE(shell.registry.open(key, shell.context), Result::Created);
        const QList<QWidget *> opened = shell.windowsNamed(component);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(shell.area.subWindowList().size(), 1);
        if (!caption.isEmpty())
            QCOMPARE(opened.first()->windowTitle(), caption);
        QCOMPARE(ShellWindowRegistry::findWindow(&shell.area, component), opened.first());
        // What the user sees: the frame fills the area, maximised.
        QMdiSubWindow *frame = shell.area.subWindowList().first();
        QVERIFY(frame->isMaximized());
        QCOMPARE(frame->size(), shell.area.viewport()->size());

        if (administratorFirst)
            test::answerNextCredentials(test::AccountSetFixture::kAdminId, test::AccountSetFixture::kAdminPassword);
        // The second open must reuse the existing widget and make its frame the active one, not
        // add another.
        QCOMPARE(shell.registry.open(key, shell.context), Result::BroughtToFront);
        QCOMPARE(shell.windowsNamed(component), opened);
        QCOMPARE(shell.area.activeSubWindow()->widget(), opened.first());
    }
    // Checked after both opens. For 药品调价, "FChangePriceMode=2" splits into FChangePriceMode and 2,
    // so that member must have gone from 9 to 2.
    if (!mode.isEmpty())
        QCOMPARE(modeValue(shell.modes, mode.section(QLatin1Char('='), 0, 0)), mode.section(QLatin1Char('='), 1).toInt());
    QVERIFY(m_messages->shown().isEmpty());
}

void TestWindowRegistry::everyItemIsInTheTable()
{
    // Every command the registry knows is a row of the table above, and every row is a command.
    QStringList tested;
    for (const ItemRow &row : kItemRows)
        tested << QString::fromUtf8(row.key);
    // A freshly constructed registry, with no windows registered on it, is asked for its keys.
    // Both lists are sorted, so order does not matter.
    QStringList keys = ShellWindowRegistry().itemKeys();
    keys.sort();
    tested.sort();
    QCOMPARE(keys, tested);
}

// Pairs of commands that share a component but need it in a different state; caption is what the
// window shows after the second command.
void TestWindowRegistry::otherModeMakesTheWindowAnew_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("caption"); // after the second command

    auto row = [](const char *first, const char *second, const char *component, const char *caption) {
        QTest::addRow("%s then %s", first, second) << QString::fromUtf8(first) << QString::fromUtf8(second)
                                                   << QString::fromUtf8(component) << QString::fromUtf8(caption);
    };
    row("库存药品信息", "药品调价", "frmChangePrice", "库存药品调价");
    row("药品调价", "成本调价", "frmChangePrice", "库存药品调价"); // same caption, another mode
    row("药品采购入库", "其它入库", "frmStockcell", "药品采购入库管理");
    row("药品采购退货", "其它出库", "frmOutStockcell", "药品出库管理");
    row("不足药品采购指南", "药品进价分析", "frmStockGoods", "药品进价比较");
    row("库存上限报表", "计划采购单", "frmUpperLowLevel", "库存药品采购量");
    row("销售退货", "药品销售退货查询", "frmQuitGoods", "药品销售退货查询(不包括自由退货记录)");
    // The reverse of the previous row, so switching is covered in both directions.
    row("药品销售退货查询", "销售退货", "frmQuitGoods", "销售退货处理");
    row("付款", "应付增加", "frmPayReceiveSupplyer", "供货商应付帐款-应付款增加");
}

void TestWindowRegistry::otherModeMakesTheWindowAnew()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, component);
    QFETCH(QString, caption);
    Shell shell(*m_set);

    QCOMPARE(shell.registry.open(first, shell.context), Result::Created);
    // A QPointer to the first window shows whether Recreated really destroyed it.
    QPointer<QWidget> old = ShellWindowRegistry::findWindow(&shell.area, component);
    QVERIFY(old);
    QCOMPARE(shell.registry.open(second, shell.context), Result::Recreated);
    // Closing defers deletion, so the old window is only gone after the posted deletes run.
    flushDeletes();
    QVERIFY(old.isNull());
    const QList<QWidget *> now = shell.windowsNamed(component);
    QCOMPARE(now.size(), 1);
    QCOMPARE(now.first()->windowTitle(), caption);
    // The window now shows the second mode: that command reuses it, the first makes it anew.
    QCOMPARE(shell.registry.open(second, shell.context), Result::BroughtToFront);
    QCOMPARE(shell.registry.open(first, shell.context), Result::Recreated);
    QVERIFY(m_messages->shown().isEmpty());
}

// Opening 销售单查询 must leave FChangePriceMode at the 2 that 药品调价 stored, so a third 药品调价 open reuses
// the window instead of recreating it.
void TestWindowRegistry::salesListLeavesTheStockListMode()
{
    Shell shell(*m_set);
    QCOMPARE(shell.registry.open(QStringLiteral("药品调价"), shell.context), Result::Created);
    QCOMPARE(shell.registry.open(QStringLiteral("销售单查询"), shell.context), Result::Created);
    // The open price-change list still works in its own mode.
    QCOMPARE(shell.modes.FChangePriceMode, 2);
    QCOMPARE(shell.registry.open(QStringLiteral("药品调价"), shell.context), Result::BroughtToFront);
}

void TestWindowRegistry::settingsOfTheModes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("checks");   // what observe() reads
    QTest::addColumn<QStringList>("expected"); // and what it must read

    // Splits the check/value pairs into two parallel lists; entry i of expected is what observe()
    // must read for entry i of checks.
    auto row = [](const char *key, std::initializer_list<std::pair<const char *, const char *>> checks) {
        QStringList what;
        QStringList values;
        for (const auto &[check, value] : checks) {
            what << QString::fromUtf8(check);
            values << QString::fromUtf8(value);
        }
        QTest::newRow(key) << QString::fromUtf8(key) << what << values;
    };
    row("批发销售", {{"PageControl1.current", "TabSheet1"}});
    // 销售退货 and 药品销售退货查询 open the same frmQuitGoods but must show different pages.
    row("销售退货", {{"TabSheet3.tabVisible", "0"}, {"TabSheet1.tabVisible", "1"}, {"PageControl1.current", "TabSheet1"}});
    row("药品销售退货查询", {{"TabSheet1.tabVisible", "0"}, {"TabSheet2.tabVisible", "0"},
                             {"TabSheet3.tab", "退货查询(不包括自由退货记录)"}, {"PageControl1.current", "TabSheet3"}});
    row("药品采购入库", {{"lTitle.text", "采购入库单"}});
    row("其它入库", {{"lTitle.text", "其它入库单"}});
    row("药品采购退货", {{"lTitle.text", "采购退货单"}, {"CmbStockOutType.text", "采购退货"}, {"CmbStockOutType.enabled", "0"}});
    row("其它出库", {{"lTitle.text", "其它出库单"}, {"CmbStockOutType.enabled", "1"}});
    row("不足药品采购指南", {{"TabSheet1.tabVisible", "0"}, {"PageControl1.current", "TabSheet2"}});
    row("药品进价分析", {{"TabSheet1.tabVisible", "1"}, {"TabSheet2.tabVisible", "0"}, {"TabSheet3.tabVisible", "0"}});
    row("库存上限报表", {{"TabSheet1.tab", "库存药品上限"}, {"TabSheet2.tabVisible", "0"}, {"TabSheet3.tabVisible", "0"}});
    row("库存下限报表", {{"TabSheet2.tab", "库存药品下限"}, {"TabSheet1.tabVisible", "0"}, {"TabSheet3.tabVisible", "0"}});
    row("计划采购单", {{"TabSheet3.tab", "库存采购量"}, {"TabSheet1.tabVisible", "0"}, {"TabSheet2.tabVisible", "0"}});
    row("库存药品信息", {{"TabSheet1.tab", "库存药品"}, {"ckDisp0.visible", "0"}, {"btPanChun.visible", "0"}});
    row("药品调价", {{"TabSheet1.tab", "库存药品"}, {"ckDisp0.visible", "1"}, {"btPanChun.visible", "0"}});
    row("库存药品更改记录", {{"TabSheet2.tab", "更改查询"}, {"ckDisp0.visible", "0"}});
    row("库存量盘点(单品盘盈盘亏)", {{"TabSheet1.tab", "库存药品"}, {"ckDisp0.visible", "1"}, {"btPanChun.visible", "1"},
                                     {"btPanChun.text", "更 改"}, {"btClearflag.visible", "1"}, {"btClearflag.text", "清除标志"}});
    row("应付款记录查询", {{"TabSheet1.tab", "付款查询"}});
    row("付款", {{"TabSheet1.tab", "付款"}, {"lfkType.text", "付款金额"}});
    row("应付增加", {{"TabSheet1.tab", "应付款增加"}, {"lfkType.text", "应付增加"}});
    row("应付减少", {{"TabSheet1.tab", "应付款少"}, {"lfkType.text", "应付款少"}});
    row("销售单查询", {{"TabSheet1.tabVisible", "0"}, {"TabSheet2.tab", "销售清单"}});
    // dialogs
    row("报损单", {{"t001.text", "报损单"}, {"TabSheet2.tabVisible", "0"}, {"TabSheet1.tabVisible", "1"}});
    row("报溢单", {{"t001.text", "报溢单"}, {"TabSheet2.tabVisible", "0"}});
    row("报损报溢统计", {{"t001.text", "报损报溢"}, {"TabSheet1.tabVisible", "0"}, {"TabSheet2.tabVisible", "1"}});
    // The three stock-taking commands open the same dialog but differ in which of StatusBar1, RD1
    // and RD2 are visible.
    row("库存盘点", {{"StatusBar1.visible", "1"}, {"RD1.visible", "0"}, {"RD2.visible", "0"}});
    row("库存盘点录入表", {{"StatusBar1.visible", "0"}, {"RD1.visible", "1"}, {"RD1.text", "方式1"}, {"RD2.visible", "1"},
                           {"RD2.text", "方式2"}});
    row("库存盘点统计(自动盈亏统计)", {{"StatusBar1.visible", "0"}, {"RD1.visible", "0"}});
}

void TestWindowRegistry::settingsOfTheModes()
{
    QFETCH(QString, key);
    QFETCH(QStringList, checks);
    QFETCH(QStringList, expected);
    Shell shell(*m_set);
    QStringList observed;
    // The keys of the data rows that show a modal dialog; these are read inside the hook while the
    // dialog is open, since it is gone once open returns.
    const QStringList modalKeys = {QStringLiteral("报损单"), QStringLiteral("报溢单"), QStringLiteral("报损报溢统计"),
                                   QStringLiteral("库存盘点"), QStringLiteral("库存盘点录入表"),
                                   QStringLiteral("库存盘点统计(自动盈亏统计)")};
    if (modalKeys.contains(key)) {
        const ModalRun run = openModal(shell, key, checks);
        QCOMPARE(run.result, Result::ShownModal);
        observed = run.seen.observed;
    } else {
        QCOMPARE(shell.registry.open(key, shell.context), Result::Created);
        // Non-modal rows read the single subwindow straight after it is created.
        QWidget *window = shell.area.subWindowList().constFirst()->widget();
        for (const QString &check : checks)
            observed << observe(window, check);
    }
    QCOMPARE(observed, expected);
}

// withoutFlags lists 1-based rights positions to clear. module and withheld describe a
// UserOperation row to insert, and an empty module inserts none. A cleared flag gives NotEnabled;
// a withholding row gives Refused with a message.
void TestWindowRegistry::refusedWithoutTheRight_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("withoutFlags");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("withheld"); // the content of the user's row for the module
    QTest::addColumn<Result>("result");

    const QList<int> none;
    const QString noModule;
    QTest::newRow("own flag missing") << QStringLiteral("药品调价") << QList<int>{18} << noModule << QString() << Result::NotEnabled;
    QTest::newRow("sub-item follows its menu") << QStringLiteral("拒收单查询") << QList<int>{41} << noModule << QString()
                                               << Result::NotEnabled;
    QTest::newRow("wholesale without the till") << QStringLiteral("批发销售") << QList<int>{1} << noModule << QString()
                                                << Result::NotEnabled;
    QTest::newRow("wholesale without its own item") << QStringLiteral("批发销售") << QList<int>{2} << noModule << QString()
                                                    << Result::NotEnabled;
    QTest::newRow("staff without the users item") << QStringLiteral("内部职员管理") << QList<int>{67} << noModule << QString()
                                                  << Result::NotEnabled;
    QTest::newRow("return till without its flag") << QStringLiteral("销售退货(...)") << QList<int>{4} << noModule << QString()
                                                  << Result::NotEnabled;

    const QString stockTake = QStringLiteral("库存盘点");
    // Content entries end with ';'. Withholding the entry sheet also refuses 库存盘点 but leaves the
    // statistics dialog allowed.
    const QString entrySheetWithheld = QStringLiteral("库存盘点录入表;");
    QTest::newRow("stock-taking, entry sheet withheld") << QStringLiteral("库存盘点") << none << stockTake << entrySheetWithheld
                                                        << Result::Refused;
    QTest::newRow("entry sheet withheld") << QStringLiteral("库存盘点录入表") << none << stockTake << entrySheetWithheld
                                          << Result::Refused;
    QTest::newRow("statistics still allowed") << QStringLiteral("库存盘点统计(自动盈亏统计)") << none << stockTake
                                              << entrySheetWithheld << Result::ShownModal;
    QTest::newRow("statistics withheld") << QStringLiteral("库存盘点统计(自动盈亏统计)") << none << stockTake
                                         << QStringLiteral("库存盘点统计;") << Result::Refused;
    QTest::newRow("stock-taking sheet withheld") << QStringLiteral("库存盘点表") << none << stockTake
                                                 << QStringLiteral("库存盘点表;") << Result::Refused;
    QTest::newRow("stock-taking sheet allowed") << QStringLiteral("库存盘点表") << none << stockTake << entrySheetWithheld
                                                << Result::Created;
    const QString contract = QStringLiteral("采购合同");
    QTest::newRow("contract entry withheld") << QStringLiteral("合同录入") << none << contract << QStringLiteral("进价;*合同录入*;")
                                             << Result::Refused;
    QTest::newRow("contract audit still allowed") << QStringLiteral("合同审核") << none << contract
                                                  << QStringLiteral("*合同录入*;") << Result::Created;
    QTest::newRow("contract audit withheld") << QStringLiteral("合同审核") << none << contract << QStringLiteral("*合同审核*;")
                                             << Result::Refused;
}

void TestWindowRegistry::refusedWithoutTheRight()
{
    QFETCH(QString, key);
    QFETCH(QList<int>, withoutFlags);
    QFETCH(QString, module);
    QFETCH(QString, withheld);
    QFETCH(Result, result);
    Shell shell(*m_set);
    for (int flag : withoutFlags)
        shell.login.FUserMenuRights[flag - 1] = QLatin1Char('N');
    if (!module.isEmpty()) {
        // The row is written for user '741' with every permission column set to 1 and the content
        // given by withheld.
        m_set->connection().execute(
            QStringLiteral("UserQry"),
            QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                           "Values('741','")
                + module + QStringLiteral("',1,1,1,1,1,'") + withheld + QStringLiteral("')"));
    }

    // An expected modal dialog goes through openModal, so something closes it.
    if (result == Result::ShownModal) {
        QCOMPARE(openModal(shell, key).result, result);
    } else {
        QCOMPARE(shell.registry.open(key, shell.context), result);
    }
    if (result == Result::Refused) {
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("你无权操作本功能，请与系统管理员联系")});
    } else {
        QVERIFY(m_messages->shown().isEmpty());
    }
    // Only Created leaves a subwindow; refusals and NotEnabled add none, and a modal dialog is
    // closed again.
    QCOMPARE(shell.area.subWindowList().size(), result == Result::Created ? 1 : 0);
    // The rights read for the command stay where the window it opens reads them.
    if (!module.isEmpty())
        QVERIFY2(shell.login.gModuleRights.startsWith(QStringLiteral("ADD,")) && shell.login.gModuleRights.endsWith(withheld),
                 qPrintable(shell.login.gModuleRights));
}

// confirm false leaves the credentials dialog without confirming. An empty message means no
// message box is expected.
void TestWindowRegistry::administratorCheckBeforeTheReturnTill_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("message"); // empty: none

    QTest::newRow("administrator") << QStringLiteral("741") << QStringLiteral("741") << true << QString();
    QTest::newRow("unknown user") << QStringLiteral("999") << QStringLiteral("741") << true << QStringLiteral("此用户不存在！");
    QTest::newRow("wrong password") << QStringLiteral("741") << QStringLiteral("742") << true << QStringLiteral("密码不正确！");
    QTest::newRow("clerk") << QStringLiteral("C1") << QStringLiteral("pw") << true
                           << QStringLiteral("此用户不是管理员不能进行此操作！");
    QTest::newRow("administrator flag left empty") << QStringLiteral("C2") << QStringLiteral("pw") << true
                                                   << QStringLiteral("此用户不是管理员不能进行此操作！");
    // Whether a user is an administrator is told only to someone who knows the password.
    QTest::newRow("clerk, wrong password") << QStringLiteral("C1") << QStringLiteral("x") << true
                                           << QStringLiteral("密码不正确！");
    QTest::newRow("dialog left") << QStringLiteral("741") << QStringLiteral("741") << false << QString();
}

void TestWindowRegistry::administratorCheckBeforeTheReturnTill()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, confirm);
    QFETCH(QString, message);
    Shell shell(*m_set);
    QString caption;
    QString closeButton;
    // The hook records the dialog's caption and close-button text, which are checked in every row,
    // including the refused ones.
    test::answerNextCredentials(user, password, confirm, [&](QWidget *dialog) {
        caption = dialog->windowTitle();
        closeButton = dialog->findChild<QPushButton *>(QStringLiteral("BtnClose"))->text();
    });
    // The till opens only when the dialog is confirmed and no message is expected.
    const bool opens = confirm && message.isEmpty();
    QCOMPARE(shell.registry.open(QStringLiteral("销售退货(...)"), shell.context), opens ? Result::Created : Result::Refused);
    QCOMPARE(caption, QStringLiteral("零售退货操作权限验证!"));
    QCOMPARE(closeButton, QStringLiteral("取 消(&C)"));
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(ShellWindowRegistry::findWindow(&shell.area, QStringLiteral("frmReturnRetail2")) != nullptr, opens);
}

void TestWindowRegistry::tillsCloseEachOther()
{
    Shell shell(*m_set);
    // The two tills are different components, so each open reports Created while the other is
    // closed.
    QCOMPARE(shell.registry.open(QStringLiteral("零售业务(POS)"), shell.context), Result::Created);
    test::answerNextCredentials(test::AccountSetFixture::kAdminId, test::AccountSetFixture::kAdminPassword);
    QCOMPARE(shell.registry.open(QStringLiteral("销售退货(...)"), shell.context), Result::Created);
    // The closed till is only gone once the posted deletes run.
    flushDeletes();
    QVERIFY(shell.windowsNamed(QStringLiteral("frmRetail2")).isEmpty());
    QCOMPARE(shell.windowsNamed(QStringLiteral("frmReturnRetail2")).size(), 1);

    QCOMPARE(shell.registry.open(QStringLiteral("零售业务(POS)"), shell.context), Result::Created);
    flushDeletes();
    QVERIFY(shell.windowsNamed(QStringLiteral("frmReturnRetail2")).isEmpty());
    QCOMPARE(shell.windowsNamed(QStringLiteral("frmRetail2")).size(), 1);
    QCOMPARE(shell.area.subWindowList().size(), 1);
}

namespace {
// A window that keeps itself open, as a till does while its bill is not settled.
class RefuseClose : public QObject
{
public:
    using QObject::QObject;
    // Swallows Close events on the watched object, so its close handling never runs; every other
    // event passes through.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        // The ignored event makes a close attempt report failure.
        event->ignore();
        return true;
    }
};
} // namespace

void TestWindowRegistry::tillThatWillNotCloseKeepsTheOtherShut()
{
    Shell shell(*m_set);
    test::answerNextCredentials(test::AccountSetFixture::kAdminId, test::AccountSetFixture::kAdminPassword);
    QCOMPARE(shell.registry.open(QStringLiteral("销售退货(...)"), shell.context), Result::Created);
    QWidget *returnTill = ShellWindowRegistry::findWindow(&shell.area, QStringLiteral("frmReturnRetail2"));
    RefuseClose refuse;
    returnTill->installEventFilter(&refuse);

    // Because the return till will not close, the POS open is refused and no POS window is
    // created.
    QCOMPARE(shell.registry.open(QStringLiteral("零售业务(POS)"), shell.context), Result::Refused);
    flushDeletes();
    QVERIFY(shell.windowsNamed(QStringLiteral("frmRetail2")).isEmpty());
    QCOMPARE(shell.windowsNamed(QStringLiteral("frmReturnRetail2")), QList<QWidget *>{returnTill});
    // Removed while both objects still exist, so the till no longer refuses to close afterwards.
    returnTill->removeEventFilter(&refuse);
}

void TestWindowRegistry::handoverRunsTheRelogin_data()
{
    // relogins is the number of relogin calls expected after the dialog is closed with the given
    // button.
    QTest::addColumn<bool>("staleFlag"); // FReloginAfterHandover left true by an earlier handover
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("relogins");

    QTest::newRow("confirmed") << false << QStringLiteral("BtnOk") << 1;
    QTest::newRow("cancelled") << false << QStringLiteral("BtnCancel") << 0;
    QTest::newRow("cancelled after an earlier handover") << true << QStringLiteral("BtnCancel") << 0;
}

void TestWindowRegistry::handoverRunsTheRelogin()
{
    QFETCH(bool, staleFlag);
    QFETCH(QString, button);
    QFETCH(int, relogins);
    Shell shell(*m_set);
    shell.login.FReloginAfterHandover = staleFlag;
    // The confirmation box is answered only on the confirmed path; the cancelled rows expect none.
    if (relogins > 0)
        m_messages->answer(MsgYes); // 确定前台交班?
    const ModalRun run = openModal(shell, QStringLiteral("收银员交班"), {}, button);
    QCOMPARE(run.result, Result::ShownModal);
    QCOMPARE(shell.relogins, relogins);
    // The flag ends true only when relogin ran, so a value of true left over from before is
    // cleared by a cancel.
    QCOMPARE(shell.login.FReloginAfterHandover, relogins > 0);
}

void TestWindowRegistry::openBoardReloadsItsNotices()
{
    Shell shell(*m_set);
    QCOMPARE(shell.registry.open(QStringLiteral("公告板"), shell.context), Result::Created);
    QWidget *board = ShellWindowRegistry::findWindow(&shell.area, QStringLiteral("frmGongGao"));
    auto *subject = board->findChild<QLineEdit *>(QStringLiteral("edtZhuTi"));
    // Subject text typed into the open board, and a notice inserted behind its back, show whether
    // reopening reloads the board.
    subject->setText(QStringLiteral("未发布"));
    shell.context.connection->execute(QStringLiteral("CommandQuery"),
                                      QStringLiteral("insert into GongGao (zhuti,rq,content) values ('盘点','2024-05-03','')"));
    // Bringing the board to front must reload its list, which now holds the one notice, and must
    // clear the typed subject.
    QCOMPARE(shell.registry.open(QStringLiteral("公告板"), shell.context), Result::BroughtToFront);
    QCOMPARE(qobject_cast<TfrmGongGao *>(board)->list()->recordCount(), 1);
    QVERIFY(subject->text().isEmpty());
}

void TestWindowRegistry::modalWindowOpensOverItsOwner()
{
    Shell shell(*m_set);
    QWidget *owner = nullptr;
    QString name;
    test::onNextModal([&](QWidget *dialog) {
        name = dialog->objectName();
        // The dialog's parent must be the MDI area, which the Shell set as the context's owner.
        owner = dialog->parentWidget();
        static_cast<QDialog *>(dialog)->reject();
    });
    QCOMPARE(shell.registry.open(QStringLiteral("数据维护"), shell.context), Result::ShownModal);
    QCOMPARE(name, QStringLiteral("ffDealWith"));
    QCOMPARE(owner, &shell.area);
}

void TestWindowRegistry::windowThatFailsIsReported()
{
    Shell shell(*m_set);
    // Registering again under these names makes 库存药品查询 use this throwing factory.
    shell.registry.registerWindow(QStringLiteral("TfrmStockFinancial"), QStringLiteral("frmStockFinancial"), [](const WindowContext &) -> QWidget * {
        throw DataError(QStringLiteral("no such table: viewStock"), QStringLiteral("Select * from viewStock"));
    });
    QCOMPARE(shell.registry.open(QStringLiteral("库存药品查询"), shell.context), Result::Failed);
    // Only the DataError's message is shown, not the SQL passed with it.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("no such table: viewStock")});
    QVERIFY(shell.area.subWindowList().isEmpty());
    // The main window goes on: another command still opens its window.
    QCOMPARE(shell.registry.open(QStringLiteral("药品销售查询"), shell.context), Result::Created);
}

QWN_TEST_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
