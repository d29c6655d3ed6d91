/*
 * Drives the member-consumption query window and the prescription-statistics window through the
 * shell's window registry, with a freshly seeded shop for each test function. Each test builds a
 * Shop, which seeds the account set, fills the WindowContext and registers every window. open then
 * creates a window by caption and finds it by object name. Tests interact through child lookups,
 * clicks and key presses, and read results back from the windows' data sets with column. Message
 * boxes go to a ScriptedAnswerer that init creates and cleanup drops. Modal dialogs are handled by
 * a callback registered with onNextModal before the click that opens them.
 */
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/ReportPreview.h"
#include "selling/TfrmChuFang.h"
#include "statistics/TfrmChufangmanager.h"
#include "statistics/TfrmCustomerConsume.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;

namespace {

// The shell's registry over a shop with two members who have no card number, a member's sale
// and its write-off, and two prescription registrations sharing one number.
struct Shop
{
    Shop()
    {
        // Every seed statement runs through the CommandQry command. The two members with pinyin
        // codes ZS and ZS4 share a prefix. The member with card C005 is the only one a card search
        // can hit. LS2 has a bill row but no sale lines, which the reprint test relies on. LS3
        // carries CF1 with an old registration date, so it shows only when the date filter is off.
        for (const char *sql : {
                 "insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer) values ('0101','AMXL','阿莫西林','0.25g','华北制药')",
                 "insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTotal) values (1,1,'P1',100)",
                 "insert into Customer (Name,InsureID,PY_Code,Consume) values ('张三','','ZS',30)",
                 "insert into Customer (Name,InsureID,PY_Code,Consume) values ('张四','','ZS4',50)",
                 "insert into Customer (Name,InsureID,PY_Code) values ('李五','C005','LW')",
                 "insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,"
                 "Oper_ID,Discount,Rt) values ('LS1','2026-12-01 10:00:00',1,1,'阿莫西林',3,'8',5,10,1,'741',100,0)",
                 "insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,"
                 "Oper_ID,Discount,Rt) values ('XT1','2026-12-02 10:00:00',1,1,'阿莫西林',-1,'8',5,10,1,'741',100,1)",
                 "insert into CustomerDetail (Sale_ID,Customer_ID,TotalMoney,SaleTime) values ('LS1',1,30,'2026-12-01 10:00:00')",
                 "insert into CustomerDetail (Sale_ID,Customer_ID,TotalMoney,SaleTime) values ('XT1',1,-10,'2026-12-02 10:00:00')",
                 "insert into CustomerDetail (Sale_ID,Customer_ID,TotalMoney,SaleTime) values ('LS2',2,50,'2026-12-01 11:00:00')",
                 "insert into employee (UserID,UserName) values ('9','王药师')",
                 "insert into Salecf (sale_id,saletime,cf_id,doctor,sickman) values ('LS1',getdate(),'CF1','李医生','赵六')",
                 "insert into Salecf (sale_id,saletime,cf_id,doctor,sickman) values ('LS3','2020-01-01','CF1','钱医生','孙七')",
                 "insert into Salecf (sale_id,saletime,cf_id,doctor,sickman) values ('LS4',getdate(),'CF2','周医生','吴八')"})
            set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(sql));
        // The login is copied from the fixture and then adjusted. context.login points at this
        // copy, so a test can still change it before opening a window, as reprint does with
        // FIsAdmin.
        login = set.login();
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        login.gCompanyName = QStringLiteral("好药房");
        area.resize(1280, 800);
        area.show();
        // The area is both the MDI host and the owner handed to windows, and open looks windows up
        // beneath it.
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &set.connection();
        context.modes = &modes;
        context.settings = &settings;
        registerAllWindows(registry);
    }
    // Returns null when the registry reports any result other than Created, and also when the
    // widget found under the area by object name is not a T. A QVERIFY on the result therefore
    // covers either failure.
    template <typename T>
    T *open(const char *caption, const char *component)
    {
        if (registry.open(QString::fromUtf8(caption), context) != WindowRegistry::Result::Created)
            return nullptr;
        return qobject_cast<T *>(ShellWindowRegistry::findWindow(&area, QLatin1String(component)));
    }

    // Declaration order matters here. set is built before the constructor reads login from it. On
    // destruction, registry, context and area go before login and set, which the context points
    // at.
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    ShellWindowRegistry registry;
};

