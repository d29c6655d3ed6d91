/*
 * Drives the warehouse settings window against a database seeded by a per-test fixture, and checks
 * both the widgets and the rows stored. WarehouseWindow inserts two warehouses and two stock rows,
 * then opens the window over the fixture's connection and waits until it is active. It also finds
 * the window's editors by object name, clicks grid rows, and runs queries whose results it
 * flattens into "a|b" strings. Each test slot builds its own WarehouseWindow. init and cleanup
 * give every slot and data row a fresh ScriptedAnswerer, which records the messages shown and
 * returns whatever answer was scripted beforehand with answer().
 */
#include "data/ClientDataSet.h"
#include "masterdata/TfrmBasicInfoCabinet.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qwn;

namespace {

// Passed as the first argument of every execute and query call made through the fixture's
// connection.
const QString kStatements = QStringLiteral("UserQry");

// The window over two warehouses; the first (key 1) holds stock batch 7, whose name is stale.
struct WarehouseWindow
{
    WarehouseWindow()
    {
        // The tests rely on the two warehouses getting keys 1 and 2. The first name ends in a
        // blank, so the trimmed display can be told apart from the stored text. Stock 8 points at
        // key 5, which no warehouse has, so a repair has a row to clear.
        for (const char *statement :
             {"insert into Cabinet (Name,CType,LowTemperature,HighTemperature,LowHumidity,HighHumidity,Remark) "
              "values ('冷库一 ','冷库',2,8,35,75,'北面')",
              "insert into Cabinet (Name,CType) values ('常温库一','常温库')",
              "insert into Stock (Stock_ID, Cabinet_ID, CabinetName) values (7, 1, '旧名')",
              "insert into Stock (Stock_ID, Cabinet_ID, CabinetName) values (8, 5, '拆掉的库')"})
            set.connection().execute(kStatements, QString::fromUtf8(statement));
        window = std::make_unique<TfrmBasicInfoCabinet>(set.connection());
        window->resize(1000, 600);
        window->show();
        // The focus and Tab checks need an active window, so the constructor waits for activation
        // before any test touches a widget.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // These helpers find children by object name, so renaming a widget in the window breaks the
    // lookups here.
    QLineEdit *box(const char *name) { return window->findChild<QLineEdit *>(QLatin1String(name)); }
    QComboBox *type() { return window->findChild<QComboBox *>(QStringLiteral("cbxCType")); }
    void press(const char *name) { window->findChild<QPushButton *>(QLatin1String(name))->click(); }

    void clickRow(int row)
    {
        DataGrid *grid = window->grid();
        // Clicks the centre of the row's first cell in viewport coordinates, where a user's click
        // would land, so the window's own row handling fills the editors.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    }

    QStringList rows(const QString &sql)
    {
        // Each cell goes through QVariant::toString, so a NULL column reads as an empty string and
        // a number as its decimal text; the added warehouse, for example, reads back as
        // 阴凉库|地下库|10|新建.
        const ResultSet result = set.connection().query(kStatements, sql);
        QStringList texts;
        for (int row = 0; row < result.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < result.columnCount(); ++column)
                cells << result.value(row, column).toString();
            texts << cells.join(QLatin1Char('|'));
        }
        return texts;
    }

    test::AccountSetFixture set;
    std::unique_ptr<TfrmBasicInfoCabinet> window;
};

} // namespace

class TestWarehouseWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh answerer for each run, data rows included, so scripted answers and recorded texts do
    // not carry over between tests.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensWithRangesAtZero();
    void leavingARangeBoxWithoutANumber_data();
    void leavingARangeBoxWithoutANumber();
    void addAndRename();
    void deleteRefusedWhileStockHeld();
    void repairAsksFirst_data();
    void repairAsksFirst();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestWarehouseWindow::opensWithRangesAtZero()
{
    WarehouseWindow w;
    QCOMPARE(w.window->windowTitle(), QStringLiteral("仓库信息设置"));
    QCOMPARE(w.window->grid()->model()->rowCount(), 2);
    for (const char *range : {"edtLowTemperature", "edtHighTemperature", "edtLowHumidity", "edtHighHumidity"})
        QCOMPARE(w.box(range)->text(), QStringLiteral("0"));
    QCOMPARE(w.type()->count(), 3);
    // Compares the window's widget tree with a stored golden text, so any layout or caption change
    // must update that file too.
    test::compareWithGolden(test::windowSnapshot(w.window.get()), QStringLiteral("tests/masterdata/golden/warehouses.txt"));
}

void TestWarehouseWindow::leavingARangeBoxWithoutANumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("letters") << QStringLiteral("abc") << true;
    QTest::newRow("emptied") << QString() << true;
    // Blanks around a valid number are accepted, and the box gives up focus with no message;
    // letters or an emptied box keep focus and raise the one warning text.
    QTest::newRow("number with blanks") << QStringLiteral(" -5.5 ") << false;
}

void TestWarehouseWindow::leavingARangeBoxWithoutANumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    WarehouseWindow w;
    QLineEdit *low = w.box("edtLowHumidity");
    low->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return low->hasFocus(); }));
    low->setText(typed);
    // Leaving the box by Tab triggers the check; processEvents lets the message and the focus
    // change settle before the asserts.
    QTest::keyClick(low, Qt::Key_Tab);
    QApplication::processEvents();
    QCOMPARE(m_messages->texts(),
             refused ? QStringList{QStringLiteral("输入的不是一个有效的数字，请重新输入！")} : QStringList());
    QCOMPARE(low->hasFocus(), refused);
}

