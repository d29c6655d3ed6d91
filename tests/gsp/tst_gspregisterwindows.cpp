/*
 * Drives the four quality register windows offscreen against a new account set for each test. A
 * ScriptedAnswerer records message boxes and answers them, and dialogs are handled through
 * onNextModal. Each window is built from context(), which hands it the test's MDI area, login,
 * connection and workstation settings. Tests click buttons by object name or call the windows'
 * slots directly. They then check the tables through rows and the texts the answerer recorded.
 * Print tests first copy a template into the fixture's Reports folder, because without one
 * printing only reports the missing template.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/TfrmForm01.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "gsp/TfrmFirstServerCompetency.h"
#include "gsp/TfrmGSPGL.h"
#include "gsp/TfrmRunCheckNote.h"
#include "gsp/TfrmShopingInTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "os/ShellOpen.h"
#include "tests/gsp/RegisterSnapshot.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

// Provider name passed with every statement run here.
const QString kProvider = QStringLiteral("CommandQry");

// Date text in the form that new reviews and today's stock lines are expected to carry, such as
// the first ten characters of ADate.
QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

} // namespace

// The quality registers as the quality staff use them, offscreen: the first-supplier review, the
// monthly check sheet, the document tree and the purchase ledger.
class TestGspRegisterWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void reviewAddChangeDelete();
    void reviewStoresTheSupplierPicked();
    void reviewQueryAndPrint();
    void checkSheetMonths();
    void checkSheetNameBox();
    void checkSheetFailedSaveIsSaid();
    void checkSheetPrint();
    void treeNodesAndDocuments();
    void treeRefusesDeletions_data();
    void treeRefusesDeletions();
    void treeOpensOnlyDocumentsInTheFolder_data();
    void treeOpensOnlyDocumentsInTheFolder();
    void damagedTreeKeepsWhatWasRead();
    void ledgerOpensOnTodayAndFilters();
    void ledgerPrintsAndExports();
    void ledgerFiltersByThePickedSupplier_data();
    void ledgerFiltersByThePickedSupplier();
    void ledgerSubCategoriesOfThePickedCategory_data();
    void ledgerSubCategoriesOfThePickedCategory();

private:
    // The context holds raw pointers into the test's members, so each window must be destroyed
    // before cleanup; the tests keep windows as locals.
    WindowContext context();
    // This run does not catch: a DataError from setup SQL leaves the test function.
    void run(const QString &sql) { m_shop->connection().execute(kProvider, sql); }
    QStringList rows(const QString &sql) { return test::queryRows(m_shop->connection(), sql); }
    // Copies a print template from the source reports folder into the account set's Reports
    // folder.
    void copyTemplate(const char *name);
    // Must be called before the action that opens the name dialog.
    void answerNode(const QString &name);

    std::unique_ptr<test::AccountSetFixture> m_shop;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    // Unlike the other members, the settings object lives for the whole test object and is not
    // rebuilt by init.
    WorkstationSettings m_settings;
    std::unique_ptr<QMdiArea> m_area;
};

// Builds the account set, the message answerer and the MDI area anew for every test.
void TestGspRegisterWindows::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    m_area = std::make_unique<QMdiArea>();
}

void TestGspRegisterWindows::cleanup()
{
    // Clears the open handler first, since a test may install one that captures its own local
    // list; the rest is then torn down in reverse order of construction.
    setShellOpenHandler({});
    m_area.reset();
    m_messages.reset();
    m_shop.reset();
}

WindowContext TestGspRegisterWindows::context()
{
    WindowContext context;
    context.mdiArea = m_area.get();
    context.login = &m_shop->login();
    context.connection = &m_shop->connection();
    context.settings = &m_settings;
    return context;
}

// The home path is joined without a slash, so it is taken to end with a separator, as it is
// elsewhere for "GSP" and "review.pdf". A failed copy ends only this helper, though the failure is
// still recorded.
void TestGspRegisterWindows::copyTemplate(const char *name)
{
    QDir().mkpath(m_shop->home().path() + u"Reports"_s);
    QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name),
                        m_shop->home().path() + u"Reports/"_s + QString::fromUtf8(name)));
}

void TestGspRegisterWindows::answerNode(const QString &name)
{
    // When the next modal dialog opens, types the name into EdtName and presses BitBtn1, the
    // dialog's confirm button.
    test::onNextModal([name](QWidget *dialog) {
        test::child<QLineEdit>(dialog, "EdtName")->setText(name);
        test::click(dialog, "BitBtn1");
    });
}

// A supplier picked from the list is stored by the name its record holds, not by another of its
// columns, and the second of two is the one stored.
void TestGspRegisterWindows::reviewStoresTheSupplierPicked()
{
    // Two suppliers with distinct pinyin codes, so the stored name can be traced back to the
    // record that holds it.
    run(u"insert into SupplyerInfo (PY_Code, Name) values ('HKYY', '华康医药'), ('LCYY', '岚川药业')"_s);
    TfrmFirstServerCompetency window(context());
    auto *supplier = test::child<QComboBox>(&window, "CmbSupperly");
    QCOMPARE(supplier->count(), 2);
    supplier->setCurrentIndex(1);
    QCOMPARE(supplier->currentText(), u"岚川药业"_s);
    test::click(&window, "BtnAdd");
    QVERIFY(m_messages->texts().isEmpty());
    // Joining the stored Supperly back to SupplyerInfo yields LCYY only if index 1's name, 岚川药业,
    // was stored.
    QCOMPARE(rows(u"select s.PY_Code from FirstServerCompetency f join SupplyerInfo s on s.Name=f.Supperly"_s), QStringList{u"LCYY"_s});
}

void TestGspRegisterWindows::reviewAddChangeDelete()
{
    run(u"insert into SupplyerInfo (Name) values ('华康医药')"_s);
    TfrmFirstServerCompetency window(context());
    window.resize(1100, 700);
    window.show();
    // Compared after showing the window at a fixed size, so any change to controls or layout shows
    // up against the golden text.
    test::compareWithGolden(test::windowSnapshot(&window), u"tests/gsp/golden/frmFirstServerCompetency.txt"_s);
    auto *supplier = test::child<QComboBox>(&window, "CmbSupperly");
    auto *add = test::child<QPushButton>(&window, "BtnAdd");
    QCOMPARE(supplier->count(), 1);
    // The list holds the one supplier, but the box starts with no choice.
    QCOMPARE(supplier->currentText(), QString());

    // An empty supplier stops the add with its message.
    add->click();
    QCOMPARE(m_messages->texts(), QStringList{u"供应单位名称不能为空！"_s});
    QCOMPARE(rows(u"select count(*) from FirstServerCompetency"_s), QStringList{u"0"_s});

    // A supplier typed by hand, not in the list, is stored with the texts as typed.
    supplier->setEditText(u" 新开'药房 "_s);
    test::child<QLineEdit>(&window, "EdtLicenceNO")->setText(u"粤AA0201"_s);
    test::child<QPlainTextEdit>(&window, "MMQualityIdea")->setPlainText(u"同意"_s);
    add->click();
    QCOMPARE(rows(u"select Supperly, LicenceNo, MMQualityIdea, substr(ADate,1,10) from FirstServerCompetency"_s),
             QStringList{u"新开'药房|粤AA0201|同意|"_s + today()});
    // The boxes are cleared after a successful add, and the list shows the new review.
    QCOMPARE(supplier->currentText(), QString());
    QCOMPARE(window.list()->recordCount(), 1);

    // A row click fills the boxes and leaves only 修  改 and 删  除.
    window.rowClicked();
    QCOMPARE(supplier->currentText(), u"新开'药房"_s);
    QCOMPARE(test::child<QLineEdit>(&window, "EdtLicenceNO")->text(), u"粤AA0201"_s);
    QVERIFY(!add->isEnabled());
    // 清除 puts the window back in add mode, with 修改 disabled.
    test::click(&window, "BtnClear");
    QVERIFY(add->isEnabled());
    QVERIFY(!test::child<QPushButton>(&window, "BtnChange")->isEnabled());
    window.rowClicked();
    test::child<QPlainTextEdit>(&window, "MMManagerIdea")->setPlainText(u"批准"_s);
    test::click(&window, "BtnChange");
    // A change returns the window to add mode.
    QVERIFY(add->isEnabled());
    QCOMPARE(rows(u"select Supperly, MMManagerIdea from FirstServerCompetency"_s), QStringList{u"新开'药房|批准"_s});

    // 删  除 asks first; Cancel keeps the review.
    window.rowClicked();
    // The answer is queued before the click that raises the question.
    m_messages->answer(MsgCancel);
    test::click(&window, "BtnDel");
    QCOMPARE(m_messages->last().caption(), u"警告"_s);
    QCOMPARE(m_messages->last().text(), u"你真的要删除吗？"_s);
    QCOMPARE(rows(u"select count(*) from FirstServerCompetency"_s), QStringList{u"1"_s});
    m_messages->answer(MsgOk);
    test::click(&window, "BtnDel");
    QCOMPARE(rows(u"select count(*) from FirstServerCompetency"_s), QStringList{u"0"_s});
    // After the delete, add mode is back and 删除 is disabled until another row is clicked.
    QVERIFY(add->isEnabled());
    QVERIFY(!test::child<QPushButton>(&window, "BtnDel")->isEnabled());
}

void TestGspRegisterWindows::reviewQueryAndPrint()
{
    // Three reviews inserted directly, two of whose suppliers begin with 华.
    for (const char *name : {"华康医药", "华润三九", "康达药业"})
        run(u"insert into FirstServerCompetency (ADate,Supperly,DrugKind,MMQualityIdea) values ('2026-05-01','"_s
            + QString::fromUtf8(name) + u"','西药','资质齐全')"_s);
    TfrmFirstServerCompetency window(context());
    test::child<QComboBox>(&window, "CbxSupperly")->setEditText(u"华"_s);
    // Button1 runs the query with the prefix typed in the query box.
    test::click(&window, "Button1");
    QCOMPARE(window.found()->recordCount(), 2);

    // Without its template the print says so; with it the reviews are printed, one per page.
    QVERIFY(!window.print());
    QCOMPARE(m_messages->texts(), QStringList{u"找不到打印模板！"_s});
    copyTemplate("首次供货单位资格审查表.frf");
    QVERIFY(window.print());
    const QString pdf = m_shop->home().path() + u"review.pdf"_s;
    QVERIFY(window.report().exportPdf(pdf).ok());
    // Two pages for the two reviews found, not the three stored, so the print covers only the
    // query's result.
    QCOMPARE(test::pdfPageCount(pdf), 2);
    const QString text = test::pdfText(pdf);
    for (const QString &expected : {u"华康医药"_s, u"华润三九"_s, u"资质齐全"_s, u"2026-05-01"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

void TestGspRegisterWindows::checkSheetMonths()
{
    // The sheet has a header row 0 above twenty item rows numbered in column 0, which cannot be
    // edited; a new window starts on a month not yet stored.
    TfrmRunCheckNote window(context());
    QTableWidget *sheet = window.sheet();
    QCOMPARE(sheet->rowCount(), 21);
    QCOMPARE(sheet->columnCount(), 5);
    QCOMPARE(sheet->item(0, 3)->text(), u"执行情况考核记录"_s);
    QCOMPARE(sheet->item(20, 0)->text(), u"20"_s);
    QCOMPARE(sheet->item(12, 1)->text(), u"药品购进、验收记灵台帐"_s);
    QCOMPARE(sheet->columnWidth(1), 200);
    QVERIFY(!(sheet->item(3, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!window.monthStored());

    auto *year = test::child<QComboBox>(&window, "CmbYear");
    auto *month = test::child<QComboBox>(&window, "CmbSeason");
    // CmbSeason holds month numbers, and the key joins the year text with it unpadded.
    month->setCurrentText(u"5"_s);
    const QString may = year->currentText() + u"5"_s;
    QCOMPARE(window.monthKey(), may);
    sheet->item(1, 1)->setText(u"药品购进(五月修订)"_s);
    sheet->item(1, 3)->setText(u"已检查"_s);
    // The first save inserts the month; the second, after another edit, updates it, so the table
    // still holds one month of twenty rows.
    QVERIFY(window.save());
    QVERIFY(window.monthStored());
    sheet->item(1, 4)->setText(u"合格"_s);
    QVERIFY(window.save());
    QCOMPARE(rows(u"select ADate, count(*) from RunCheckNote group by ADate"_s), QStringList{may + u"|20"_s});

    // November is a month of its own with the standard items; May comes back as stored, and an
    // unsaved edit is gone with the change of month.
    month->setCurrentText(u"11"_s);
    QCOMPARE(window.monthKey(), year->currentText() + u"11"_s);
    QVERIFY(!window.monthStored());
    QCOMPARE(sheet->item(1, 1)->text(), u"药品购进和验收管理"_s);
    QCOMPARE(sheet->item(1, 3)->text(), QString());
    // Edited but not saved, this text must be gone when May is loaded again.
    sheet->item(2, 3)->setText(u"未保存"_s);
    month->setCurrentText(u"5"_s);
    QVERIFY(window.monthStored());
    QCOMPARE(sheet->item(1, 1)->text(), u"药品购进(五月修订)"_s);
    QCOMPARE(sheet->item(1, 4)->text(), u"合格"_s);
    QCOMPARE(sheet->item(2, 3)->text(), QString());
    QVERIFY(m_messages->texts().isEmpty());
}

void TestGspRegisterWindows::checkSheetNameBox()
{
    TfrmRunCheckNote window(context());
    window.resize(900, 700);
    window.show();
    // The box is positioned over cells, so the window has to be exposed for the geometry below to
    // be real.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget *sheet = window.sheet();
    QComboBox *names = window.nameBox();
    QVERIFY(names->count() >= 1);
    QVERIFY(names->isHidden());

    // Over a cell of 责任人, exactly; its choice writes the name and hides the box.
    sheet->setCurrentCell(4, 2);
    QVERIFY(names->isVisible());
    const QRect cell = sheet->visualItemRect(sheet->item(4, 2));
    // The box sits one pixel inside the cell's top-left corner and is as wide as the cell.
    QCOMPARE(names->geometry().topLeft(), cell.topLeft() + QPoint(1, 1));
    QCOMPARE(names->width(), cell.width());
    names->setCurrentIndex(0);
    // Return commits the choice into the cell.
    QTest::keyClick(names, Qt::Key_Return);
    QCOMPARE(sheet->item(4, 2)->text(), names->itemText(0));
    QVERIFY(names->isHidden());

    // Another column hides it and writes nothing.
    sheet->setCurrentCell(5, 2);
    QVERIFY(names->isVisible());
    sheet->setCurrentCell(5, 3);
    QVERIFY(names->isHidden());
    QCOMPARE(sheet->item(5, 2)->text(), QString());
}

void TestGspRegisterWindows::checkSheetFailedSaveIsSaid()
{
    // Item numbers unique across months and item 12 taken by another month: the new month's
    // save fails at its twelfth row, is rolled back and says so.
    run(u"drop table RunCheckNote"_s);
    run(u"CREATE TABLE RunCheckNote (ADate varchar(6), ID int UNIQUE, ItemName varchar(100), UserName varchar(50), "
        "RunThing varchar(500), CheckTable varchar(200))"_s);
    // ADate '20001' is simply a month other than the window's own, which takes item 12 first.
    run(u"insert into RunCheckNote (ADate,ID) values ('20001',12)"_s);
    TfrmRunCheckNote window(context());
    // The save fails at the twelfth row, returns false and shows a message beginning 保存失败！.
    QVERIFY(!window.save());
    QVERIFY(m_messages->last().text().startsWith(u"保存失败！"_s));
    QVERIFY(!window.monthStored());
    // No row of the window's month remains after the failure.
    QCOMPARE(rows(u"select count(*) from RunCheckNote where ADate='"_s + window.monthKey() + u"'"_s), QStringList{u"0"_s});
    run(u"delete from RunCheckNote"_s);
    QVERIFY(window.save());
    QCOMPARE(rows(u"select count(*) from RunCheckNote where ADate='"_s + window.monthKey() + u"'"_s), QStringList{u"20"_s});
}

void TestGspRegisterWindows::checkSheetPrint()
{
    copyTemplate("质量管理制度及台帐执行考核记录表.frf");
    TfrmRunCheckNote window(context());
    window.sheet()->item(3, 2)->setText(u"李四"_s);
    QVERIFY(window.save());
    // Changed after the save, so the printed sheet shows whether printing reads the stored rows or
    // the grid.
    window.sheet()->item(3, 2)->setText(u"未保存的名字"_s);
    QVERIFY(window.print());
    const QDate now = QDate::currentDate();
    // YearMonth is the current year and month as unpadded numbers, followed by 年, 月 and 份.
    QCOMPARE(window.report().variable(u"YearMonth"_s).toString(), u"%1年%2月份"_s.arg(now.year()).arg(now.month()));
    const QString pdf = m_shop->home().path() + u"sheet.pdf"_s;
    QVERIFY(window.report().exportPdf(pdf).ok());
    const QString text = test::pdfText(pdf);
    QVERIFY(text.contains(u"李四"_s));
    QVERIFY(!text.contains(u"未保存的名字"_s));
    // The standard item text also reaches the printed sheet.
    QVERIFY(text.contains(u"安全卫生"_s));
}

void TestGspRegisterWindows::treeNodesAndDocuments()
{
    TfrmGSPGL window(context());
    QTreeWidget *tree = window.tree();
    // A new account set has no stored tree, so the window opens empty.
    QCOMPARE(tree->topLevelItemCount(), 0);

    // The first node inserts the tree's one row; later changes update it.
    answerNode(u"质量'制度"_s);
    // On an empty tree addNode(false) adds a top-level node. With the first folder current,
    // addNode(true) then adds 表格 under it and addNode(false) adds 记录 beside it, as the stored text
    // shows.
    window.addNode(false);
    QCOMPARE(rows(u"select GspFile from GspTreeFile"_s), QStringList{u"质量'制度\r\n"_s});
    window.nodeClicked(tree->topLevelItem(0));
    QVERIFY(window.currentIsFolder());
    answerNode(u"表格"_s);
    window.addNode(true);
    answerNode(u"记录"_s);
    window.addNode(false);
    QCOMPARE(rows(u"select GspFile from GspTreeFile"_s), QStringList{u"质量'制度\r\n\t表格\r\n记录\r\n"_s});

    // A document under the folder clicked, then one beside it while it is current.
    QTreeWidgetItem *forms = tree->topLevelItem(0)->child(0);
    window.nodeClicked(forms);
    // With a folder current, 添加 is enabled for a document under it.
    QVERIFY(test::child<QPushButton>(&window, "BtnAdd")->isEnabled());
    test::child<QLineEdit>(&window, "EdtTableName")->setText(u"采购记录.doc"_s);
    test::child<QLineEdit>(&window, "EdtTableMemo")->setText(u"每次购进"_s);
    test::child<QLineEdit>(&window, "EdtTablePath")->setText(u"采购记录.doc"_s);
    test::click(&window, "BtnAdd");
    // With a document current, only 修改 is enabled, and its memo is loaded into the boxes.
    window.nodeClicked(forms->child(0));
    QVERIFY(!window.currentIsFolder());
    QVERIFY(!test::child<QPushButton>(&window, "BtnAdd")->isEnabled());
    QVERIFY(test::child<QPushButton>(&window, "BtnChange")->isEnabled());
    QCOMPARE(test::child<QLineEdit>(&window, "EdtTableMemo")->text(), u"每次购进"_s);
    test::child<QLineEdit>(&window, "EdtTableName")->setText(u"验收记录.doc"_s);
    test::child<QLineEdit>(&window, "EdtTablePath")->setText(u"验收记录.doc"_s);
    // Called with a document current, addDocument files the new one beside it, in the same folder,
    // which leaves 表格 with two documents.
    window.addDocument();
    QCOMPARE(forms->childCount(), 2);
    // TreeNodeName holds the full node path, with a backslash after each name including the last.
    QCOMPARE(rows(u"select TreeNodeName, FilePath from GspFilePath order by FilePath"_s),
             (QStringList{u"质量'制度\\表格\\采购记录.doc\\|采购记录.doc"_s, u"质量'制度\\表格\\验收记录.doc\\|验收记录.doc"_s}));

    // A rename moves the row and renames the stored node.
    window.nodeClicked(forms->child(0));
    test::child<QLineEdit>(&window, "EdtTableName")->setText(u"购进记录.doc"_s);
    test::click(&window, "BtnChange");
    // The quote in the folder name is doubled in this SQL literal.
    QCOMPARE(rows(u"select count(*) from GspFilePath where TreeNodeName='质量''制度\\表格\\购进记录.doc\\'"_s), QStringList{u"1"_s});
    QCOMPARE(rows(u"select GspFile from GspTreeFile"_s),
             QStringList{u"质量'制度\r\n\t表格\r\n\t\t购进记录.doc\r\n\t\t验收记录.doc\r\n记录\r\n"_s});

    // 删   除 after the question: its row, its node and the boxes go.
    window.nodeClicked(forms->child(1));
    m_messages->answer(MsgOk);
    test::click(&window, "BtnDel");
    // The question names the document being deleted.
    QCOMPARE(m_messages->last().text(), u"你真的要删除[验收记录.doc]吗？"_s);
    QCOMPARE(forms->childCount(), 1);
    QCOMPARE(rows(u"select count(*) from GspFilePath"_s), QStringList{u"1"_s});
    QCOMPARE(test::child<QLineEdit>(&window, "EdtTableName")->text(), QString());

    // The tree comes back as stored.
    TfrmGSPGL again(context());
    QCOMPARE(again.tree()->topLevelItem(0)->text(0), u"质量'制度"_s);
    QCOMPARE(again.tree()->topLevelItem(0)->child(0)->child(0)->text(0), u"购进记录.doc"_s);
    QCOMPARE(again.tree()->topLevelItemCount(), 2);
}

void TestGspRegisterWindows::treeRefusesDeletions_data()
{
    QTest::addColumn<int>("topLevel");
    QTest::addColumn<QString>("message");
    QTest::newRow("a document") << 1 << u"此结点不是结点，不能被删除！"_s;
    QTest::newRow("a folder with children") << 0 << u"结点下面还有内容，不能被删除！"_s;
}

void TestGspRegisterWindows::treeRefusesDeletions()
{
    QFETCH(int, topLevel);
    QFETCH(QString, message);
    // Stored tree: A with child B, and D.doc at the top level, each line ending in CR LF.
    run(u"insert into GspTreeFile (GspFile) values ('A'||char(13)||char(10)||char(9)||'B'||char(13)||char(10)||'D.doc'||char(13)||char(10))"_s);
    // Only D.doc has a document row, which makes it a document rather than a folder.
    run(u"insert into GspFilePath (TreeNodeName,FileMemo,FilePath) values ('D.doc\\','','D.doc')"_s);
    TfrmGSPGL window(context());
    window.nodeClicked(window.tree()->topLevelItem(topLevel));
    m_messages->answer(MsgOk);
    window.deleteNode();
    // Either way the tree keeps both top-level nodes.
    QCOMPARE(m_messages->texts().last(), message);
    QCOMPARE(window.tree()->topLevelItemCount(), 2);
}

void TestGspRegisterWindows::treeOpensOnlyDocumentsInTheFolder_data()
{
    QTest::addColumn<QString>("stored");
    // Expected messages end in the full-width ！, which is how the test body tells them from file
    // names.
    QTest::addColumn<QString>("opened"); // the file handed to the desktop, or the message
    QTest::newRow("in the folder") << u"制度.doc"_s << u"制度.doc"_s;
    QTest::newRow("a stored backslash") << u"表格\\记录.xls"_s << u"表格/记录.xls"_s;
    QTest::newRow("up and out") << u"..\\x.doc"_s << u"文件不存在或不在GSP文档目录中！"_s;
    QTest::newRow("missing") << u"无.doc"_s << u"文件不存在或不在GSP文档目录中！"_s;
    QTest::newRow("a program") << u"setup.exe"_s << u"不能打开可执行文件！"_s;
}

void TestGspRegisterWindows::treeOpensOnlyDocumentsInTheFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    // The folder of the workstation setting; "\" stored as Windows wrote it.
    const QString folder = m_shop->home().path() + u"GSP"_s;
    QDir().mkpath(folder + u"/表格"_s);
    for (const QString &file : {u"/制度.doc"_s, u"/表格/记录.xls"_s, u"/setup.exe"_s})
        test::writeFile(folder + file, "x");
    test::writeFile(m_shop->home().path() + u"x.doc"_s, "x");
    // The window reads its document folder from GspFilePath in the System section, as the check
    // below confirms.
    test::writeIni(u"[System]\nGspFilePath="_s + folder + u"\n"_s);
    run(u"insert into GspTreeFile (GspFile) values ('D'||char(13)||char(10))"_s);
    // Sql::text quotes the stored path for the statement, so stored backslashes reach the table
    // unchanged.
    run(u"insert into GspFilePath (TreeNodeName,FileMemo,FilePath) values ('D\\','',"_s + Sql::text(stored).text() + u")"_s);
    QStringList handed;
    // Records what would be handed to the desktop instead of opening it; cleanup clears the
    // handler because it refers to this local list.
    setShellOpenHandler([&handed](const QUrl &url) {
        handed << url.toLocalFile();
        return true;
    });
    TfrmGSPGL window(context());
    QCOMPARE(window.documentFolder(), folder);
    // Double-clicking D opens its document, or shows the refusal message.
    window.nodeDoubleClicked(window.tree()->topLevelItem(0));
    if (opened.endsWith(u"！"_s)) {
        QVERIFY(handed.isEmpty());
        QCOMPARE(m_messages->texts(), QStringList{opened});
    } else {
        QCOMPARE(handed, QStringList{QFileInfo(folder + u"/"_s + opened).canonicalFilePath()});
        QVERIFY(m_messages->texts().isEmpty());
    }
}

void TestGspRegisterWindows::damagedTreeKeepsWhatWasRead()
{
    // A is level 0, B level 0, then C with two tabs jumps two levels below B, and D follows.
    run(u"insert into GspTreeFile (GspFile) values ('A'||char(13)||char(10)||'B'||char(13)||char(10)||char(9)||char(9)||'C'||char(13)||char(10)||'D'||char(13)||char(10))"_s);
    TfrmGSPGL window(context());
    QCOMPARE(m_messages->texts(), QStringList{u"Invalid item level assignment"_s});
    // The error is shown, and the nodes read before it, A and B, are kept as the two top-level
    // nodes.
    QCOMPARE(window.tree()->topLevelItemCount(), 2);
}

void TestGspRegisterWindows::ledgerOpensOnTodayAndFilters()
{
    run(u"insert into SupplyerInfo (Name,Tel) values ('华康医药','020-1')"_s);
    run(u"insert into DrugType (CodeID,Name) values ('01','西药')"_s);
    run(u"insert into DrugType (CodeID,Name) values ('02','中成药')"_s);
    run(u"insert into DrugType1 (CodeID,Parent_CodeID,Name) values ('0101','01','抗生素')"_s);
    run(u"insert into DrugInfo (DrugName,DrugSpec,DrugType) values ('阿莫西林','0.25g*24','西药')"_s);
    // Two lines are dated today and one is from an earlier year; the ledger opens on today, so
    // only the first two count.
    run(u"insert into StockInfo (Stock_ID,InStockTime,Drug_ID,Supplyer_ID,InStockTotal) values (1,'"_s + today() + u"',1,1,10)"_s);
    run(u"insert into StockInfo (Stock_ID,InStockTime,Drug_ID,Supplyer_ID,InStockTotal) values (2,'"_s + today() + u"',1,1,5)"_s);
    run(u"insert into StockInfo (Stock_ID,InStockTime,Drug_ID,Supplyer_ID,InStockTotal) values (3,'2020-01-01',1,1,7)"_s);
    TfrmShopingInTable window(context());
    QCOMPARE(window.ledger()->recordCount(), 2);
    // The footer of column 2 sums the two quantities, 10 + 5 = 15.
    QCOMPARE(window.grid()->footerText(0, 2), u"15"_s);

    // A category with sub-categories fills the box; one without keeps it; 全部 resets it.
    auto *type = test::child<QComboBox>(&window, "CbxDrugType");
    auto *type1 = test::child<QComboBox>(&window, "CbxDrugType1");
    type->setCurrentText(u"西药"_s);
    // 西药 has one sub-category, which makes two items with 全部. 中成药 has none, so the list keeps what
    // it held. 全部 leaves only itself.
    QCOMPARE(type1->count(), 2);
    type->setCurrentText(u"中成药"_s);
    QCOMPARE(type1->count(), 2);
    type->setCurrentText(u"全部"_s);
    QCOMPARE(type1->count(), 1);

    // An unknown supplier is emptied when the box is left; a known one filters.
    auto *supplier = test::child<QLineEdit>(&window, "CbxSupplyer");
    // checkSupplier empties a name not in SupplyerInfo; the quote in it must not break the lookup.
    supplier->setText(u"无此'商"_s);
    window.checkSupplier();
    QCOMPARE(supplier->text(), QString());
    supplier->setText(u"华康医药"_s);
    window.checkSupplier();
    type->setCurrentText(u"中成药"_s);
    test::click(&window, "Button1");
    // The only drug is 西药, so 中成药 finds nothing, and 西药 brings back both of today's lines.
    QCOMPARE(window.ledger()->recordCount(), 0);
    type->setCurrentText(u"西药"_s);
    test::click(&window, "Button1");
    QCOMPARE(window.ledger()->recordCount(), 2);
    QVERIFY(m_messages->texts().isEmpty());
}

void TestGspRegisterWindows::ledgerPrintsAndExports()
{
    run(u"insert into SupplyerInfo (Name,Tel) values ('华康医药','020-1')"_s);
    run(u"insert into DrugInfo (DrugName,DrugSpec) values ('阿莫西林','0.25g*24')"_s);
    for (int i = 1; i <= 3; ++i)
        run(u"insert into StockInfo (Stock_ID,InStockTime,Drug_ID,Supplyer_ID,InStockTotal) values (%1,'%2',1,1,%1)"_s.arg(i).arg(today()));
    TfrmShopingInTable window(context());

    // Without the template: 打印 shows the grid's own preview under the ledger's header, and
    // 自定义 says what the engine says.
    QString header;
    // Printing without a template opens the grid's own preview as a modal; the handler reads its
    // page header and then closes it.
    test::onNextModal([&header, &window](QWidget *preview) {
        header = window.grid()->printer()->pageHeaderCentre();
        preview->close();
    });
    window.print();
    QCOMPARE(header, u"商品销售台帐(页:&[Page])"_s);
    // 自定义 fails without the template, and its one message names the missing file.
    QVERIFY(!window.design());
    QCOMPARE(m_messages->texts().size(), 1);
    QVERIFY(m_messages->last().text().contains(u"商品进货台帐.frf"_s));

    // With it, 自定义 opens the designer on it.
    copyTemplate("商品进货台帐.frf");
    QVERIFY(window.design());

    // 导 出 writes every row, whichever row is current.
    window.grid()->setCurrentRow(1);
    const QString file = m_shop->home().path() + u"ledger.csv"_s;
    // Answers the save dialog with the path and picks the CSV filter.
    test::answerNextFileDialog(file, [](QFileDialog *dialog) { dialog->selectNameFilter(DataGrid::filterOf(TableExport::Format::Csv)); });
    test::click(&window, "Button2");
    const QString written = QString::fromUtf8(test::readFile(file));
    QCOMPARE(written.count(u"阿莫西林"_s), 3);
    // After the export, no row is left selected.
    QVERIFY(window.grid()->selectedRows().isEmpty());
}

void TestGspRegisterWindows::ledgerFiltersByThePickedSupplier_data()
{
    QTest::addColumn<QString>("pinyin");
    QTest::newRow("the supplier of one line") << u"LCYY"_s;
    QTest::newRow("the supplier of two lines") << u"HKYY"_s;
}

// A supplier picked from the list narrows the ledger to the lines that supplier delivered,
// as the stock-in records hold them.
void TestGspRegisterWindows::ledgerFiltersByThePickedSupplier()
{
    QFETCH(QString, pinyin);
    run(u"insert into SupplyerInfo (PY_Code,Name) values ('HKYY','华康医药'), ('LCYY','岚川药业')"_s);
    run(u"insert into DrugInfo (DrugName,DrugSpec) values ('阿莫西林','0.25g*24')"_s);
    run(u"insert into StockInfo (Stock_ID,InStockTime,Drug_ID,Supplyer_ID,InStockTotal) "
        "values (1,'%1',1,1,10), (2,'%1',1,2,7), (3,'%1',1,1,5)"_s.arg(today()));
    TfrmShopingInTable window(context());
    test::child<QLineEdit>(&window, "CbxSupplyer")->setText(pinyin);
    // The typed pinyin narrows the pick list to one supplier, which the handler selects and
    // confirms.
    test::onNextModal([](QWidget *dialog) {
        auto *list = qobject_cast<TfrmForm01 *>(dialog);
        QVERIFY(list);
        QCOMPARE(list->userQuery()->recordCount(), 1);
        list->grid()->setCurrentRow(0);
        list->confirm();
    });
    // The button beside the supplier box opens the pick list.
    test::click(&window, "CbxSupplyerButton");
    test::click(&window, "Button1");
    QStringList shown;
    // Walks the ledger's dataset, collecting supplier name and quantity for comparison with the
    // same pair joined from the tables.
    for (window.ledger()->first(); !window.ledger()->eof(); window.ledger()->next())
        shown << window.ledger()->fieldByName(u"Name"_s).asString() + u'|' + window.ledger()->fieldByName(u"InStocktotal"_s).asString();
    QStringList stored = rows(u"select s.Name, i.InStockTotal from StockInfo i join SupplyerInfo s on s.Supplyer_ID=i.Supplyer_ID "
                              "where s.PY_Code='%1'"_s.arg(pinyin));
    shown.sort();
    stored.sort();
    QCOMPARE(shown, stored);
    QVERIFY(m_messages->texts().isEmpty());
}

void TestGspRegisterWindows::ledgerSubCategoriesOfThePickedCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::newRow("the first category") << u"西药"_s;
    QTest::newRow("the second category") << u"中成药"_s;
    // 外用=贴剂 holds '=', and 外用 is the part before it, so a lookup that split on '=' or matched by
    // prefix would list the wrong sub-categories.
    QTest::newRow("a name holding =") << u"外用=贴剂"_s;
    QTest::newRow("a name that another name begins with before its =") << u"外用"_s;
}

// Picking a category by its name lists the sub-categories filed under that category's code, whatever
// characters the names hold.
void TestGspRegisterWindows::ledgerSubCategoriesOfThePickedCategory()
{
    QFETCH(QString, category);
    run(u"insert into DrugType (CodeID,Name) values ('01','西药'), ('02','中成药'), ('03','外用'), ('04','外用=贴剂')"_s);
    run(u"insert into DrugType1 (CodeID,Parent_CodeID,Name) values ('0101','01','抗生素'), ('0201','02','感冒药'), ('0202','02','清热药'), "
        "('0301','03','软膏'), ('0401','04','膏药')"_s);
    TfrmShopingInTable window(context());
    auto *type = test::child<QComboBox>(&window, "CbxDrugType");
    // findText selects the exact item, so 外用 and 外用=贴剂 are picked separately.
    type->setCurrentIndex(type->findText(category));
    auto *type1 = test::child<QComboBox>(&window, "CbxDrugType1");
    QStringList listed;
    // Index 0 is 全部, which is checked on its own below.
    for (int i = 1; i < type1->count(); ++i)
        listed << type1->itemText(i);
    QStringList filed = rows(u"select s.Name from DrugType1 s join DrugType t on t.CodeID=s.Parent_CodeID where t.Name='%1'"_s.arg(category));
    listed.sort();
    filed.sort();
    QCOMPARE(type1->itemText(0), u"全部"_s);
    QCOMPARE(listed, filed);
}

QWN_TEST_MAIN(TestGspRegisterWindows)
#include "tst_gspregisterwindows.moc"
