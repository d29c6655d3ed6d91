/*
 * Drives the manufacturer master-data window through Qt Test. ManufacturerWindow seeds two
 * ManufactureInfo rows into a fresh account set and can add a UserOperation rights row for the
 * logged-in user. It then opens the window at a fixed size and finds its edits, buttons and grid
 * by object name. Each test builds its own fixture, so rows and rights never carry over, and init
 * and cleanup give each test a new ScriptedAnswerer that records message texts and hands back
 * scripted answers. The tests cover the opening order and golden snapshot, the buttons that rights
 * hide or disable, editing by clicks and typing, the refusal of a blank code or name, and the
 * .xlsx export read back with SheetReader.
 */
#include "data/ClientDataSet.h"
#include "masterdata/TfrmBasicInfoFacture.h"
#include "platform/grid/DataGrid.h"
#include "platform/sheet/SheetReader.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

namespace {

// The window over two manufacturers, opened by a user whose module rights the test may set.
struct ManufacturerWindow
{
    // Seeds the two rows that every test starts from.
    ManufacturerWindow()
    {
        // The first row's name is stored with a trailing blank. The editor shows it trimmed, and
        // refusalsWriteNothing checks the blank is still stored, which shows no row was rewritten.
        // 同仁堂 is inserted first, so names() lists it first.
        for (const char *statement :
             {"insert into ManufactureInfo (PY_Code,Manu_Name,Tel,Zip_Code,Address,Product_Range,Comment) "
              "values ('TRT','同仁堂 ','010-1','100000','北京','中成药','老字号')",
              "insert into ManufactureInfo (PY_Code,Manu_Name) values ('BYS','白云山')"})
            set.connection().execute(QStringLiteral("UserQry"), QString::fromUtf8(statement));
    }

    // Each argument is pasted into the SQL as it stands, so callers pass "0" or "1". The parameter
    // order (add, config, remove, exp) differs from the column order (Add_it, delete_it,
    // config_it), and the arg() call reorders them to match. print_it is always 1. Without a call
    // to grant there is no rights row, and the "no row" data row expects every button shown.
    void grant(const char *add, const char *config, const char *remove, const char *exp)
    {
        set.connection().execute(QStringLiteral("UserQry"),
                                 QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,"
                                                "print_it,exp_it,content) values ('%1','生产企业信息',%2,%3,%4,1,%5,'')")
                                     .arg(set.login().FUserID, QLatin1String(add), QLatin1String(remove),
                                          QLatin1String(config), QLatin1String(exp)));
    }

    // Must run before box, button, clickRow or window(), which all use the window it creates.
    // Calling it again replaces the window held by the unique_ptr.
    TfrmBasicInfoFacture *open()
    {
        window = std::make_unique<TfrmBasicInfoFacture>(set.connection(), set.login());
        // Resizing and showing lay out the grid so that clickRow's visualRect hits a real row.
        window->resize(1000, 600);
        window->show();
        return window.get();
    }

    // Looks children up by object name on every call, and gets null when no child has that name.
    QLineEdit *box(const char *name) { return window->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return window->findChild<QPushButton *>(QLatin1String(name)); }

    // The row counts in the grid's model order, which is pinyin order of the names, not insertion
    // order. The click lands in the centre of column 0 of the viewport, so the window's own click
    // handling fills the editor.
    void clickRow(int row)
    {
        DataGrid *grid = window->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    }

    // Reads the table directly in Manu_ID order, independent of the grid's order, so tests see
    // exactly what was stored, trailing blanks included.
    QStringList names()
    {
        const ResultSet rows = set.connection().query(QStringLiteral("UserQry"),
                                                      QStringLiteral("Select Manu_Name from ManufactureInfo order by Manu_ID"));
        QStringList result;
        for (int row = 0; row < rows.rowCount(); ++row)
            result << rows.value(row, 0).toString();
        return result;
    }

    test::AccountSetFixture set;
    // Declared after set, so it is destroyed first and the window never outlives the connection it
    // was given.
    std::unique_ptr<TfrmBasicInfoFacture> window;
};

} // namespace

class TestManufacturerWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, so scripted answers and recorded texts never leak from one
    // test into the next.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensOrderedByName();
    void rightsHideAndDisable_data();
    void rightsHideAndDisable();
    void clickedRowIsChangedAndDeleted();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void exportReadsBack();

