/*
 * Drives the acceptance and maintenance window and the seasonal check window offscreen, as a user
 * would, against a fixture account set. Before each test function, init builds a fresh shop, a
 * scripted message answerer and an MDI area, then seeds them; cleanup destroys them afterwards.
 * Each test opens its window with open<Window>, which hands it pointers from context() into those
 * members. The test then works the controls by object name and queues answers for the questions
 * the window asks. It checks the list rows, the message texts shown, and the database rows
 * written, which column() reads back as pipe-joined strings.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "gsp/TfrmDrugAccept.h"
#include "gsp/TfrmStockSeasonCheck.h"
#include "gsp/TickList.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/gsp/RegisterSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

// Every execute and query against the fixture connection passes this provider name.
const QString kProvider = QStringLiteral("CommandQry");

} // namespace

// The acceptance and maintenance window and the seasonal check window as a quality officer uses
// them, offscreen, on a shop with three purchase lines of today (2 accepted already) and three
// batches of two drugs (batch 3 sold out).
class TestGspWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, so every test starts with only the seeded rows.
    void init();
    void cleanup();

    void acceptanceOpensWithTodaysLines();
    void filtersReloadTheirList();
    void singleAcceptance_data();
    void singleAcceptance();
    void singleMaintenanceChecksThePersonFirst();
    void personPickedFromTheList_data();
    void personPickedFromTheList();
    void batchAcceptance_data();
    void batchAcceptance();
    void batchMaintenanceAsksWithTheServerDate();

    void seasonCheckWaitsForAMonth();
    void startCheckRecordsTheTickedLines();
    void seasonTableAndItsPrints();

private:
    WindowContext context();
    template <typename Window>
    std::unique_ptr<Window> open();
    QStringList column(const QString &sql);

    std::unique_ptr<test::AccountSetFixture> m_shop;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    std::unique_ptr<QMdiArea> m_area;
    WorkstationSettings m_settings;
};

void TestGspWindows::init()
{
    // The shop is built before the messages and the area, and cleanup releases them in the reverse
    // order.
    m_shop = std::make_unique<test::AccountSetFixture>();
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    m_area = std::make_unique<QMdiArea>();
    // Every StockInfo line is stamped with this date so all three count as today's purchase lines.
    // Stock_ID 2 already has a CheckDate and CheckName, which makes it the one accepted line, and
    // Stock_ID 3 has an empty Quality.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList statements{
        QStringLiteral("insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugSpec,PY_Code,Manufacturer,DrugType,DrugKind,DrugNation) "
                       "values (1,'0101001','阿莫西林胶囊','0.25g*24粒','AMXLJN','甲药厂','西药','处方药','1')"),
        QStringLiteral("insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugSpec,PY_Code,Manufacturer,DrugType,DrugKind,DrugNation) "
                       "values (2,'0201001','维C银翘片','12片','WCYQP','乙药厂','中成药','非处方药','0')"),
        QStringLiteral("insert into StockInfo (Stock_ID,Drug_ID,InStockTime,Quality) values (1,1,'%1','合格')").arg(today),
        QStringLiteral("insert into StockInfo (Stock_ID,Drug_ID,InStockTime,Quality,CheckDate,CheckName) values (2,2,'%1','合格','%1','老王')").arg(today),
        QStringLiteral("insert into StockInfo (Stock_ID,Drug_ID,InStockTime,Quality) values (3,2,'%1','')").arg(today),
        QStringLiteral("insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTotal,CabinetName) values (1,1,'P1',10,'冷库')"),
        QStringLiteral("insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTotal,CabinetName) values (2,1,'P2',4,'冷库')"),
        QStringLiteral("insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTotal,CabinetName) values (3,2,'P3',0,'常温库')"),
        QStringLiteral("insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTotal,CabinetName) values (4,2,'P4',7,'常温库')"),
        QStringLiteral("insert into DoWay (Name) values ('抽样')"),
        QStringLiteral("insert into Cabinet (Name) values ('冷库')"),
        QStringLiteral("insert into DrugType (Name) values ('西药')")};
    // Runs the seed statements one by one through the fixture connection.
    for (const QString &sql : statements)
        m_shop->connection().execute(kProvider, sql);
}

void TestGspWindows::cleanup()
{
    // The area goes first because windows in it hold context pointers into the messages, login and
    // connection that are released after it.
    m_area.reset();
    m_messages.reset();
    m_shop.reset();
}

// Hands out raw pointers into members, which stay valid only between init and cleanup.
WindowContext TestGspWindows::context()
{
    WindowContext c;
    c.mdiArea = m_area.get();
    c.login = &m_shop->login();
    c.connection = &m_shop->connection();
    c.settings = &m_settings;
    return c;
}

template <typename Window>
std::unique_ptr<Window> TestGspWindows::open()
{
    // The fixed size keeps layout-dependent output such as the register snapshot the same from run
    // to run.
    auto window = std::make_unique<Window>(context());
    window->resize(1280, 760);
    window->show();
    QApplication::setActiveWindow(window.get());
    // A window that never becomes active would make key clicks go nowhere, so the whole run stops
    // here rather than one test failing.
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("the window did not become active");
    return window;
}

// Returns one string per result row, with its cells joined by '|'. For example, the row (2, 老王,
// 合格, empty DoWay) becomes "2|老王|合格|", where the empty last cell leaves a trailing bar.
QStringList TestGspWindows::column(const QString &sql)
{
    const ResultSet rows = m_shop->connection().query(kProvider, sql);
    QStringList values;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << rows.value(row, c).toString();
        values << cells.join(QLatin1Char('|'));
    }
    return values;
}

void TestGspWindows::acceptanceOpensWithTodaysLines()
{
    // The list holds all three of today's lines, including the one already accepted. The
    // maintenance list stays empty until a filter is chosen.
    const auto window = open<TfrmDrugAccept>();
    QCOMPARE(window->acceptanceList()->rowCount(), 3);
    QCOMPARE(test::child<QLabel>(window.get(), "Label1")->text(), QStringLiteral("当前记录数：3"));
    QCOMPARE(window->maintenanceList()->rowCount(), 0);
    QCOMPARE(test::child<QLabel>(window.get(), "Label7")->text(), QStringLiteral("当前记录数：0"));
    const TickList *list = window->acceptanceList();
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("通用名"));
    QCOMPARE(list->headerItem()->text(3), QStringLiteral("序号"));
    QCOMPARE(window->maintenanceList()->headerItem()->text(5), QStringLiteral("养护日期"));
    QCOMPARE(list->cell(0, 0), QStringLiteral("阿莫西林胶囊"));
    QCOMPARE(list->cell(0, 3), QStringLiteral("1"));
    QCOMPARE(list->cell(0, 20), QString());
    QCOMPARE(test::child<QComboBox>(window.get(), "edtysr")->currentText(), m_shop->login().FUserName);
    QCOMPARE(test::child<QComboBox>(window.get(), "edtyhr")->currentText(), m_shop->login().FUserName);
    QCOMPARE(test::child<QComboBox>(window.get(), "edtDoWay")->itemText(0), QStringLiteral(" "));
    QCOMPARE(test::child<QComboBox>(window.get(), "edtDoWay2")->itemText(0), QString());
    QCOMPARE(test::child<QComboBox>(window.get(), "edtLast")->itemText(1), QStringLiteral("合格"));
    QCOMPARE(test::child<QComboBox>(window.get(), "CbxDrugType")->currentText(), QStringLiteral("全部"));
    QVERIFY(m_messages->texts().isEmpty());
    test::compareWithGolden(test::registerSnapshot(window.get()), QStringLiteral("tests/gsp/golden/frmDrugAccept.txt"));

    // RBCheckAll ticks every row and RBCheckNO clears every tick.
    test::click(window.get(), "RBCheckAll");
    QCOMPARE(window->acceptanceList()->tickedRows().size(), 3);
    test::click(window.get(), "RBCheckNO");
    QVERIFY(window->acceptanceList()->tickedRows().isEmpty());
}

void TestGspWindows::filtersReloadTheirList()
{
    const auto window = open<TfrmDrugAccept>();
    // Typing "w" leaves the two lines of drug 2, whose PY_Code starts with W. The quality choice
    // then narrows them to Stock_ID 3, the line whose Quality is empty.
    QTest::keyClicks(test::child<QLineEdit>(window.get(), "EdtPY_Code"), QStringLiteral("w"));
    QCOMPARE(window->acceptanceList()->rowCount(), 2);
    test::child<QComboBox>(window.get(), "edtQualitys")->setCurrentIndex(3); // 不详
    QCOMPARE(window->acceptanceList()->rowCount(), 1);
    QCOMPARE(window->acceptanceList()->cell(0, 3), QStringLiteral("3"));

    // This nation choice lists the two batches of drug 2, which are batches 3 and 4, and that
    // includes the sold-out one. A type name matching nothing empties the list, and 全部 brings both
    // rows back.
    test::child<QComboBox>(window.get(), "CmbDrugNation")->setCurrentIndex(2); // 非进口药
    QCOMPARE(window->maintenanceList()->rowCount(), 2);
    test::child<QComboBox>(window.get(), "CbxDrugType1")->setEditText(QStringLiteral("没有"));
    QCOMPARE(window->maintenanceList()->rowCount(), 0);
    QCOMPARE(test::child<QLabel>(window.get(), "Label7")->text(), QStringLiteral("当前记录数：0"));
    test::child<QComboBox>(window.get(), "CbxDrugType1")->setEditText(QStringLiteral("全部"));
    QCOMPARE(window->maintenanceList()->rowCount(), 2);
    test::click(window.get(), "RadioButton1");
    QCOMPARE(window->maintenanceList()->tickedRows().size(), 2);
}

void TestGspWindows::singleAcceptance_data()
{
    // Each row sets the acceptance inputs and gives the messages expected in order.
    QTest::addColumn<QString>("conclusion");
    QTest::addColumn<QString>("acceptor");
    QTest::addColumn<int>("answer"); // to the question; -1 none asked
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("accepted"); // Stock_ID|CheckName|Quality|DoWay of the accepted lines afterwards

    const QString question = QStringLiteral("确定对所选的药品进行验收操作吗？");
    // Before any acceptance, only Stock_ID 2 has a CheckDate.
    const QStringList before{QStringLiteral("2|老王|合格|")};
    // The conclusion is checked before the acceptor, and neither failure asks the question.
    QTest::newRow("no conclusion") << u" "_s << u"张三"_s << -1 << QList<int>{0} << QStringList{u"验收结论不能为空!,请选择!"_s} << before;
    QTest::newRow("no acceptor") << u"合格"_s << u""_s << -1 << QList<int>{0} << QStringList{u"验收人不能为空!,请选择!"_s} << before;
    QTest::newRow("cancelled") << u"合格"_s << u"张三"_s << int(MsgCancel) << QList<int>{0} << QStringList{question} << before;
    QTest::newRow("nothing ticked") << u"合格"_s << u"张三"_s << int(MsgOk) << QList<int>{} << QStringList{question} << before;
    // Ticking rows 0 and 2 accepts Stock_ID 1 and 3. They get the acceptor, the conclusion and
    // DoWay 抽样, the only way seeded, which sits at index 1 after the blank entry. Stock_ID 2 keeps
    // its earlier values.
    QTest::newRow("two ticked") << u"不合格"_s << u"张三"_s << int(MsgOk) << QList<int>{0, 2} << QStringList{question}
                                << QStringList{QStringLiteral("1|张三|不合格|抽样"), QStringLiteral("2|老王|合格|"), QStringLiteral("3|张三|不合格|抽样")};
}

void TestGspWindows::singleAcceptance()
{
    QFETCH(QString, conclusion);
    QFETCH(QString, acceptor);
    QFETCH(int, answer);
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, accepted);
    const auto window = open<TfrmDrugAccept>();
    test::child<QComboBox>(window.get(), "edtLast")->setEditText(conclusion);
    test::child<QComboBox>(window.get(), "edtysr")->setEditText(acceptor);
    // Index 1 picks 抽样, because entry 0 of edtDoWay is the blank item.
    test::child<QComboBox>(window.get(), "edtDoWay")->setCurrentIndex(1);
    for (int row : ticked)
        window->acceptanceList()->setTicked(row, true);
    // An answer is queued only for rows where the question is reached; -1 rows leave the answerer
    // empty.
    if (answer >= 0)
        m_messages->answer(answer);
    test::click(window.get(), "Button1");
    QCOMPARE(m_messages->texts(), messages);
    if (answer >= 0)
        QCOMPARE(m_messages->last().caption(), QStringLiteral("信息"));
    QCOMPARE(column(QStringLiteral("select Stock_ID, CheckName, Quality, DoWay from StockInfo where CheckDate is not null order by Stock_ID")), accepted);
    // After the question the list is loaded again, without ticks.
    if (answer == MsgOk)
        QVERIFY(window->acceptanceList()->tickedRows().isEmpty());
    else
        QCOMPARE(window->acceptanceList()->tickedRows(), ticked);
}

void TestGspWindows::singleMaintenanceChecksThePersonFirst()
{
    const auto window = open<TfrmDrugAccept>();
    // An empty maintainer is reported first; with a maintainer set, the empty conclusion is
    // reported next. The person is therefore checked before the conclusion.
    test::child<QComboBox>(window.get(), "edtyhr")->setEditText(QString());
    test::click(window.get(), "Button3");
    test::child<QComboBox>(window.get(), "edtyhr")->setEditText(QStringLiteral("王五"));
    test::click(window.get(), "Button3");
    QCOMPARE(m_messages->texts(), (QStringList{QStringLiteral("养护人不能为空!,请选择!"), QStringLiteral("养护结论不能为空!,请选择!")}));

    // Row 1 of this filtered list is batch 2, so only Stock row 2 gets a check date. The list is
    // reloaded after the write and still holds both batches.
    test::child<QComboBox>(window.get(), "CmbDrugNation")->setCurrentIndex(1); // 进口药: batches 1 and 2
    window->maintenanceList()->setTicked(1, true);
    test::child<QComboBox>(window.get(), "edtLast2")->setEditText(QStringLiteral("合格"));
    m_messages->answer(MsgOk);
    test::click(window.get(), "Button3");
    QCOMPARE(m_messages->last().text(), QStringLiteral("确定对所选的药品进行养护操作吗？"));
    QCOMPARE(column(QStringLiteral("select Stock_ID, CheckName, Quality from Stock where CheckDate is not null")), QStringList{QStringLiteral("2|王五|合格")});
    QCOMPARE(window->maintenanceList()->rowCount(), 2);
}

// A person picked from the box's list is stored under the name the user record holds: the shown
// entry itself, not its neighbour and not the user's code.
void TestGspWindows::personPickedFromTheList_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("conclusion");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("table");
    QTest::newRow("acceptor") << u"edtysr"_s << u"edtLast"_s << u"Button1"_s << u"StockInfo"_s;
    QTest::newRow("maintainer") << u"edtyhr"_s << u"edtLast2"_s << u"Button3"_s << u"Stock"_s;
}

void TestGspWindows::personPickedFromTheList()
{
    QFETCH(QString, person);
    QFETCH(QString, conclusion);
    QFETCH(QString, button);
    QFETCH(QString, table);
    // The users are inserted before the window opens, so the person boxes are filled with them.
    for (const QString &sql : {u"insert into UserInfo (UserID, UserName) values ('U02', '张三')"_s,
                               u"insert into UserInfo (UserID, UserName) values ('U03', '李四')"_s})
        m_shop->connection().execute(kProvider, sql);
    const auto window = open<TfrmDrugAccept>();
    test::child<QComboBox>(window.get(), "CmbDrugNation")->setCurrentIndex(1); // 进口药: batches 1 and 2
    auto *box = test::child<QComboBox>(window.get(), person.toLatin1().constData());
    const int picked = box->findText(QStringLiteral("李四"));
    // Requiring an index above 0 makes sure setCurrentIndex really changes the selection.
    QVERIFY(picked > 0); // not the entry the box starts on
    box->setCurrentIndex(picked);
    test::child<QComboBox>(window.get(), conclusion.toLatin1().constData())->setEditText(QStringLiteral("合格"));
    (table == u"Stock"_s ? window->maintenanceList() : window->acceptanceList())->setTicked(0, true);
    m_messages->answer(MsgOk);
    test::click(window.get(), button.toLatin1().constData());
    // The expected name is read back from UserInfo for U03 rather than written as a literal, so
    // the check compares against the name that user record holds.
    QCOMPARE(column(u"select Stock_ID, CheckName from %1 where CheckDate is not null and Stock_ID=1"_s.arg(table)),
             QStringList{u"1|"_s + column(u"select UserName from UserInfo where UserID='U03'"_s).value(0)});
}

void TestGspWindows::batchAcceptance_data()
{
    // The answers are queued in order for the successive questions. "accepted" is the count of
    // StockInfo rows with a CheckDate afterwards: 3 when every line is accepted, or 1 for the
    // already-accepted Stock_ID 2 alone.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("accepted");
    QTest::newRow("both yes") << QList<int>{MsgYes, MsgYes} << 3;
    QTest::newRow("no at first") << QList<int>{MsgNo} << 1;
    QTest::newRow("no at second") << QList<int>{MsgYes, MsgNo} << 1;
}

void TestGspWindows::batchAcceptance()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, accepted);
    const auto window = open<TfrmDrugAccept>();
    for (int answer : answers)
        m_messages->answer(answer);
    test::click(window.get(), "Button5");
    QStringList expected{QStringLiteral("本步骤是简化验收,批量验收所有未验收的记录,要继续?")};
    // The second question is asked only after a yes to the first, and the completion message
    // appears only when the batch runs.
    if (answers.size() > 1)
        expected << QStringLiteral("缺省验收人:%1\n验收结论:合格\n缺省验收日期为数据录入当日!\n你确定继续?").arg(m_shop->login().FUserName);
    if (accepted == 3)
        expected << QStringLiteral("批量验收完成!");
    QCOMPARE(m_messages->texts(), expected);
    // The first message shown is a question, so its caption differs from the 信息 caption used for
    // single acceptance.
    QCOMPARE(m_messages->shown().first().caption(), QStringLiteral("询问"));
    QCOMPARE(column(QStringLiteral("select count(*) from StockInfo where CheckDate is not null")), QStringList{QString::number(accepted)});
    QCOMPARE(window->acceptanceList()->cell(0, 5), QString()); // the list is not loaded again
}

void TestGspWindows::batchMaintenanceAsksWithTheServerDate()
{
    const auto window = open<TfrmDrugAccept>();
    // Two yes answers carry the batch through both questions to the completion message.
    m_messages->answer(MsgYes);
    m_messages->answer(MsgYes);
    test::click(window.get(), "Button6");
    // The expected date comes from the local clock, so this matches the date in the question only
    // while the fixture's server date is today.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(m_messages->texts(), (QStringList{QStringLiteral("本步骤是简化养护,批量养护所有库存记录,要继续?"),
                                              QStringLiteral("缺省养护人:%1\n养护结论:合格\n缺省养护日期:%2\n你确定继续?").arg(m_shop->login().FUserName, today),
                                              QStringLiteral("批量养护完成!")}));
    // Every Stock row ends with the same CheckDate and Quality, so the distinct select gives
    // exactly one row.
    QCOMPARE(column(QStringLiteral("select distinct CheckDate, Quality from Stock")), QStringList{today + QStringLiteral("|合格")});
}

void TestGspWindows::seasonCheckWaitsForAMonth()
{
    // On opening, the shown month is the first of the current month and nothing in it is due yet.
    // The season table is loaded, but the inspected set is not.
    const auto window = open<TfrmStockSeasonCheck>();
    QCOMPARE(window->dueList()->rowCount(), 0);
    QVERIFY(!window->inspected()->active());
    QVERIFY(window->seasonTable()->active());
    QCOMPARE(window->checkMonth(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    QCOMPARE(window->dueList()->toolTip(), QStringLiteral("选择需要循检的药品"));
    QVERIFY(m_messages->texts().isEmpty());
    test::compareWithGolden(test::registerSnapshot(window.get()), QStringLiteral("tests/gsp/golden/frmStockSeasonCheck.txt"));

    // A typed code lists the matching due lines, whatever month was shown.
    QTest::keyClicks(test::child<QLineEdit>(window.get(), "EdtPY_Code"), QStringLiteral("wc"));
    // Only P4 matches, because its sibling batch P3 has no stock left.
    QCOMPARE(window->dueList()->rowCount(), 1);
    QCOMPARE(window->dueList()->cell(0, 2), QStringLiteral("P4"));
    QVERIFY(!window->inspected()->active());

    // Choosing a month lists every due line in stock.
    auto *month = test::child<QComboBox>(window.get(), "CmbMonth");
    // The modulo wraps December round to January. The three rows are batches 1, 2 and 4, and
    // checkMonth's month is the box index plus one.
    month->setCurrentIndex((month->currentIndex() + 1) % 12);
    QCOMPARE(window->dueList()->rowCount(), 3);
    QVERIFY(window->inspected()->active());
    QCOMPARE(window->checkMonth().month(), month->currentIndex() + 1);
}

void TestGspWindows::startCheckRecordsTheTickedLines()
{
    const auto window = open<TfrmStockSeasonCheck>();
    // With no due lines, the button does nothing and shows no message.
    test::click(window.get(), "Button1"); // nothing listed yet: nothing happens
    QVERIFY(m_messages->texts().isEmpty());
    auto *year = test::child<QComboBox>(window.get(), "CmbYear");
    // Going back a year makes all three stocked batches due.
    year->setCurrentIndex(year->currentIndex() - 1);
    QCOMPARE(window->dueList()->rowCount(), 3);

    test::click(window.get(), "Button1");
    // Quality is checked before the ticks, so the check fails even though nothing is ticked.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("质量情况不能为空！")});
    test::child<QComboBox>(window.get(), "EdtQuality")->setEditText(QStringLiteral("合格"));
    test::click(window.get(), "Button1"); // nothing ticked: nothing written, the tab loaded again
    QCOMPARE(column(QStringLiteral("select count(*) from SeasonCheck")), QStringList{u"0"_s});

    window->dueList()->setTicked(0, true); // one of the two batches of 阿莫西林胶囊
    test::child<QLineEdit>(window.get(), "EdtMemo")->setText(QStringLiteral("外观正常"));
    // One SeasonCheck row is written for P1, with the memo and the login user. Both batches of
    // 阿莫西林胶囊 then leave the due list, going from 3 rows to 1, and only 维C银翘片 remains.
    test::click(window.get(), "Button1");
    const QString month = window->checkMonth().toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(column(QStringLiteral("select CheckMonth, DrugName, DrugSpec, PasselNo, ManuFacturer, Quality, Memo, UserName, DrugNameSpec from SeasonCheck")),
             QStringList{QStringLiteral("%1|阿莫西林胶囊|0.25g*24粒|P1|甲药厂|合格|外观正常|%2|阿莫西林胶囊0.25g*24粒").arg(month, m_shop->login().FUserName)});
    QCOMPARE(window->dueList()->rowCount(), 1);
    QCOMPARE(window->dueList()->cell(0, 0), QStringLiteral("维C银翘片"));
    QCOMPARE(window->inspected()->recordCount(), 1);
    // A successful write adds no message beyond the earlier quality warning.
    QCOMPARE(m_messages->texts().size(), 1);
}

void TestGspWindows::seasonTableAndItsPrints()
{
    const QDate start(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // The seeded row is dated four months after the first of this month, and the season table
    // shows it with its batch under B_PasselNo.
    m_shop->connection().execute(kProvider, QStringLiteral("insert into SeasonCheck (CheckMonth,DrugName,DrugSpec,PasselNo,ManuFacturer,Quality,DrugNameSpec) "
                                                           "values ('%1','阿莫西林胶囊','0.25g*24粒','P1','甲药厂','合格','阿莫西林胶囊0.25g*24粒')")
                                                .arg(start.addMonths(4).toString(QStringLiteral("yyyy-MM-dd"))));
    const auto window = open<TfrmStockSeasonCheck>();
    QCOMPARE(window->seasonTable()->recordCount(), 1);
    QCOMPARE(window->seasonTable()->fieldByName(QStringLiteral("B_PasselNo")).asString(), QStringLiteral("P1"));

    // With no templates under the shop's Reports folder, printing fails and shows the template
    // message.
    QVERIFY(!window->printSeasonTable(true));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("找不到打印模板！")});

    QDir().mkpath(m_shop->home().path() + QStringLiteral("Reports"));
    // The quarterly and monthly templates are copied from the source tree into the shop home.
    for (const char *name : {"库存药品质量循季检.frf", "库存药品质量循月检.frf"})
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name),
                    m_shop->home().path() + QStringLiteral("Reports/") + QString::fromUtf8(name));
    auto *menu = test::child<QMenu>(window.get(), "PopupMenu1");
    QCOMPARE(menu->actions().size(), 2);
    // Each print is exported to PDF. Both layouts must show the months three and nine after this
    // month's first, plus the seeded drug, batch and maker.
    for (bool quarterly : {true, false}) {
        QVERIFY(window->printSeasonTable(quarterly));
        const QString pdf = m_shop->home().path() + (quarterly ? QStringLiteral("quarters.pdf") : QStringLiteral("months.pdf"));
        QVERIFY(window->report().exportPdf(pdf).ok());
        const QString text = test::pdfText(pdf);
        for (const QString &expected : {start.addMonths(3).toString(QStringLiteral("yyyy年MM")), start.addMonths(9).toString(QStringLiteral("yyyy年MM")),
                                        QStringLiteral("阿莫西林"), QStringLiteral("P1"), QStringLiteral("甲药厂")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
    }
    // Each successful print adds one subwindow to the MDI area, so two prints give two.
    QCOMPARE(m_area->subWindowList().size(), 2);
    // The only message is the one from the missing template.
    QCOMPARE(m_messages->texts().size(), 1);
}

// Unlike the search box test, this main runs with a GUI, since the windows are shown and
// activated.
QWN_TEST_MAIN(TestGspWindows)
#include "tst_gspwindows.moc"
