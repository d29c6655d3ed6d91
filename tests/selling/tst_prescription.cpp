/*
 * Tests the prescription registration dialog against the Salecf table. Register seeds two
 * employees and stores rows, while prepareForSale and prepareStored fill the dialog from a bill
 * number or a stored row. Save and delete are driven with scripted answers, and each outcome is
 * read from FSaveResult, the dialog's visibility and the table.
 * PrescriptionRegister::contentOfBill is checked on its own for its GB18030 length limit. Two till
 * tests go through checkout, where onNextModal handles the dialog that SpeedButton11 opens.
 */
#include "common/GbText.h"
#include "data/Sql.h"
#include "data/ClientDataSet.h"
#include "selling/PrescriptionRegister.h"
#include "selling/TfrmChuFang.h"
#include "tests/selling/TillWindow.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qwn;

// The prescription registration of a sale: prepared from the till's open bill or from a stored
// row, saved with a unique number, deleted, and a save that makes the till check out at once.
class TestPrescription : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newRegistrationFromTheBill();
    void storedRegistrationIsShown();
    void saving_data();
    void saving();
    void contentOfALongBill();
    void deleting_data();
    void deleting();
    void saveChecksTheBillOut();
    void deleteAnsweredNoLeavesTheBillOpen();
};

namespace {

// The bill number contains a space. The expected prescription number 241213101500 is the digits
// between "LS20" and that space.
const QString kBill = QStringLiteral("LS20241213101500 71");

struct Register
{
    Register()
    {
        // The spaces around the name let the test check that the staff lists show it trimmed.
        run(QStringLiteral("insert into employee (UserID, UserName) values ('01', ' 张药师 ')"));
        run(QStringLiteral("insert into employee (UserID, UserName) values ('02', '李复核')"));
    }
    void run(const QString &sql) { shop.connection().execute(QStringLiteral("CommandQry"), sql); }
    void store(const QString &saleId, const QString &cfId)
    {
        // Both values go through Sql::text, so a quote in a sale or prescription number survives
        // in the SQL.
        run(QStringLiteral("insert into Salecf (sale_id, saletime, cf_id, cf_date, doctor, sex, age, examineresult, cf_content) values "
                           "(%1, '2024-01-02 08:00:00', %2, '2024-01-02', '王医生', '男', '35', '不同意配方', '旧内容')")
                .arg(Sql::text(saleId).text(), Sql::text(cfId).text()));
    }
    // The default condition counts every row in Salecf.
    int rows(const QString &condition = QStringLiteral("1=1"))
    {
        return int(shop.scalar(QStringLiteral("select count(*) from Salecf where ") + condition));
    }
    QString value(const QString &column, const QString &saleId)
    {
        const ResultSet r = shop.connection().query(QStringLiteral("UserQry"), QStringLiteral("select %1 from Salecf where sale_id=%2")
                                                                                 .arg(column, Sql::text(saleId).text()));
        // Gives an empty string when no row matches. Values come back as text, so saletime is
        // later compared as a string.
        return r.rowCount() ? r.value(0, 0).toString() : QString();
    }