private:
    // Collects the message boxes a test raises; texts() and last() are read after the clicks.
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestManufacturerWindow::opensOrderedByName()
{
    ManufacturerWindow w;
    TfrmBasicInfoFacture *window = w.open();
    QCOMPARE(window->windowTitle(), QStringLiteral("生产企业设置"));
    // Chinese order: 白 (bai) before 同 (tong).
    QCOMPARE(window->list()->text(0, window->list()->fieldIndex(QStringLiteral("Manu_Name"))), QStringLiteral("白云山"));
    // Nothing is selected on opening, so the row-bound buttons start disabled.
    QVERIFY(!w.button("BtnChange")->isEnabled());
    QVERIFY(!w.button("BtnDelete")->isEnabled());
    // Compares the whole window's text snapshot with the stored golden file.
    test::compareWithGolden(test::windowSnapshot(window), QStringLiteral("tests/masterdata/golden/manufacturers.txt"));
}

void TestManufacturerWindow::rightsHideAndDisable_data()
{
    // Each string is read one character per button. Positions line up: add, config, delete and
    // export rights against add, change, delete and export shown.
    QTest::addColumn<QString>("rights"); // add, config, delete, export as 0/1
    QTest::addColumn<QString>("shown");  // add, change, delete visible; export enabled
    QTest::newRow("no row: everything") << QString() << QStringLiteral("1111");
    QTest::newRow("without ADD") << QStringLiteral("0111") << QStringLiteral("0111");
    // Without CONFIG and EXP, "1010" hides BtnChange and disables BtnExport, so the config right
    // governs the change button.
    QTest::newRow("without CONFIG and EXP") << QStringLiteral("1010") << QStringLiteral("1010");
    QTest::newRow("without DELETE") << QStringLiteral("1101") << QStringLiteral("1101");
}

void TestManufacturerWindow::rightsHideAndDisable()
{
    QFETCH(QString, rights);
    QFETCH(QString, shown);
    ManufacturerWindow w;
    // An empty rights string skips grant, so no UserOperation row exists for the user.
    if (!rights.isEmpty()) {
        const QByteArray r = rights.toLatin1();
        // mid(i, 1) gives a one-character QByteArray whose constData() is "0" or "1" with its
        // terminator.
        w.grant(r.mid(0, 1).constData(), r.mid(1, 1).constData(), r.mid(2, 1).constData(), r.mid(3, 1).constData());
    }
    w.open();
    // Add, change and delete are checked for visibility, while export is checked for being
    // enabled, as the data's column comment says.
    const QString seen = QString::number(int(w.button("BtnAdd")->isVisible())) + QString::number(int(w.button("BtnChange")->isVisible()))
                         + QString::number(int(w.button("BtnDelete")->isVisible()))
                         + QString::number(int(w.button("BtnExport")->isEnabled()));
    QCOMPARE(seen, shown);
}

