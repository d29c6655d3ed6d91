/*
 * Drives the temperature and humidity window (TfrmTemperatureOption) offscreen over two warehouses
 * and checks its boxes, its messages, focus moves and the rows it writes to RoomTemperature and
 * OutDoorsTemperature. init inserts the warehouses and then calls open(), so each test starts from
 * a freshly opened window showing the first warehouse on today's date. `leave` copies how a user
 * leaves a box, because the range and number checks only run when focus goes. Other tests read
 * TemperatureLog's month statements directly, or print through report templates copied into the
 * fixture's home folder.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "gsp/TemperatureLog.h"
#include "gsp/TfrmTemperatureOption.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/gsp/RegisterSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

const QString kProvider = QStringLiteral("CommandQry");
// Both the number check on leaving a box and the check on saving show this message.
const QString kNotANumber = QStringLiteral("输入的不是一个有效数字，请重新输入！");

} // namespace

// The temperature and humidity log as a store keeper keeps it, offscreen, over two warehouses:
// 冷库 (2 to 10 °C, 35 to 75 %) and 常温库 (no ranges).
class TestTemperatureWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void opensOnTheFirstWarehouseAndToday();
    void leavingAReading_data();
    void leavingAReading();
    void roomSaveInsertsThenUpdatesOnlyItsWarehouse();
    void anEmptiedBoxStopsTheSave_data();
    void anEmptiedBoxStopsTheSave();
    void outdoorDayComesBackWhole();
    void monthListsEndBeforeTheNextMonth();
    void printsTheMonthWithItsVariables();
    void aMissingTemplateIsSaid();

private:
    void open();
    QLineEdit *box(const char *name) { return test::child<QLineEdit>(m_window.get(), name); }
    QStringList rows(const QString &sql);
    void leave(QLineEdit *from, const QString &text);

    std::unique_ptr<test::AccountSetFixture> m_shop;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
    std::unique_ptr<QMdiArea> m_area;
    std::unique_ptr<TfrmTemperatureOption> m_window;
};

void TestTemperatureWindow::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    // The warehouses must exist before open(), because the window fills its warehouse boxes and
    // range boxes while it opens.
    for (const char *sql : {"insert into Cabinet (Name,LowTemperature,HighTemperature,LowHumidity,HighHumidity) values ('冷库',2,10,35,75)",
                            "insert into Cabinet (Name,LowTemperature,HighTemperature,LowHumidity,HighHumidity) values ('常温库',NULL,NULL,NULL,NULL)"})
        m_shop->connection().execute(kProvider, QString::fromUtf8(sql));
    // A failing QVERIFY inside open() only returns from open(). The failure is still recorded
    // against the test.
    open();
}

void TestTemperatureWindow::cleanup()
{
    // The window goes before the area and the fixture it was given pointers to.
    m_window.reset();
    m_area.reset();
    m_messages.reset();
    m_shop.reset();
}

void TestTemperatureWindow::open()
{
    // Any previous window is destroyed before a new area replaces the one it was placed in.
    m_window.reset();
    m_area = std::make_unique<QMdiArea>();
    WindowContext context;
    context.mdiArea = m_area.get();
    context.login = &m_shop->login();
    context.connection = &m_shop->connection();
    context.settings = &m_settings;
    m_window = std::make_unique<TfrmTemperatureOption>(context);
    m_window->resize(1200, 760);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QStringList TestTemperatureWindow::rows(const QString &sql)
{
    // Each row becomes its cells joined with '|'. NULL columns come out as empty text, which is
    // why an unsaved column reads as nothing between the bars.
    const ResultSet result = m_shop->connection().query(kProvider, sql);
    QStringList texts;
    for (int row = 0; row < result.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < result.columnCount(); ++column)
            cells << result.value(row, column).toString();
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}

// Types into a box and leaves it for the memo box, as a user moving on does.
void TestTemperatureWindow::leave(QLineEdit *from, const QString &text)
{
    from->setFocus(Qt::MouseFocusReason);
    // Setting the text alone triggers no check. Moving focus to the memo box below does, and
    // processEvents lets the focus-out handling run before the caller inspects messages and focus.
    from->setText(text);
    test::child<QLineEdit>(m_window.get(), "EdtOutDoorMemo")->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

void TestTemperatureWindow::opensOnTheFirstWarehouseAndToday()
{
    QVERIFY(!m_window->roomExists());
    QVERIFY(!m_window->outdoorExists());
    QCOMPARE(test::child<QComboBox>(m_window.get(), "CmbCaBinet")->currentText(), QStringLiteral("冷库"));
    QCOMPARE(test::child<QComboBox>(m_window.get(), "CmbCCabinet")->currentText(), QStringLiteral("冷库"));
    // The range boxes show the first warehouse's stored limits: low temperature 2 and high
    // humidity 75.
    QCOMPARE(box("EdtLowTemperature")->text(), QStringLiteral("2"));
    QCOMPARE(box("EdtHighHumidity")->text(), QStringLiteral("75"));
    QCOMPARE(box("EdtAAMTemperature")->text(), QStringLiteral("0"));
    QCOMPARE(test::child<QDateEdit>(m_window.get(), "DTPInDate")->date(), QDate::currentDate());
    QCOMPARE(test::child<QComboBox>(m_window.get(), "CmbCYear")->currentText(), QString::number(QDate::currentDate().year()));
    QCOMPARE(test::child<QComboBox>(m_window.get(), "CmbYear")->count(), 9);
    QVERIFY(m_window->roomMonth()->active());
    QVERIFY(m_window->outdoorMonth()->active());
    QVERIFY(m_messages->texts().isEmpty());

    // Enter moves on, as Tab does.
    box("EdtAAMTemperature")->setFocus(Qt::MouseFocusReason);
    box("EdtAAMTemperature")->setText(QStringLiteral("5"));
    QTest::keyClick(box("EdtAAMTemperature"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EdtAAMHumidity"));
    // Set back to "0" so the snapshot taken at the end sees the opening value.
    box("EdtAAMTemperature")->setText(QStringLiteral("0"));

    // Another warehouse brings its own ranges: empty when it has none, "0" when no warehouse has the name.
    auto *cabinet = test::child<QComboBox>(m_window.get(), "CmbCaBinet");
    // Index 1 is the warehouse with NULL ranges, so the range boxes empty.
    cabinet->setCurrentIndex(1);
    QCOMPARE(box("EdtLowTemperature")->text(), QString());
    cabinet->setEditText(QStringLiteral("没有这个库"));
    QCOMPARE(box("EdtHighTemperature")->text(), QStringLiteral("0"));
    test::compareWithGolden(test::registerSnapshot(m_window.get()), QStringLiteral("tests/gsp/golden/frmTemperatureOption.txt"));
}

void TestTemperatureWindow::leavingAReading_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Readings are checked against the current warehouse, 2 to 10 °C and 35 to 75 %. Each limit
    // itself passes, while 10.1, 1.9, 80 and 34.9 warn. A warning sends focus to the measure box
    // of the same half-day.
    QTest::addColumn<QString>("focus"); // where the focus goes; empty: where the user went

    const QString hot = QStringLiteral("温度超标，需要采取调整措施！");
    const QString damp = QStringLiteral("湿度超标，需要采取调整措施！");
    QTest::newRow("high end") << u"EdtAAMTemperature"_s << u"10"_s << QString() << QString();
    QTest::newRow("above high") << u"EdtAAMTemperature"_s << u"10.1"_s << hot << u"EdtAmStep"_s;
    QTest::newRow("low end") << u"EdtAAMTemperature"_s << u"2"_s << QString() << QString();
    QTest::newRow("below low") << u"EdtAAMTemperature"_s << u"1.9"_s << hot << u"EdtAmStep"_s;
    QTest::newRow("afternoon humidity") << u"EdtAPmHumidity"_s << u"80"_s << damp << u"EdtPmStep"_s;
    QTest::newRow("morning humidity") << u"EdtAAMHumidity"_s << u"34.9"_s << damp << u"EdtAmStep"_s;
    QTest::newRow("after measures: no range") << u"EdtStepAmTemperature"_s << u"30"_s << QString() << QString();
    QTest::newRow("outdoor: no range") << u"EdtGao"_s << u"38"_s << QString() << QString();
    // Neither a non-numeric text nor an empty box gets past the number check: the message is shown
    // and focus stays in the box.
    QTest::newRow("no number") << u"EdtAPmTemperature"_s << u"十二"_s << kNotANumber << u"EdtAPmTemperature"_s;
    QTest::newRow("emptied") << u"EdtDi"_s << u""_s << kNotANumber << u"EdtDi"_s;
}

void TestTemperatureWindow::leavingAReading()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QLineEdit *edit = this->box(box.toLatin1().constData());
    leave(edit, typed);
    // Only one message may appear, and only for the rows that expect one.
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    const QString expected = focus.isEmpty() ? QStringLiteral("EdtOutDoorMemo") : focus;
    QCOMPARE(QApplication::focusWidget()->objectName(), expected);
}

void TestTemperatureWindow::roomSaveInsertsThenUpdatesOnlyItsWarehouse()
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // A row already saved today for the other warehouse shows that the save below inserts for its
    // own warehouse, and that the later update changes only that row.
    m_shop->connection().execute(kProvider, QStringLiteral("insert into RoomTemperature (ADate,Cabinet,AmTemperature) values ('%1','常温库',20)").arg(today));
    box("EdtAAMTemperature")->setText(QStringLiteral("12"));
    box("EdtAmStep")->setText(QStringLiteral("开空调 'A'"));
    box("EdtStepAmTemperature")->setText(QStringLiteral("8"));
    box("EdtStepAMHumidity")->setText(QStringLiteral("55.5"));
    test::child<QComboBox>(m_window.get(), "CmbAUserName")->setEditText(QStringLiteral("张三"));
    // The first save inserts: roomExists turns true and the month list gains its first row.
    test::click(m_window.get(), "Button4");
    QVERIFY(m_window->roomExists());
    QCOMPARE(m_window->roomMonth()->recordCount(), 1);

    // The second save of the same day and warehouse updates the row, leaving one row. The quote in
    // the measure text and the decimal humidity come back exactly as entered.
    box("EdtAAMTemperature")->setText(QStringLiteral("9"));
    test::click(m_window.get(), "Button4");
    QCOMPARE(rows(QStringLiteral("select Cabinet, AmTemperature, AmStep, AmStepTemperature, AmStepHumidity, AMUserName from RoomTemperature order by Cabinet")),
             (QStringList{QStringLiteral("常温库|20||||"), QStringLiteral("冷库|9|开空调 'A'|8|55.5|张三")}));
    QVERIFY(m_messages->texts().isEmpty());

    // Back on the day from another warehouse: each stored value in its own box.
    auto *cabinet = test::child<QComboBox>(m_window.get(), "CmbCaBinet");
    // Switching warehouses reloads the boxes from the stored row of that warehouse: 20 for the
    // other one, then 9 again for the first.
    cabinet->setCurrentIndex(1);
    QCOMPARE(box("EdtAAMTemperature")->text(), QStringLiteral("20"));
    cabinet->setCurrentIndex(0);
    QVERIFY(m_window->roomExists());
    QCOMPARE(box("EdtAAMTemperature")->text(), QStringLiteral("9"));
    QCOMPARE(box("EdtStepAmTemperature")->text(), QStringLiteral("8"));
    QCOMPARE(box("EdtStepAMHumidity")->text(), QStringLiteral("55.5"));
    QCOMPARE(box("EdtAmStep")->text(), QStringLiteral("开空调 'A'"));
    QCOMPARE(test::child<QComboBox>(m_window.get(), "CmbAUserName")->currentText(), QStringLiteral("张三"));
}

void TestTemperatureWindow::anEmptiedBoxStopsTheSave_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("table");
    QTest::newRow("storeroom") << u"EdtStepHumidity"_s << u"Button4"_s << u"RoomTemperature"_s;
    QTest::newRow("outdoor") << u"EdtPMHumidity"_s << u"Button2"_s << u"OutDoorsTemperature"_s;
}

void TestTemperatureWindow::anEmptiedBoxStopsTheSave()
{
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QString, table);
    // A single space counts as not a number, the same as an empty box.
    this->box(box.toLatin1().constData())->setText(QStringLiteral(" "));
    test::click(m_window.get(), button.toLatin1().constData());
    QCOMPARE(m_messages->texts(), QStringList{kNotANumber});
    // Focus goes to the rejected box, no row is written, and neither record counts as existing.
    QCOMPARE(QApplication::focusWidget()->objectName(), box);
    QCOMPARE(rows(QStringLiteral("select count(*) from ") + table), QStringList{QStringLiteral("0")});
    QVERIFY(!m_window->roomExists() && !m_window->outdoorExists());
}

void TestTemperatureWindow::outdoorDayComesBackWhole()
{
    const char *names[] = {"EdtAMTemperature", "EdtAMHumidity", "EdtPMTemperature", "EdtPMHumidity", "EdtGao", "EdtDi"};
    const QStringList values{u"18"_s, u"60"_s, u"24.5"_s, u"55"_s, u"26"_s, u"12"_s};
    for (int i = 0; i < 6; ++i)
        box(names[i])->setText(values[i]);
    box("EdtOutDoorMemo")->setText(QStringLiteral("晴"));
    test::click(m_window.get(), "Button2");
    test::click(m_window.get(), "Button2"); // a second save updates the one row
    // The second save produced no new row, and the saved user name is the login's.
    QCOMPARE(rows(QStringLiteral("select count(*), min(UserName) from OutDoorsTemperature")),
             QStringList{QStringLiteral("1|") + m_shop->login().FUserName});
    QCOMPARE(m_window->outdoorMonth()->recordCount(), 1);

    auto *day = test::child<QDateEdit>(m_window.get(), "DTPOutDoorDate");
    // A day with no outdoor row resets the readings to "0" and the memo to empty text.
    day->setDate(day->date().addDays(-1));
    QVERIFY(!m_window->outdoorExists());
    QCOMPARE(box("EdtGao")->text(), QStringLiteral("0"));
    QCOMPARE(box("EdtOutDoorMemo")->text(), QString());
    // Going back to the saved day brings every reading and the memo back.
    day->setDate(day->date().addDays(1));
    QVERIFY(m_window->outdoorExists());
    for (int i = 0; i < 6; ++i)
        QCOMPARE(box(names[i])->text(), values[i]);
    QCOMPARE(box("EdtOutDoorMemo")->text(), QStringLiteral("晴"));
}

void TestTemperatureWindow::monthListsEndBeforeTheNextMonth()
{
    // The dates fall on the last day of January, the first and last days of February in a leap
    // year, and the first day of March. The February statements should return only the middle two,
    // in date order.
    for (const char *day : {"2008-01-31", "2008-02-01", "2008-02-29", "2008-03-01"}) {
        m_shop->connection().execute(kProvider, QStringLiteral("insert into RoomTemperature (ADate,Cabinet) values ('%1','冷库')").arg(QLatin1String(day)));
        m_shop->connection().execute(kProvider, QStringLiteral("insert into OutDoorsTemperature (ADate) values ('%1')").arg(QLatin1String(day)));
    }
    const QDate february(2008, 2, 1);
    for (const Sql &sql : {TemperatureLog::roomMonthStatement(february, QStringLiteral("冷库")),
                               TemperatureLog::outdoorMonthStatement(february)}) {
        const ResultSet result = m_shop->connection().query(kProvider, sql);
        QCOMPARE(result.rowCount(), 2);
        QCOMPARE(result.value(0, QStringLiteral("ADate")).toString().left(10), QStringLiteral("2008-02-01"));
        QCOMPARE(result.value(1, QStringLiteral("ADate")).toString().left(10), QStringLiteral("2008-02-29"));
    }
    // A warehouse name with a quote is a name, not SQL.
    QCOMPARE(m_shop->connection().query(kProvider, TemperatureLog::roomMonthStatement(february, QStringLiteral("冷库' or '1'='1"))).rowCount(), 0);
}

void TestTemperatureWindow::printsTheMonthWithItsVariables()
{
    // The templates are looked up under the fixture's home folder, in Reports. They are copied
    // there from the source tree so that printing finds them.
    QDir().mkpath(m_shop->home().path() + QStringLiteral("Reports"));
    for (const char *name : {"库内温温度记录表.frf", "库外温温度记录表.frf"})
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name),
                    m_shop->home().path() + QStringLiteral("Reports/") + QString::fromUtf8(name));
    box("EdtAAMTemperature")->setText(QStringLiteral("6.5"));
    box("EdtAmStep")->setText(QStringLiteral("通风"));
    test::click(m_window.get(), "Button4");
    box("EdtGao")->setText(QStringLiteral("31"));
    test::click(m_window.get(), "Button2");

    // Printing the room month opens one window in the MDI area, and the exported PDF's text is
    // then searched.
    QVERIFY(m_window->printRoom());
    QCOMPARE(m_area->subWindowList().size(), 1);
    const QDate today = QDate::currentDate();
    const QString month = QStringLiteral("%1年%2月").arg(today.year()).arg(today.month());
    const QString room = m_shop->home().path() + QStringLiteral("room.pdf");
    QVERIFY(m_window->report().exportPdf(room).ok());
    const QString roomText = test::pdfText(room);
    // Besides the saved reading and measure, the text holds the month caption, the warehouse name
    // and 35, the warehouse's low humidity limit.
    for (const QString &expected : {month, QStringLiteral("冷库"), QStringLiteral("6.5"), QStringLiteral("通风"), QStringLiteral("35")})
        QVERIFY2(roomText.contains(expected), qPrintable(expected + QStringLiteral(" in ") + roomText));

    QVERIFY(m_window->printOutdoor());
    // The outdoor print adds a second window, and its PDF holds the saved high reading and today's
    // date.
    QCOMPARE(m_area->subWindowList().size(), 2);
    const QString outdoor = m_shop->home().path() + QStringLiteral("outdoor.pdf");
    QVERIFY(m_window->report().exportPdf(outdoor).ok());
    const QString outdoorText = test::pdfText(outdoor);
    QVERIFY2(outdoorText.contains(QStringLiteral("31")) && outdoorText.contains(today.toString(QStringLiteral("yyyy-MM-dd"))), qPrintable(outdoorText));
    QVERIFY(m_messages->texts().isEmpty());
}

void TestTemperatureWindow::aMissingTemplateIsSaid()
{
    // The templates were never copied here. Each print call returns false after one message, and
    // no window opens.
    QVERIFY(!m_window->printRoom());
    QVERIFY(!m_window->printOutdoor());
    QCOMPARE(m_messages->texts(), (QStringList{QStringLiteral("找不到打印模板！"), QStringLiteral("找不到打印模板！")}));
    QVERIFY(m_area->subWindowList().isEmpty());
}

QWN_TEST_MAIN(TestTemperatureWindow)
#include "tst_temperaturewindow.moc"