    test::ScriptedAnswerer messages;
    test::TillFixture shop;
};

// Defaults to QLineEdit, the type of most fields looked up here.
template <typename T = QLineEdit>
T *box(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

} // namespace

void TestPrescription::newRegistrationFromTheBill()
{
    Register reg;
    TfrmChuFang dialog(reg.shop.connection());
    QVERIFY(dialog.prepareForSale(kBill));
    QCOMPARE(box(&dialog, "edtSale_ID")->text(), kBill);
    QCOMPARE(box(&dialog, "edtcf_ID")->text(), QStringLiteral("241213101500"));
    QCOMPARE(box<QDateEdit>(&dialog, "edtcf_date")->date(), reg.shop.serverNow().date());
    QCOMPARE(box<QComboBox>(&dialog, "edtExamineResult")->currentText(), QStringLiteral("同意配方"));
    // A new registration starts with age "0" and an empty doctor.
    QCOMPARE(box(&dialog, "edtAge")->text(), QStringLiteral("0"));
    QVERIFY(box(&dialog, "edtDoctor")->text().isEmpty());
    // The label stays hidden while the sale has no stored registration.
    QVERIFY(box<QLabel>(&dialog, "lChuFang")->isHidden());
    QVERIFY(dialog.FOldPrescriptionNo.isEmpty());
    for (const char *name : {"edtExamineMan", "edtReCheckMan", "edtMakeMan"}) {
        auto *staff = box<QComboBox>(&dialog, name);
        // Each staff list holds both employees, the first trimmed, with nothing chosen.
        QCOMPARE(staff->count(), 2);
        QCOMPARE(staff->itemText(0), QStringLiteral("张药师"));
        QVERIFY(staff->currentText().isEmpty());
    }
    dialog.show();
    // Polled because focus reaches the box only after show() is processed by the event loop.
    QTRY_VERIFY(box(&dialog, "edtcf_ID")->hasFocus());
    if (qEnvironmentVariableIsSet("QWN6100_SCREENSHOTS"))
        dialog.grab().save(qEnvironmentVariable("QWN6100_SCREENSHOTS") + QStringLiteral("/chufang.png"));
}

void TestPrescription::storedRegistrationIsShown()
{
    Register reg;
    reg.store(kBill, QStringLiteral("CF-9"));
    TfrmChuFang fromTill(reg.shop.connection());
    QVERIFY(fromTill.prepareForSale(kBill));
    QVERIFY(!box<QLabel>(&fromTill, "lChuFang")->isHidden());
    // FOldPrescriptionNo keeps the stored number so a save can tell an unchanged number from a
    // changed one.
    QCOMPARE(fromTill.FOldPrescriptionNo, QStringLiteral("CF-9"));
    QCOMPARE(box(&fromTill, "edtcf_ID")->text(), QStringLiteral("CF-9"));
    QCOMPARE(box<QDateEdit>(&fromTill, "edtcf_date")->date(), QDate(2024, 1, 2));
    QCOMPARE(box<QComboBox>(&fromTill, "edtSex")->currentText(), QStringLiteral("男"));
    QCOMPARE(box<QComboBox>(&fromTill, "edtExamineResult")->currentText(), QStringLiteral("不同意配方"));

    // The statistics window opens it only on a stored registration, with the stored content.
    TfrmChuFang fromStatistics(reg.shop.connection());
    QVERIFY(fromStatistics.prepareStored(kBill));
    QCOMPARE(box(&fromStatistics, "edtSale_ID")->text(), kBill);
    QCOMPARE(box<QPlainTextEdit>(&fromStatistics, "edtcf_content")->toPlainText(), QStringLiteral("旧内容"));
    TfrmChuFang none(reg.shop.connection());
    // prepareStored refuses a sale with no stored row, and the statistics window depends on that.
    QVERIFY(!none.prepareStored(QStringLiteral("LS-none")));
}

void TestPrescription::saving_data()
{
    QTest::addColumn<QString>("stored");  // the sale's stored number; "-" for none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("expected"); // the sale's number afterwards ("-": no row)

    // Another sale uses "CF-1".
    QTest::newRow("new, free number") << "-" << "CF-2" << QString() << "CF-2";
    QTest::newRow("new, number of another sale") << "-" << "CF-1" << QStringLiteral("此处方单号已存在，请重新输入！") << "-";
    // A number of spaces only counts as empty.
    QTest::newRow("new, empty number") << "-" << "  " << QStringLiteral("请输入处方单号！") << "-";
    // A quote in the number is saved as typed.
    QTest::newRow("new, a quote in the number") << "-" << "CF'3" << QString() << "CF'3";
    // The unchanged number is not looked up: a number shared before stays savable.
    QTest::newRow("stored, unchanged") << "CF-1" << "CF-1" << QString() << "CF-1";
    QTest::newRow("stored, changed to a free number") << "CF-7" << "CF-8" << QString() << "CF-8";
    QTest::newRow("stored, changed to another sale's") << "CF-7" << "CF-1" << QStringLiteral("此处方单号已存在，请重新输入！") << "CF-7";
    QTest::newRow("stored without a number") << "" << "CF-1" << QString() << "CF-1";
    // Emptying a stored number is refused and the stored row keeps CF-7.
    QTest::newRow("stored, emptied") << "CF-7" << "" << QStringLiteral("请输入处方单号！") << "CF-7";
}

void TestPrescription::saving()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    Register reg;
    // Another sale's row holds CF-1, and the last check proves it survives every case.
    reg.store(QStringLiteral("LS-other"), QStringLiteral("CF-1"));
    if (stored != QLatin1String("-"))
        reg.store(kBill, stored);
    // A save rewrites saletime from the server clock, so it must be no earlier than this moment.
    const QDateTime before = reg.shop.serverNow();
    TfrmChuFang dialog(reg.shop.connection());
    QVERIFY(dialog.prepareForSale(kBill));
    box(&dialog, "edtcf_ID")->setText(typed);
    box(&dialog, "edtDoctor")->setText(QStringLiteral("赵医生"));
    box<QComboBox>(&dialog, "edtMakeMan")->setEditText(QStringLiteral("李复核"));
    dialog.show();
    // Waiting for activation lets the later focus check see the focus come back.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    box<QPushButton>(&dialog, "BtnSave")->click();
    QCOMPARE(reg.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(dialog.isVisible(), !message.isEmpty());
    // FSaveResult is 1 after a save and 0 when a message refused it.
    QCOMPARE(dialog.FSaveResult, message.isEmpty() ? 1 : 0);
    QCOMPARE(reg.rows(QStringLiteral("sale_id=") + Sql::text(kBill).text()), expected == QLatin1String("-") ? 0 : 1);
    if (expected != QLatin1String("-"))
        QCOMPARE(reg.value(QStringLiteral("cf_id"), kBill), expected);
    if (message.isEmpty()) {
        QCOMPARE(reg.value(QStringLiteral("doctor"), kBill), QStringLiteral("赵医生"));
        QCOMPARE(reg.value(QStringLiteral("makeman"), kBill), QStringLiteral("李复核"));
        QVERIFY(reg.value(QStringLiteral("saletime"), kBill) >= before.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    } else {
        // After a refusal the cursor returns to the number box for a new entry.
        QTRY_VERIFY(box(&dialog, "edtcf_ID")->hasFocus());
    }
    QCOMPARE(reg.rows(QStringLiteral("sale_id='LS-other'")), 1);
}

void TestPrescription::contentOfALongBill()
{
    ResultSet lines;
    for (const char *name : {"DrugName", "DrugSpec", "PasselNo", "Manufacturer", "SaleAmount"})
        lines.columns << ResultColumn{QString::fromLatin1(name), QString()};
    lines.appendValues({QStringLiteral(" 阿莫西林胶囊 "), QStringLiteral("0.25g*24粒"), QStringLiteral("P1"), QStringLiteral("华北制药"), 2.0});
    // The name is trimmed, fields are joined with "/", the amount 2.0 prints as 2, and each line
    // ends with ";".
    QCOMPARE(PrescriptionRegister::contentOfBill(lines), QStringLiteral("阿莫西林胶囊/0.25g*24粒/P1/华北制药/2;"));
    for (int i = 0; i < 10; ++i)
        lines.appendValues({QStringLiteral("维生素C片"), QStringLiteral("100片"), QStringLiteral("V%1").arg(i), QStringLiteral("东北制药"), 1.5});
    const QString content = PrescriptionRegister::contentOfBill(lines);
    // Ten more lines overflow the limit, so the text is cut and "..." is appended.
    QVERIFY(content.endsWith(QStringLiteral("...")));
    const QString kept = content.chopped(3);
    QVERIFY(toGb18030(kept).size() <= 240);
    // The kept part is at most 240 GB18030 bytes. It can be 239 when a two-byte character would
    // otherwise straddle the limit.
    QVERIFY(toGb18030(kept).size() >= 239); // a Chinese character is never cut in half
    QVERIFY(content.startsWith(QStringLiteral("阿莫西林胶囊/0.25g*24粒/P1/华北制药/2;维生素C片/100片/V0/东北制药/1.5;")));
}

void TestPrescription::deleting_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("rowsAfter");

    const QString question = QStringLiteral("的确要删除本处方登记记录？");
    QTest::newRow("stored, yes") << true << int(MsgYes) << QStringList{question, QStringLiteral("已经删除本处方登记记录！")} << 0;
    QTest::newRow("stored, no") << true << int(MsgNo) << QStringList{question} << 1;
    // With nothing stored, nothing is asked and the dialog still closes.
    QTest::newRow("none stored") << false << -1 << QStringList() << 0;
}

void TestPrescription::deleting()
{
    QFETCH(bool, stored);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(int, rowsAfter);
    Register reg;
    reg.store(QStringLiteral("LS-other"), QStringLiteral("CF-1"));
    if (stored)
        reg.store(kBill, QStringLiteral("CF-7"));
    if (answer >= 0)
        reg.messages.answer(answer);
    TfrmChuFang dialog(reg.shop.connection());
    QVERIFY(dialog.prepareForSale(kBill));
    dialog.show();
    box<QPushButton>(&dialog, "BtnDelete")->click();
    QCOMPARE(reg.messages.texts(), messages);
    // Delete ends with FSaveResult 2 and closes the dialog whether it was answered Yes or No.
    QCOMPARE(dialog.FSaveResult, 2);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(reg.rows(QStringLiteral("sale_id=") + Sql::text(kBill).text()), rowsAfter);
    // Only this bill's row is deleted, and the other sale's row remains.
    QCOMPARE(reg.rows(), rowsAfter + 1);
}

// 保存处方 on the till: the registration carries the bill's lines and the bill is paid at once.
void TestPrescription::saveChecksTheBillOut()
{
    test::Till till;
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    QCOMPARE(till.billLines(), 1);
    const QString bill = till.window->FBillNo();
    // Cash is entered first so the checkout that follows the save can complete.
    till.child("EdtXianjin")->setText(QStringLiteral("20"));
    QString content;
    // Runs on the prescription dialog: it records the proposed content, queues OK for the checkout
    // question, then saves.
    test::onNextModal([&](QWidget *dialog) {
        content = box<QPlainTextEdit>(dialog, "edtcf_content")->toPlainText();
        till.messages.answer(MsgOk); // 确定收银吗？
        box<QPushButton>(dialog, "BtnSave")->click();
    });
    till.child<QPushButton>("SpeedButton11")->click();
    // The content comes from the item that the fixture gives barcode 6901.
    QCOMPARE(content, QStringLiteral("阿莫西林/10片/P1/某药厂/1;"));
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from Salecf where sale_id=") + Sql::text(bill).text()), 1.0);
    QVERIFY(till.messages.texts().contains(QStringLiteral("确定收银吗？")));
    // Checkout moves the bill into SaleTotal, empties SaleTemp and starts a new bill number.
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from SaleTotal where Sale_ID=") + Sql::text(bill).text()), 1.0);
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from SaleTemp where Sale_ID=") + Sql::text(bill).text()), 0.0);
    QVERIFY(till.window->FBillNo() != bill);
}

void TestPrescription::deleteAnsweredNoLeavesTheBillOpen()
{
    test::Till till;
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    const QString bill = till.window->FBillNo();
    // A stored row makes delete ask its question, which this test answers No.
    till.shop.connection().execute(QStringLiteral("CommandQry"),
                                   QStringLiteral("insert into Salecf (sale_id, cf_id) values (%1, 'CF-1')").arg(Sql::text(bill).text()));
    till.child("EdtXianjin")->setText(QStringLiteral("20"));
    test::onNextModal([&](QWidget *dialog) {
        till.messages.answer(MsgNo);
        box<QPushButton>(dialog, "BtnDelete")->click();
    });
    till.child<QPushButton>("SpeedButton11")->click();
    QCOMPARE(till.messages.texts(), QStringList{QStringLiteral("的确要删除本处方登记记录？")});
    // Answering No keeps the same open bill and its line, with no checkout.
    QCOMPARE(till.window->FBillNo(), bill);
    QCOMPARE(till.billLines(), 1);
    // The cursor is back in the bar-code box once the till is the active window again.
    QCOMPARE(till.window->focusWidget(), till.child("EdtItemNO"));
}

QWN_TEST_MAIN(TestPrescription)
#include "tst_prescription.moc"