void TestManufacturerWindow::clickedRowIsChangedAndDeleted()
{
    ManufacturerWindow w;
    w.open();
    // Row 1 in pinyin order is 同仁堂, shown without the trailing blank it is stored with.
    w.clickRow(1);
    QCOMPARE(w.box("EdtManu_Name")->text(), QStringLiteral("同仁堂"));
    QCOMPARE(w.box("EdtComment")->text(), QStringLiteral("老字号"));
    QVERIFY(w.button("BtnChange")->isEnabled());

    // Typing the name sets the pinyin code; the change is saved by key and the list reloads.
    w.box("EdtManu_Name")->clear();
    // Typed key by key into the cleared name box.
    test::typeText(w.box("EdtManu_Name"), QStringLiteral("北京同仁堂"));
    // BJTRT are the initials of bei jing tong ren tang.
    QCOMPARE(w.box("EdtPY_Code")->text(), QStringLiteral("BJTRT"));
    w.button("BtnChange")->click();
    // The changed row keeps its Manu_ID and so stays first, which shows the save went to the
    // existing key and added no row.
    QCOMPARE(w.names(), (QStringList{QStringLiteral("北京同仁堂"), QStringLiteral("白云山")}));
    // After the save the editor is emptied and the change button goes back to disabled until a row
    // is clicked.
    QVERIFY(w.box("EdtManu_Name")->text().isEmpty());
    QVERIFY(!w.button("BtnChange")->isEnabled());

    // A second row of the same name is allowed.
    w.box("EdtPY_Code")->setText(QStringLiteral("BYS"));
    w.box("EdtManu_Name")->setText(QStringLiteral("白云山"));
    w.button("BtnAdd")->click();
    // Adding a name that already exists adds a third row.
    QCOMPARE(w.names().size(), 3);

    w.clickRow(0);
    // Clearing drops the selection along with the texts, so delete is disabled again.
    w.button("BtnClear")->click();
    QVERIFY(w.box("EdtManu_Name")->text().isEmpty());
    QVERIFY(!w.button("BtnDelete")->isEnabled());

    w.clickRow(2); // 北京同仁堂, after the two 白云山 rows
    // The answer is scripted before the click, because the confirmation box is raised during the
    // click.
    m_messages->answer(MsgOk);
    w.button("BtnDelete")->click();
    // The confirmation names the selected row in brackets, and only one message was shown.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("你真的要删除[北京同仁堂]吗？")});
    QCOMPARE(m_messages->last().caption(), QStringLiteral("警告"));
    // Only 北京同仁堂 was deleted; both 白云山 rows remain in Manu_ID order.
    QCOMPARE(w.names(), (QStringList{QStringLiteral("白云山"), QStringLiteral("白云山")}));
}

void TestManufacturerWindow::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no code") << QStringLiteral(" ") << QStringLiteral("华北制药") << QStringLiteral("拼音编码不能是空值！");
    QTest::newRow("no name") << QStringLiteral("HB") << QString() << QStringLiteral("厂商名称不能是空值！");
}

void TestManufacturerWindow::refusalsWriteNothing()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    ManufacturerWindow w;
    w.open();
    // Both buttons are tried with the same texts. Row 0 (白云山) is clicked first each time, so the
    // change button has a row to change.
    for (const char *button : {"BtnAdd", "BtnChange"}) {
        w.clickRow(0);
        // The " " code is a single blank, and the window treats it as empty.
        w.box("EdtPY_Code")->setText(code);
        w.box("EdtManu_Name")->setText(name);
        w.button(button)->click();
    }
    // One refusal per click, add then change.
    QCOMPARE(m_messages->texts(), (QStringList{message, message}));
    // Neither click touched the table: 同仁堂 still carries its trailing blank.
    QCOMPARE(w.names(), (QStringList{QStringLiteral("同仁堂 "), QStringLiteral("白云山")}));
}

void TestManufacturerWindow::exportReadsBack()
{
    QTemporaryDir dir;
    // The path is given without an extension; the export appends .xlsx, as the read below shows.
    const QString path = dir.filePath(QStringLiteral("厂家"));
    ManufacturerWindow w;
    w.open();
    QStringList filters;
    // Answers the next file dialog with path, and first hands the dialog to the lambda so the
    // filters can be captured.
    test::answerNextFileDialog(path, [&](QFileDialog *dialog) { filters = dialog->nameFilters(); });
    w.button("BtnExport")->click();
    // The filter text is compared exactly as the window sets it.
    QCOMPARE(filters, QStringList{QStringLiteral("Execl文件 (*.xlsx)")});
    const QList<QStringList> sheet = SheetReader::read(path + QStringLiteral(".xlsx"));
    QCOMPARE(sheet.at(0).at(1), QStringLiteral("Title"));
    QCOMPARE(sheet.at(2).mid(0, 3), (QStringList{QStringLiteral("Manu_ID"), QStringLiteral("PY_Code"), QStringLiteral("Manu_Name")}));
    // Five rows: "Title" sits in row 0 at column 1, row 1 is not checked, the headings are in row
    // 2, and the two manufacturers fill rows 3 and 4.
    QCOMPARE(sheet.size(), 5);
    // The first data row is 白云山, so the export follows the grid's pinyin order, not Manu_ID order.
    QCOMPARE(sheet.at(3).at(2), QStringLiteral("白云山"));
    // The success message ends with the full file path, extension included.
    QCOMPARE(m_messages->last().text(), QStringLiteral("数据成功导出") + path + QStringLiteral(".xlsx"));
}

QWN_TEST_MAIN(TestManufacturerWindow)
#include "tst_manufacturerwindow.moc"
