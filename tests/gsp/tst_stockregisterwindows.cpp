/*
 * Drives the stock register window (TfrmStockFinancial_S) and the maintenance record window
 * (TfrmStockFinancial_S_out) offscreen, clicking their controls and checking both what they show
 * and what reaches the database through `rows`. init gives every test a fresh fixture: two drugs,
 * two warehouses and three batches, with the login's invoice code matching batch 3. The
 * ScriptedAnswerer records each message box and answers questions with what a test scripted
 * beforehand. Windows are created per test through open(), which hands them a context built from
 * the fixture. They are destroyed at the end of the test, before cleanup tears the fixture down.
 */
#include "common/CredentialCheck.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "gsp/TfrmStockFinancial_S.h"
#include "gsp/TfrmStockFinancial_S_out.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestUsers.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/CredentialsAnswerer.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

const QString kProvider = QStringLiteral("CommandQry");

// Looks up a grid's context menu entry by its visible text. qFatal stops the run when no entry
// matches, so a renamed item fails loudly instead of handing back a null action to trigger.
QAction *popupItem(DataGrid *grid, const QString &text)
{
    for (QAction *action : grid->popupMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    qFatal("no popup item");
}

} // namespace

// The stock register and the maintenance records as a quality officer uses them, offscreen, on a
// shop with three batches in two warehouses (batch 3 of the user's hidden-invoice code).
class TestStockRegisterWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tickWritesAtOnce();
    void expiryColours_data();
    void expiryColours();
    void tickAllAndGenerate();
    void aRefusedConditionKeepsTheLastQuery();
    void generationAsksFirst();
    void recordsOfTodayAreListed();
    void correctionInTheGrid();
    void deleteWithoutAQuestion();
    void clearNeedsAnAdministrator_data();
    void clearNeedsAnAdministrator();
    void exportIsForAdministrators();

private:
    WindowContext context();
    template <typename Window>
    std::unique_ptr<Window> open();
    QStringList rows(const QString &sql) { return test::queryRows(m_shop->connection(), sql); }
    void addRecords();

    std::unique_ptr<test::AccountSetFixture> m_shop;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    std::unique_ptr<QMdiArea> m_area;
    WorkstationSettings m_settings;
    QString m_today;
};

void TestStockRegisterWindows::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    // The invoice code equals batch 3's InVoiceNo, which makes batch 3 the hidden-invoice batch
    // that tickWritesAtOnce expects to be listed anyway.
    m_shop->login().FUserInvoiceNo = u"X"_s;
    m_shop->login().FUserName = u"张三"_s;
    // The clear's credentials are checked by the server, as the logged-in shell does.
    setCredentialCheck(userInfoCredentialCheck(m_shop->connection()));
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    m_area = std::make_unique<QMdiArea>();
    m_today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    const QStringList statements{
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,PY_Code,yhfs) values (1,'0101001','阿莫西林胶囊','AMXLJN','1')"_s,
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,PY_Code,yhfs) values (2,'0201001','维C银翘片','WCYQP','')"_s,
        u"insert into Cabinet (Name) values ('冷库')"_s,
        u"insert into Cabinet (Name) values ('常温库')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,CabinetName,InStockTotal,PasselNO) values (1,1,'冷库',10,'P1')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,CabinetName,InStockTotal,PasselNO) values (2,2,'常温库',5,'P2')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,CabinetName,InStockTotal,PasselNO,InVoiceNo) values (3,2,'冷库',7,'P3','X')"_s};
    // The data has to exist before any window opens: warehouse combo boxes and queries read these
    // tables.
    for (const QString &sql : statements)
        m_shop->connection().execute(kProvider, sql);
}

void TestStockRegisterWindows::cleanup()
{
    // Cleared first, because the check was built from the fixture's connection, and the fixture is
    // destroyed a few lines below.
    setCredentialCheck({});
    m_area.reset();
    m_messages.reset();
    m_shop.reset();
}