// Collects one field's display text for each record, first to last, and gives an empty list for an
// empty data set. Tests compare the result with QStringList literals, so record order counts.
QStringList column(ClientDataSet *data, const char *field)
{
    QStringList values;
    const int index = data->fieldIndex(QLatin1String(field));
    for (int row = 0; row < data->recordCount(); ++row)
        values << data->text(row, index);
    return values;
}

} // namespace

// Each slot builds its own Shop, so no test sees another test's rows, windows or login changes.
class TestMemberPrescriptionWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init before every test function and every data row, and cleanup after it. The
    // answerer's scripted answers and recorded texts therefore start empty each time.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void memberSearch();
    void billsOfOneMember();
    void reprint_data();
    void reprint();
    void prescriptionList();
    void openingARegistration();
    void deletingAPrescriptionNumber();

private:
    // Records the message boxes the windows show and supplies the replies queued with answer.
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

// Pinyin codes are searched at every key, card numbers and names on Enter; F3 goes round the types.
void TestMemberPrescriptionWindows::memberSearch()
{
    Shop shop;
    auto *window = shop.open<TfrmCustomerConsume>("客户/会员消费信息查询", "frmCustomerConsume");
    QVERIFY(window);
    QVERIFY(!window->members()->active());
    test::compareWithGolden(test::windowSnapshot(window), QStringLiteral("tests/statistics/golden/customerconsume.txt"));
    auto *box = child<QLineEdit>(window, "EdtPY_Code");
    test::typeText(box, QStringLiteral("zs"));
    // Typing zs matches the pinyin codes ZS and ZS4, so both members appear, in that order.
    QCOMPARE(column(window->members(), "Name"), (QStringList{QStringLiteral("张三"), QStringLiteral("张四")}));
    QTest::keyClick(box, Qt::Key_F3);
    QCOMPARE(child<QLabel>(window, "SearchType")->text(), QStringLiteral("会员卡号"));
    box->clear();
    // After F3 the box searches card numbers. The count of 2 checked next is still the result of
    // the zs search.
    test::typeText(box, QStringLiteral("c0"));
    QCOMPARE(window->members()->recordCount(), 2); // nothing until Enter
    QTest::keyClick(box, Qt::Key_Return);
    // Only card C005 starts with c0 once case is ignored, so a single member remains.
    QCOMPARE(column(window->members(), "Name"), QStringList{QStringLiteral("李五")});
    QTest::keyClick(box, Qt::Key_F3);
    QCOMPARE(child<QLabel>(window, "SearchType")->text(), QStringLiteral("会员名称"));
    // A third F3 returns to the pinyin search, so the search types run in a cycle of three.
    QTest::keyClick(box, Qt::Key_F3);
    QCOMPARE(child<QLabel>(window, "SearchType")->text(), QStringLiteral("拼音编码"));
    // Button3 lists all three members regardless of the box's text.
    click(window, "Button3");
    QCOMPARE(window->members()->recordCount(), 3);
    // Up and Down move the member list while the focus is in the search box.
    child<DataGrid>(window, "DBGrid1")->setCurrentRow(0);
    // From row 0, one Down gives recNo 2, which shows that recNo counts records from 1.
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(window->members()->recNo(), 2);
}

// Two members without a card number: each sees only the bills of their own key, oldest first.
void TestMemberPrescriptionWindows::billsOfOneMember()
{
    Shop shop;
    auto *window = shop.open<TfrmCustomerConsume>("客户/会员消费信息查询", "frmCustomerConsume");
    // Button3 lists every member so that locate can pick one by name. Button2 then loads that
    // member's bills and switches to the second page.
    click(window, "Button3");
    QVERIFY(window->members()->locate(QStringLiteral("Name"), QStringLiteral("张三")));
    click(window, "Button2");
    QCOMPARE(child<QTabWidget>(window, "PageControl1")->currentIndex(), 1);
    // LS1 and then XT1 come in sale-time order. The other member's LS2 must not appear, even
    // though both members have a blank card number.
    QCOMPARE(column(window->bills(), "Sale_ID"), (QStringList{QStringLiteral("LS1"), QStringLiteral("XT1")}));
    QCOMPARE(child<QLabel>(window, "LTimes")->text(), QStringLiteral("计次:2"));
    // Sale lines load only on btnDisp, so they stay closed after the bill list is shown.
    QVERIFY(!window->lines()->active());
    // Row 1 is the write-off XT1, whose single line holds -1 units.
    child<DataGrid>(window, "DBGridEh1")->setCurrentRow(1);
    click(window, "btnDisp");
    QCOMPARE(column(window->lines(), "SaleAmount"), QStringList{QStringLiteral("-1")});
    // After BitBtn1 the member list is searched again for the second member, whose only bill is
    // LS2.
    click(window, "BitBtn1");
    QVERIFY(window->members()->locate(QStringLiteral("Name"), QStringLiteral("张四")));
    click(window, "Button2");
    QCOMPARE(column(window->bills(), "Sale_ID"), QStringList{QStringLiteral("LS2")});
}