void TestWarehouseWindow::addAndRename()
{
    WarehouseWindow w;
    // With no name the add does nothing; the empty shown() list checked below covers this press as
    // well.
    w.press("BtnAdd"); // no name: nothing, and nothing said
    w.box("edtName")->setText(QStringLiteral("阴凉库"));
    w.type()->setEditText(QStringLiteral("地下库"));
    // Blanks and exponent notation both parse, so the row read back below holds 10.
    w.box("edtLowTemperature")->setText(QStringLiteral(" 1e1 "));
    w.box("edtRemark")->setText(QStringLiteral("新建"));
    w.press("BtnAdd");
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(w.rows(QStringLiteral("Select Name, CType, LowTemperature, Remark from Cabinet where Cabinet_ID=3")),
             QStringList{QStringLiteral("阴凉库|地下库|10|新建")});
    QVERIFY(w.box("edtName")->text().isEmpty());
    QVERIFY(w.type()->currentText().isEmpty());
    QVERIFY(w.box("edtRemark")->text().isEmpty());
    // After an add the editors reset, with the range boxes set to 0 rather than left empty.
    QCOMPARE(w.box("edtLowTemperature")->text(), QStringLiteral("0"));
    QCOMPARE(w.window->grid()->model()->rowCount(), 3);

    // The clicked row fills the boxes trimmed; a new name reaches the warehouse's stock.
    w.clickRow(0);
    // The stored name ends in a blank; the editor shows it trimmed.
    QCOMPARE(w.box("edtName")->text(), QStringLiteral("冷库一"));
    QCOMPARE(w.box("edtHighHumidity")->text(), QStringLiteral("75"));
    QCOMPARE(w.box("edtRemark")->text(), QStringLiteral("北面"));
    w.box("edtName")->setText(QStringLiteral("冷库甲"));
    // Clearing the remark box does not erase the remark: after the change the stored remark is
    // still the old one.
    w.box("edtRemark")->clear();
    w.press("BtnChange");
    QCOMPARE(w.rows(QStringLiteral("Select Name, Remark from Cabinet where Cabinet_ID=1")), QStringList{QStringLiteral("冷库甲|北面")});
    // Stock 7, on warehouse 1, takes the new name; stock 8, on a key no warehouse has, keeps its
    // text.
    QCOMPARE(w.rows(QStringLiteral("Select CabinetName from Stock order by Stock_ID")),
             (QStringList{QStringLiteral("冷库甲"), QStringLiteral("拆掉的库")}));
    QVERIFY(w.box("edtName")->text().isEmpty());
}

void TestWarehouseWindow::deleteRefusedWhileStockHeld()
{
    WarehouseWindow w;
    const QString question =
        QStringLiteral("仓库信息不能随意删除，否则库存中已对应的仓库内码永远失效，你真的要删除[冷库一]吗？");
    w.clickRow(0);
    // The scripted OK confirms the delete question, and the stock check then refuses. Two messages
    // are recorded, and the warning icon checked is the first one's, the question's.
    m_messages->answer(MsgOk);
    w.press("BtnDelete");
    QCOMPARE(m_messages->texts(), (QStringList{question, QStringLiteral("仓库[冷库一]中还有库存，不能删除！")}));
    QCOMPARE(m_messages->shown().first().request.icon, MessageIcon::Warning);
    QCOMPARE(w.rows(QStringLiteral("Select Count(*) from Cabinet")), QStringList{QStringLiteral("2")});

    m_messages->clear();
    // The second warehouse has no stock, so only the question is shown and its row is removed,
    // leaving the first warehouse with its stored trailing blank.
    w.clickRow(1);
    m_messages->answer(MsgOk);
    w.press("BtnDelete");
    QCOMPARE(m_messages->texts().size(), 1);
    QCOMPARE(w.rows(QStringLiteral("Select Name from Cabinet")), QStringList{QStringLiteral("冷库一 ")});
    QCOMPARE(w.window->grid()->model()->rowCount(), 1);
}

void TestWarehouseWindow::repairAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("names");
    // Yes copies each stock row's warehouse name from Cabinet unchanged, trailing blank included,
    // and empties the name of stock whose key matches no warehouse; No leaves both rows as seeded.
    QTest::newRow("yes") << int(MsgYes) << QStringList{QStringLiteral("冷库一 "), QString()};
    QTest::newRow("no") << int(MsgNo) << QStringList{QStringLiteral("旧名"), QStringLiteral("拆掉的库")};
}

void TestWarehouseWindow::repairAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, names);
    WarehouseWindow w;
    m_messages->answer(answer);
    w.press("BtnRepair");
    QCOMPARE(m_messages->shown().first().text(),
             QStringLiteral("由于仓库信息删除或调整等原因，可能导致库存中的仓库内码不一致;\n特别注意：修复后会清除内码不一致的仓库名称，确定修复？"));
    QCOMPARE(m_messages->shown().first().caption(), QStringLiteral("提示"));
    QCOMPARE(m_messages->shown().first().request.buttons, MessageButtons::YesNo);
    // A yes adds the completion notice after the question, making two texts; a no stops at one.
    QCOMPARE(m_messages->texts().size(), answer == MsgYes ? 2 : 1);
    if (answer == MsgYes)
        QCOMPARE(m_messages->last().text(), QStringLiteral("修复完毕!"));
    QCOMPARE(w.rows(QStringLiteral("Select CabinetName from Stock order by Stock_ID")), names);
}

QWN_TEST_MAIN(TestWarehouseWindow)
#include "tst_warehousewindow.moc"