WindowContext TestStockRegisterWindows::context()
{
    // The context only holds pointers to the test's own members and fixture, so everything it
    // points to has to outlive every window built from it.
    WindowContext c;
    c.mdiArea = m_area.get();
    c.login = &m_shop->login();
    c.connection = &m_shop->connection();
    c.settings = &m_settings;
    return c;
}

template <typename Window>
std::unique_ptr<Window> TestStockRegisterWindows::open()
{
    auto window = std::make_unique<Window>(context());
    window->resize(1280, 760);
    window->show();
    QApplication::setActiveWindow(window.get());
    // Several tests depend on focus and on the active window, so a window that never activates
    // ends the run here.
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("the window did not become active");
    return window;
}

void TestStockRegisterWindows::tickWritesAtOnce()
{
    const auto w = open<TfrmStockFinancial_S>();
    QCOMPARE(w->windowTitle(), u"库存药品查询登记表"_s);
    test::click(w.get(), "BtnTotalOk");
    // Every batch, the hidden-invoice one too: GSP records are complete whoever is logged in.
    QCOMPARE(w->result()->recordCount(), 3);
    QCOMPARE(w->grid()->columns().size(), 24);
    GridModel *model = w->grid()->gridModel();
    const int stockId = w->result()->fieldIndex(u"stock_id"_s);
    int row = 0;
    // The test does not fix the result order, so it searches for the row that holds batch 2
    // instead of assuming a position.
    while (w->result()->value(row, stockId).toInt() != 2)
        ++row;
    // Ticking the check column writes yhflag at once, with no save step. The database read on the
    // next line proves it.
    QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(rows(u"select stock_id from Stock where yhflag=1"_s), QStringList{u"2"_s});
    QCOMPARE(model->data(model->index(row, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Unticking writes 0, not NULL or a deleted row.
    QVERIFY(model->setData(model->index(row, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(rows(u"select yhflag from Stock where stock_id=2"_s), QStringList{u"0"_s});
}

// Red marks a batch whose validity date falls within the warning days from the opening: batch 2
// on the day before, the day of and the day after the 30th; the others carry no date.
void TestStockRegisterWindows::expiryColours_data()
{
    // validIn is the number of days from today to batch 2's validity date. With gWarnDays set to
    // 30, 29 and 30 are red and 31 is not, so the limit counts as inside the window.
    QTest::addColumn<int>("validIn");
    QTest::addColumn<bool>("red");
    QTest::newRow("29 days on") << 29 << true;
    QTest::newRow("30 days on") << 30 << true;
    QTest::newRow("31 days on") << 31 << false;
}

void TestStockRegisterWindows::expiryColours()
{
    QFETCH(int, validIn);
    QFETCH(bool, red);
    m_settings.gWarnDays = u"30"_s;
    m_shop->connection().execute(
        kProvider, u"update Stock set ValidTime='%1' where Stock_ID=2"_s.arg(QDate::currentDate().addDays(validIn).toString(u"yyyy-MM-dd"_s)));
    const auto w = open<TfrmStockFinancial_S>();
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(w->result()->recordCount(), 3);
    const int stockId = w->result()->fieldIndex(u"stock_id"_s);
    // Batches 1 and 3 never get a ValidTime, so only batch 2's row can be red. An invalid QColor
    // means the row has no colour.
    for (int row = 0; row < 3; ++row) {
        const bool marked = red && w->result()->value(row, stockId).toInt() == 2;
        QCOMPARE(w->grid()->gridModel()->rowColor(row), marked ? QColor(Qt::red) : QColor());
    }
}

void TestStockRegisterWindows::tickAllAndGenerate()
{
    const auto w = open<TfrmStockFinancial_S>();
    test::click(w.get(), "Button3"); // without a query: nothing
    QCOMPARE(rows(u"select count(*) from Stock where yhflag=1"_s), QStringList{u"0"_s});
    // Batches 1 and 3 are in this warehouse, so the query returns those two and batch 2 drops out.
    test::child<QComboBox>(w.get(), "CmbCabinet")->setCurrentText(u"冷库"_s);
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(w->result()->recordCount(), 2);
    // Button3 ticks every row of the last query, and only those rows: batch 2 stays unticked.
    test::click(w.get(), "Button3");
    QCOMPARE(rows(u"select stock_id from Stock where yhflag=1 order by 1"_s), (QStringList{u"1"_s, u"3"_s}));
    QCOMPARE(w->result()->value(0, w->result()->fieldIndex(u"yhflag"_s)).toInt(), 1);
    m_messages->answer(MsgYes);
    test::click(w.get(), "Button1");
    QCOMPARE(m_messages->texts(), (QStringList{u"查询结果打钩记录生成养护记录，你确定吗？"_s, u"养护记录生成成功！"_s}));
    // The care type follows the drug's yhfs. Drug 1 has '1' and gets the key-care text; drug 2 has
    // an empty yhfs and gets the no-care text. sl copies InStockTotal (10 and 7), and yhy is the
    // login's user name.
    QCOMPARE(rows(u"select stock_id,sl,yhfs,yhy,substr(yhrq,1,10) from yhRecord order by 1"_s),
             (QStringList{u"1|10|重点养护|张三|"_s + m_today, u"3|7|不需养护|张三|"_s + m_today}));
    // Button4 clears every tick again, which leaves the count of ticked batches at 0.
    test::click(w.get(), "Button4");
    QCOMPARE(rows(u"select count(*) from Stock where yhflag=1"_s), QStringList{u"0"_s});
}

// A 高级 text that is no single expression is refused by name; the last query stays the one that
// 全选记录 acts on.
void TestStockRegisterWindows::aRefusedConditionKeepsTheLastQuery()
{
    const auto w = open<TfrmStockFinancial_S>();
    test::child<QComboBox>(w.get(), "CmbCabinet")->setCurrentText(u"冷库"_s);
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(w->result()->recordCount(), 2);
    const QString typed = u"1=1; update Stock set yhflag=1"_s;
    test::child<QLineEdit>(w.get(), "edtSQL")->setText(typed);
    test::click(w.get(), "BtnTotalOk");
    // The message quotes the typed condition in full.
    QCOMPARE(m_messages->texts(), QStringList{u"条件“%1”不能执行：含有分号“;”。"_s.arg(typed)});
    QCOMPARE(w->result()->recordCount(), 2);
    // No batch was ticked, so the update after the semicolon never ran.
    QCOMPARE(rows(u"select count(*) from Stock where yhflag=1"_s), QStringList{u"0"_s});
    // Still ticks batches 1 and 3, which shows that the earlier warehouse query is still the one
    // Button3 acts on.
    test::click(w.get(), "Button3");
    QCOMPARE(rows(u"select stock_id from Stock where yhflag=1 order by 1"_s), (QStringList{u"1"_s, u"3"_s}));
}

void TestStockRegisterWindows::generationAsksFirst()
{
    const auto w = open<TfrmStockFinancial_S>();
    m_messages->answer(MsgYes);
    // The question comes before the window checks whether there is a query. The message list holds
    // only the question, with no success message after it.
    test::click(w.get(), "Button1"); // no last query: asked, then nothing
    QCOMPARE(m_messages->texts(), QStringList{u"查询结果打钩记录生成养护记录，你确定吗？"_s});
    test::click(w.get(), "BtnTotalOk");
    // Ticks are set straight in the database, so the only thing that keeps yhRecord empty below is
    // the No answer.
    m_shop->connection().execute(kProvider, u"update Stock set yhflag=1"_s);
    m_messages->answer(MsgNo);
    test::click(w.get(), "Button1");
    QCOMPARE(rows(u"select count(*) from yhRecord"_s), QStringList{u"0"_s});
}

void TestStockRegisterWindows::addRecords()
{
    // Three records dated today (batch 1), yesterday (batch 3) and five days ago (batch 2). The
    // default query of the record window lists the first two and leaves out the oldest.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(u"yyyy-MM-dd"_s);
    const QString earlier = QDate::currentDate().addDays(-5).toString(u"yyyy-MM-dd"_s);
    for (const QString &sql : {u"insert into yhRecord (yhrq,stock_id,sl,wgbz,zl,yhfs,cljg,yhy) values ('%1',1,10,'合格','合格','重点养护','继续销售','张三')"_s.arg(m_today),
                               u"insert into yhRecord (yhrq,stock_id,sl,wgbz,zl,yhfs,cljg,yhy) values ('%1',3,7,'合格','合格','不需养护','继续销售','张三')"_s.arg(yesterday),
                               u"insert into yhRecord (yhrq,stock_id,sl,wgbz,zl,yhfs,cljg,yhy) values ('%1',2,5,'合格','合格','不需养护','继续销售','张三')"_s.arg(earlier)})
        m_shop->connection().execute(kProvider, sql);
}

void TestStockRegisterWindows::recordsOfTodayAreListed()
{
    addRecords();
    const auto w = open<TfrmStockFinancial_S_out>();
    QCOMPARE(w->windowTitle(), u"库存药品养护记录"_s);
    // Export stays disabled until a query has produced a result.
    QVERIFY(!test::child<QPushButton>(w.get(), "btSaveAs")->isEnabled());
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(w->result()->recordCount(), 2);
    QCOMPARE(w->grid()->columns().size(), 21);
    QVERIFY(test::child<QPushButton>(w.get(), "btSaveAs")->isEnabled());
    // Filtering by the no-care type keeps only yesterday's batch 3 record.
    test::child<QComboBox>(w.get(), "cmbYHFS")->setCurrentText(u"不需养护"_s);
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(w->result()->recordCount(), 1);
}

void TestStockRegisterWindows::correctionInTheGrid()
{
    addRecords();
    const auto w = open<TfrmStockFinancial_S_out>();
    // Lower-case letters match the stored code of drug 1, so only today's batch 1 record is found.
    test::child<QLineEdit>(w.get(), "EdtPY_Code")->setText(u"amx"_s);
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(w->result()->recordCount(), 1);
    GridModel *model = w->grid()->gridModel();
    const int remark = w->grid()->columnOfField(u"ReMark"_s);
    const int day = w->grid()->columnOfField(u"yhrq"_s);
    QVERIFY(model->flags(model->index(0, remark)) & Qt::ItemIsEditable);
    // Column 1 is read-only, while the remark column can be edited.
    QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(model->data(model->index(0, w->grid()->columnOfField(u"cljg"_s)), GridModel::PickListRole).toStringList(),
             (QStringList{u"继续销售"_s, u"禁止销售"_s}));
    // The quote and the non-ASCII text are stored exactly as typed. The other columns read back
    // unchanged, so the edit touched only the remark.
    QVERIFY(model->setData(model->index(0, remark), u"O'Brien 查"_s));
    QCOMPARE(rows(u"select remark,wgbz,yhfs,yhy from yhRecord where stock_id=1"_s), QStringList{u"O'Brien 查|合格|重点养护|张三"_s});
    // Text that is not a date is refused with one message. A compact digit string is then accepted
    // and stored as yyyy-MM-dd, with the remark kept.
    QVERIFY(!model->setData(model->index(0, day), u"昨天"_s));
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY(model->setData(model->index(0, day), u"20260102"_s));
    QCOMPARE(rows(u"select substr(yhrq,1,10),remark from yhRecord where stock_id=1"_s), QStringList{u"2026-01-02|O'Brien 查"_s});
}

void TestStockRegisterWindows::deleteWithoutAQuestion()
{
    addRecords();
    const auto w = open<TfrmStockFinancial_S_out>();
    test::click(w.get(), "BtnTotalOk");
    w->grid()->setCurrentRow(0);
    const QString key = w->result()->fieldByName(u"AutoID"_s).asString();
    // Button1 deletes the current record with no question at all. The list drops from two rows to
    // one and the table from three to two.
    test::click(w.get(), "Button1");
    QVERIFY(m_messages->texts().isEmpty());
    QCOMPARE(w->result()->recordCount(), 1);
    QCOMPARE(rows(u"select count(*) from yhRecord where AutoID="_s + key), QStringList{u"0"_s});
    QCOMPARE(rows(u"select count(*) from yhRecord"_s), QStringList{u"2"_s});
}

void TestStockRegisterWindows::clearNeedsAnAdministrator_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refusal");
    // "800" is added in the test as a non-administrator with password "8". The second row shows
    // that a wrong password is reported before the administrator check happens.
    QTest::newRow("unknown user") << u"999"_s << u"8"_s << u"此用户不存在！"_s;
    QTest::newRow("wrong password, also of a non-administrator") << u"800"_s << u"x"_s << u"密码不正确！"_s;
    QTest::newRow("not an administrator") << u"800"_s << u"8"_s << u"此用户不是高级管理员不能进行此操作！"_s;
    QTest::newRow("administrator") << u"741"_s << u"741"_s << QString();
}

void TestStockRegisterWindows::clearNeedsAnAdministrator()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, refusal);
    test::addUser(m_shop->connection(), u"800"_s, u"小李"_s, u"8"_s, false, {});
    addRecords();
    const auto w = open<TfrmStockFinancial_S_out>();
    test::click(w.get(), "BtnTotalOk");
    // The confirmation is answered Yes before the menu item fires. The credentials dialog is
    // answered by the callback, which also records its title.
    m_messages->answer(MsgYes);
    QString caption;
    test::answerNextCredentials(user, password, true, [&caption](QWidget *dialog) { caption = dialog->windowTitle(); });
    popupItem(w->grid(), u"清除当前的记录"_s)->trigger();
    QCOMPARE(caption, u"请输入并验证（清除当前养护记录）"_s);
    // The first message shown is the warning confirmation. The last message is either the
    // completion notice or the refusal.
    QCOMPARE(m_messages->shown().constFirst().text(), u"你确认要清除当前显示所有的养护记录吗？!\n！"_s);
    QCOMPARE(m_messages->shown().constFirst().caption(), u"警告"_s);
    if (refusal.isEmpty()) {
        // Exactly the list's records: the one of five days ago stays.
        QCOMPARE(m_messages->last().text(), u"清除完毕!"_s);
        QCOMPARE(rows(u"select stock_id from yhRecord"_s), QStringList{u"2"_s});
        QCOMPARE(w->result()->recordCount(), 0);
    } else {
        QCOMPARE(m_messages->last().text(), refusal);
        // Any refusal leaves all three records in place.
        QCOMPARE(rows(u"select count(*) from yhRecord"_s), QStringList{u"3"_s});
    }
}

void TestStockRegisterWindows::exportIsForAdministrators()
{
    // The user is a non-administrator before either window opens. The export button of each window
    // then shows the permission message once, and no file dialog opens.
    m_shop->login().FIsAdmin = false;
    const auto s = open<TfrmStockFinancial_S>();
    test::click(s.get(), "BtnTotalOk");
    test::click(s.get(), "btSaveAs");
    const auto r = open<TfrmStockFinancial_S_out>();
    test::click(r.get(), "BtnTotalOk");
    test::click(r.get(), "btSaveAs");
    QCOMPARE(m_messages->texts(), (QStringList{u"对不起！权限不够，不能执行本操作"_s, u"对不起！权限不够，不能执行本操作"_s}));
}

QWN_TEST_MAIN(TestStockRegisterWindows)
#include "tst_stockregisterwindows.moc"