// Each row picks a member and a bill row, and optionally loads the lines first. It expects either
// the text of the printed report or the single message shown instead.
void TestMemberPrescriptionWindows::reprint_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<int>("bill");      // row of the bill list
    QTest::addColumn<bool>("showLines"); // 显示清单 before 打 印
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("printed"); // empty: no report
    QTest::addColumn<QString>("message");

    // Without btnDisp the lines are not loaded, so both totals print as 0 under the plain company
    // title.
    QTest::newRow("right after the bill list") << true << 0 << false << QStringLiteral("张三") << QStringLiteral("好药房|0|0")
                                               << QString();
    // XT1's one line of -1 unit at out price 10 gives totals of -1 and -10, and the title gains
    // the write-off mark.
    QTest::newRow("write-off bill with its lines") << true << 1 << true << QStringLiteral("张三")
                                                   << QStringLiteral("好药房【冲销】|-1|-10") << QString();
    // The second member's bill LS2 has a CustomerDetail row but no SaleDetail rows.
    QTest::newRow("lines gone") << true << 0 << false << QStringLiteral("张四") << QString()
                                << QStringLiteral("销售明细已被删除，不能打印！");
    // With FIsAdmin false, only the rights message appears and no report opens.
    QTest::newRow("not an administrator") << false << 0 << false << QStringLiteral("张三") << QString()
                                          << QStringLiteral("对不起！权限不够，不能执行本操作");
}

void TestMemberPrescriptionWindows::reprint()
{
    QFETCH(bool, admin);
    QFETCH(int, bill);
    QFETCH(bool, showLines);
    QFETCH(QString, member);
    QFETCH(QString, printed);
    QFETCH(QString, message);
    Shop shop;
    // This is set on the login the context points at, before the window opens.
    shop.login.FIsAdmin = admin;
    // The template prints the title, the quantity total and the money total joined by '|', which
    // is the form the printed column uses.
    test::writeTemplate(QStringLiteral("销售开单.frf"),
                        QStringLiteral("[report]\ntitle = 销售开单\n[band reportTitle]\nheight = 10\n[text]\nrect = 0 0 190 10\n"
                                       "text = [标题]|[合计数量]|[合计金额]\n"));
    auto *window = shop.open<TfrmCustomerConsume>("客户/会员消费信息查询", "frmCustomerConsume");
    click(window, "Button3");
    QVERIFY(window->members()->locate(QStringLiteral("Name"), member));
    click(window, "Button2");
    child<DataGrid>(window, "DBGridEh1")->setCurrentRow(bill);
    if (showLines)
        click(window, "btnDisp");
    // The temporary directory lives until the test returns, after the PDF has been read back.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    bool previewed = false;
    // The handler must be registered before the click because the preview is modal. It saves the
    // preview as a PDF and closes the dialog so that the click returns.
    if (!printed.isEmpty()) {
        test::onNextModal([&](QWidget *dialog) {
            auto *preview = dialog->findChild<ReportPreview *>();
            previewed = preview && preview->saveAsPdf(pdf);
            dialog->close();
        });
    }
    click(window, "BitBtn2");
    // When no report is expected, the answerer must have recorded exactly the one expected text.
    if (printed.isEmpty()) {
        QCOMPARE(m_messages->texts(), QStringList{message});
        return;
    }
    // If no preview came, the failure message lists every text shown, joined by '|'.
    QVERIFY2(previewed, qPrintable(m_messages->texts().join(QLatin1Char('|'))));
    QVERIFY2(test::pdfText(pdf).contains(printed), qPrintable(test::pdfText(pdf)));
}

void TestMemberPrescriptionWindows::prescriptionList()
{
    Shop shop;
    auto *window = shop.open<TfrmChufangmanager>("处方销售统计", "frmChufangmanager");
    QVERIFY(window);
    // The date filter starts switched on, with D1 set to the day before today.
    QVERIFY(child<QCheckBox>(window, "ckDate")->isChecked());
    QCOMPARE(child<QDateEdit>(window, "D1")->date(), QDate::currentDate().addDays(-1));
    test::compareWithGolden(test::windowSnapshot(window), QStringLiteral("tests/statistics/golden/chufangmanager.txt"));
    click(window, "Button1");
    QCOMPARE(window->registrations()->recordCount(), 2); // the one of 2020 lies outside the dates
    // With the date filter off, D1 is disabled and the CF1 search on Enter finds both LS1 and the
    // old LS3 registration.
    child<QCheckBox>(window, "ckDate")->setChecked(false);
    QVERIFY(!child<QDateEdit>(window, "D1")->isEnabled());
    auto *number = child<QLineEdit>(window, "edtcf_id");
    number->setText(QStringLiteral("CF1"));
    QTest::keyClick(number, Qt::Key_Return);
    QCOMPARE(window->registrations()->recordCount(), 2);
    // LS1 has one sale line and LS3 has none, so the line list is checked on LS1.
    QVERIFY(window->registrations()->locate(QStringLiteral("sale_id"), QStringLiteral("LS1")));
    window->showSaleLines();
    QCOMPARE(column(window->saleLines(), "DrugName"), QStringList{QStringLiteral("阿莫西林")});
}

// The registration opens in the till's dialog with its fields; cancelling leaves the list as it was.
void TestMemberPrescriptionWindows::openingARegistration()
{
    Shop shop;
    auto *window = shop.open<TfrmChufangmanager>("处方销售统计", "frmChufangmanager");
    click(window, "Button1");
    QVERIFY(window->registrations()->locate(QStringLiteral("sale_id"), QStringLiteral("LS4")));
    // seen stays false unless the handler runs on a TfrmChuFang that shows LS4's number and
    // patient and lists the seeded employee among its makers.
    bool seen = false;
    test::onNextModal([&](QWidget *dialog) {
        auto *prescription = qobject_cast<TfrmChuFang *>(dialog);
        seen = prescription && !child<QLabel>(dialog, "lChuFang")->isHidden()
               && child<QLineEdit>(dialog, "edtcf_ID")->text() == QStringLiteral("CF2")
               && child<QLineEdit>(dialog, "edtSickMan")->text() == QStringLiteral("吴八")
               && child<QComboBox>(dialog, "edtMakeMan")->findText(QStringLiteral("王药师")) >= 0;
        // reject cancels the dialog, after which the list must still hold LS1 and LS4.
        prescription->reject();
    });
    window->openRegistration();
    QVERIFY(seen);
    QCOMPARE(window->registrations()->recordCount(), 2);
    // A registration deleted meanwhile opens nothing; the list shows it gone.
    QVERIFY(window->registrations()->locate(QStringLiteral("sale_id"), QStringLiteral("LS4")));
    // The row is deleted straight through the connection, so the window's list still shows LS4
    // until openRegistration looks it up again.
    shop.set.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("delete Salecf where sale_id='LS4'"));
    window->openRegistration();
    QCOMPARE(window->registrations()->recordCount(), 1);
}

void TestMemberPrescriptionWindows::deletingAPrescriptionNumber()
{
    Shop shop;
    auto *window = shop.open<TfrmChufangmanager>("处方销售统计", "frmChufangmanager");
    // With the date filter off, all three registrations show, including the old LS3.
    child<QCheckBox>(window, "ckDate")->setChecked(false);
    click(window, "Button1");
    QVERIFY(window->registrations()->locate(QStringLiteral("sale_id"), QStringLiteral("LS3")));
    // The answer is queued before the click that asks for it. No leaves all three rows.
    m_messages->answer(MsgNo);
    click(window, "Button3");
    QCOMPARE(window->registrations()->recordCount(), 3);
    QCOMPARE(m_messages->last().text(), QStringLiteral("确实要删除单号为:CF1的处方单?"));
    // Yes deletes by prescription number: both CF1 registrations, LS1 and LS3, go, and only CF2 is
    // left.
    m_messages->answer(MsgYes);
    click(window, "Button3");
    QCOMPARE(column(window->registrations(), "cf_id"), QStringList{QStringLiteral("CF2")});
}

QWN_TEST_MAIN(TestMemberPrescriptionWindows)
#include "tst_memberprescriptionwindows.moc"
