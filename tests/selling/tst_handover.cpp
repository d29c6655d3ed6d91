/*
 * Tests the cashier handover against a fixture database that Shop seeds with sales and insurance
 * headers. It checks the figures CashierHandover computes for one user and day, and the raw
 * receipt text written to the printer file or previewed through a replaced shell-open handler. It
 * also covers the report composed from the installed template and exported to PDF, which buttons
 * the administrator flag enables, and the confirmation that sets FReloginAfterHandover. Each test
 * builds its own Shop and writes the ini it needs before constructing TfrmHandOver, because the
 * dialog is built from that state.
 */
#include "common/GbText.h"
#include "tests/support/GbDecoding.h"
#include "common/login/LoginState.h"
#include "os/AppPath.h"
#include "os/ShellOpen.h"
#include "platform/report/Report.h"
#include "selling/CashierHandover.h"
#include "selling/TfrmHandOver.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace qwn;

// The cashier's handover: the day's figures of one cashier, on the receipt roll or through the
// report template, and the confirmation that makes the main window log in again.
class TestHandover : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void figures_data();
    void figures();
    void rawHandover_data();
    void rawHandover();
    void reportHandover();
    void missingTemplateDoesNothing();
    void outputsOnlyForAnAdministrator_data();
    void outputsOnlyForAnAdministrator();
    void confirming_data();
    void confirming();
};

namespace {

// Today: two sales and a till return of the administrator "741", a sale of "742"; yesterday a
// sale of "741". Insurance headers of both cashiers, today and yesterday.
struct Shop
{
    // Rows seeds three headers. Empty leaves sale_yb_head as the fixture made it. Missing drops
    // the table so any query on it fails.
    enum class Insurance { Rows, Empty, Missing };

    explicit Shop(Insurance insurance = Insurance::Rows)
    {
        // Dates come from the server clock rather than the local one, so the rows fall on the day
        // that the handover and its tests ask about.
        today = shop.serverNow().date();
        const QString t = today.toString(QStringLiteral("yyyy-MM-dd"));
        const QString y = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        // Filled in two steps: arg(id, day) takes %1 and %2, then each single arg takes the lowest
        // remaining marker, giving SaleAmount, OutPrice, Oper_ID and Discount in that order.
        const QString line = QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, SaleOnce, "
                                            "InPrice, OutPrice, Oper_ID, Discount) values ('%1', '%2 10:00:00', 1, 1, '阿莫西林', %3, '8', 5, "
                                            "%4, '%5', %6)");
        // With Discount read as a percentage, 741's sales give the expected takings: 2 × 12.5 + 1
        // × 3 × 0.9 = 27.7.
        run(line.arg(QStringLiteral("LS1"), t).arg(2).arg(12.5).arg(QStringLiteral("741")).arg(100));
        run(line.arg(QStringLiteral("LS1"), t).arg(1).arg(3).arg(QStringLiteral("741")).arg(90));
        // The negative amount is the till return, expected under reversals as 12.5 and left out of
        // the takings.
        run(line.arg(QStringLiteral("LS2"), t).arg(-1).arg(12.5).arg(QStringLiteral("741")).arg(100));
        // Another cashier's sale today and 741's sale yesterday must not change 741's figures for
        // today.
        run(line.arg(QStringLiteral("LS3"), t).arg(5).arg(10).arg(QStringLiteral("742")).arg(100));
        run(line.arg(QStringLiteral("LS4"), y).arg(1).arg(100).arg(QStringLiteral("741")).arg(100));
        if (insurance == Insurance::Rows) {
            const QString head = QStringLiteral("insert into sale_yb_head (rq, sfr, ybzf) values ('%1', '%2', %3)");
            run(head.arg(t, QStringLiteral("741")).arg(5));
            run(head.arg(t, QStringLiteral("742")).arg(7));
            run(head.arg(y, QStringLiteral("741")).arg(9));
        } else if (insurance == Insurance::Missing) {
            run(QStringLiteral("drop table sale_yb_head"));
        }
        // context keeps the addresses of this Shop's own members, so a copy of a Shop would still
        // point into the original.
        login = shop.set().login();
        login.FCompanyName = QStringLiteral("岚川大药房");
        context.login = &login;
        context.connection = &shop.connection();
    }

    void run(const QString &sql) { shop.connection().execute(QStringLiteral("CommandQry"), sql); }

    test::ScriptedAnswerer messages;
    test::TillFixture shop;
    QDate today;
    LoginState login;
    WindowContext context;
};

QString receiptsFolder()
{
    // The macro is a string literal joined at compile time, so golden receipts are read from, and
    // regenerated into, the source tree.
    return QStringLiteral(QWN6100_SOURCE_DIR "/tests/selling/receipts/");
}

void installTemplate()
{
    // Copies the shipped template, decoded as UTF-8, to wherever writeTemplate installs report
    // templates.
    test::writeTemplate(QStringLiteral("交班小票.frf"),
                        QString::fromUtf8(test::readFile(QStringLiteral(QWN6100_SOURCE_DIR "/Reports/交班小票.frf"))));
}

QPushButton *button(QWidget *dialog, const char *name)
{
    // Looks the button up by object name and gives null when it is absent, so a renamed button
    // crashes the test at the click.
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

void TestHandover::figures_data()
{
    QTest::addColumn<int>("insurance");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected"); // takings, reversals, insurance, received (raw), received (report)

    // For 741: takings 27.7, reversals 12.5, insurance 5 (today's header only, not 742's 7 or
    // yesterday's 9), raw received 27.7 − 12.5 − 5 = 10.2, and report received 27.7 − 5 = 22.7.
    QTest::newRow("sales, a till return and insurance") << int(Shop::Insurance::Rows) << QStringLiteral("741")
                                                        << QStringLiteral("27.7|12.5|5|10.2|22.7");
    // Without headers insurance is 0, so raw received is 27.7 − 12.5 = 15.2 and report received
    // stays 27.7.
    QTest::newRow("no insurance headers") << int(Shop::Insurance::Empty) << QStringLiteral("741")
                                          << QStringLiteral("27.7|12.5|0|15.2|27.7");
    // A dropped table must give the same figures as an empty one, not abort the handover.
    QTest::newRow("insurance table missing") << int(Shop::Insurance::Missing) << QStringLiteral("741")
                                             << QStringLiteral("27.7|12.5|0|15.2|27.7");
    QTest::newRow("a day without sales") << int(Shop::Insurance::Rows) << QStringLiteral("743") << QStringLiteral("0|0|0|0|0");
    // The quote must neither break the SQL nor match 741's rows, so every figure is zero.
    QTest::newRow("a quote in the user id") << int(Shop::Insurance::Rows) << QStringLiteral("7'41") << QStringLiteral("0|0|0|0|0");
}

void TestHandover::figures()
{
    QFETCH(int, insurance);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    Shop shop{Shop::Insurance(insurance)};
    const HandoverFigures f = CashierHandover(shop.shop.connection(), user).figures(shop.today);
    // Joining the five figures lets one comparison show them all when it fails, and checks their
    // text form, such as "0" rather than "0.00".
    QCOMPARE((QStringList{f.takings, f.reversals, f.insurance, f.receivedRaw(), f.receivedReport()}).join(QLatin1Char('|')), expected);
}

void TestHandover::rawHandover_data()
{
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("viewer"); // the desktop has a program for text files
    QTest::addColumn<QString>("device");
    QTest::newRow("printed") << true << true << QStringLiteral("lp.out");
    QTest::newRow("previewed") << false << true << QStringLiteral("lp.out");
    QTest::newRow("previewed without a viewer") << false << false << QStringLiteral("lp.out");
    // OUT_PRNT names the work file itself, so the preview must leave it holding the last receipt.
    QTest::newRow("previewed, the printer is the work file") << false << true << QStringLiteral("outputsy.txt");
}

// The receipt roll gets the file outputsy.txt byte for byte; the preview hands the same text to the
// desktop in UTF-8, leaves the printer's file as it was and says so when nothing can show it.
void TestHandover::rawHandover()
{
    QFETCH(bool, print);
    QFETCH(bool, viewer);
    QFETCH(QString, device);
    Shop shop;
    // RowOut=是 chooses the receipt text, while the template tests write 否. OUT_PRNT is a file name
    // resolved under appPath.
    test::writeIni(QStringLiteral("[System]\nOUT_PRNT=%1\nRowOut=是\nEnd_Pos_RunRow=2\n").arg(device));
    const QString printer = appPath() + device;
    const QByteArray lastReceipt("the last receipt\r\n");
    // Pre-filled so the test can show that a print overwrote the printer file and a preview left
    // it alone.
    test::writeFile(printer, lastReceipt);
    QUrl opened;
    // Stands in for the desktop: it records the URL asked for and reports whether a program could
    // open it.
    setShellOpenHandler([&](const QUrl &url) {
        opened = url;
        return viewer;
    });
    TfrmHandOver dialog(shop.context);
    dialog.show();
    button(&dialog, print ? "BtnPrint" : "BtnPreview")->click();
    // Reset before the lambda's captured locals go out of scope, so no later test calls into them.
    setShellOpenHandler({});

    const QString file = print ? appPath() + QStringLiteral("outputsy.txt") : opened.toLocalFile();
    QVERIFY(QFile::exists(file));
    QByteArray bytes = test::readFile(file);
    // The viewer gets the same text in UTF-8, which it reads without guessing.
    if (!print) {
        // The UTF-8 byte-order mark is stripped and the rest re-encoded to GB18030, so both paths
        // are compared against the same golden bytes.
        QVERIFY(bytes.startsWith("\xef\xbb\xbf"));
        bytes = toGb18030(QString::fromUtf8(bytes.mid(3)));
    }
    QList<QByteArray> lines = bytes.split('\n');
    QVERIFY(lines.size() > 4);
    // The moment of the handover is the server's; the golden file holds a fixed one.
    const QString moment = QString::fromLatin1(lines.at(3)).trimmed();
    QVERIFY2(QRegularExpression(QStringLiteral("^%1 \\d\\d:\\d\\d:\\d\\d$").arg(shop.today.toString(QStringLiteral("yyyy-MM-dd"))))
                 .match(moment)
                 .hasMatch(),
             qPrintable(moment));
    lines[3] = "2024-12-13 10:15:00\r";
    const QByteArray fixed = lines.join('\n');
    const QString golden = receiptsFolder() + QStringLiteral("handover.txt");
    // Setting this variable regenerates the golden file from this run, after which the comparisons
    // pass by construction.
    if (qEnvironmentVariableIsSet("QWN6100_WRITE_GOLDEN"))
        test::writeFile(golden, fixed);
    // Decoded text is compared first so a failure shows readable Chinese, then raw bytes to catch
    // encoding differences.
    QCOMPARE(fromGb18030(fixed), fromGb18030(test::readFile(golden)));
    QCOMPARE(fixed, test::readFile(golden));

    if (print) {
        QCOMPARE(test::readFile(printer), bytes);
        QVERIFY(opened.isEmpty());
    } else {
        QCOMPARE(test::readFile(printer), lastReceipt);
        // The preview writes a file of its own rather than the work file or the printer's.
        QCOMPARE(file, appPath() + QStringLiteral("outputsy.preview.txt"));
        // The work file keeps the text as the printer takes it, unless it is the printer.
        if (device != QLatin1String("outputsy.txt"))
            QCOMPARE(test::readFile(appPath() + QStringLiteral("outputsy.txt")), bytes);
    }
    if (viewer) {
        QVERIFY(shop.messages.shown().isEmpty());
    } else {
        QCOMPARE(shop.messages.shown().size(), 1);
        // The message starts with 无法预览 and ends with the file path, so the cashier can find the
        // text.
        QVERIFY2(shop.messages.last().text().startsWith(QStringLiteral("无法预览")), qPrintable(shop.messages.last().text()));
        QVERIFY(shop.messages.last().text().endsWith(file));
    }
}

void TestHandover::reportHandover()
{
    Shop shop;
    // RowOut=否 sends both output buttons through the report template.
    test::writeIni(QStringLiteral("[System]\nRowOut=否\n"));
    installTemplate();
    TfrmHandOver dialog(shop.context);
    Report report;
    QVERIFY(dialog.composeReport(report));
    const QString pdf = appPath() + QStringLiteral("handover.pdf");
    QVERIFY(report.exportPdf(pdf).ok());
    const QString text = test::pdfText(pdf);
    for (const QString &expected : {QStringLiteral("收银员交班"), QStringLiteral("收银员工号: 741"), QStringLiteral("27.7"),
                                    QStringLiteral("12.5"), QStringLiteral("22.7")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
    // The \b keeps a larger number starting with 5 from passing as the insurance figure.
    QVERIFY(QRegularExpression(QStringLiteral("医保支付金额:\\s+5\\b")).match(text).hasMatch());

    // Another cashier's day without sales: every figure reads "0".
    shop.login.FUserID = QStringLiteral("743");
    Report empty;
    QVERIFY(dialog.composeReport(empty));
    QVERIFY(empty.exportPdf(pdf).ok());
    const QString zeros = test::pdfText(pdf);
    // The parentheses are escaped because each label becomes part of a regular expression.
    for (const char *label : {"合计收款金额:", "冲销金额\\(包括收银实时退货\\):", "医保支付金额:", "实收金额:"})
        QVERIFY2(QRegularExpression(QString::fromUtf8(label) + QStringLiteral("\\s+0\\s")).match(zeros).hasMatch(), qPrintable(zeros));
}

// Without the template both output buttons do nothing at all.
void TestHandover::missingTemplateDoesNothing()
{
    Shop shop;
    test::writeIni(QStringLiteral("[System]\nRowOut=否\n"));
    QFile::remove(Report::templatePath(QStringLiteral("交班小票.frf")));
    TfrmHandOver dialog(shop.context);
    dialog.show();
    bool modal = false;
    // Any modal window, such as an error box or a preview, would be recorded and closed so the
    // test cannot hang on it.
    test::onNextModal([&](QWidget *w) {
        modal = true;
        w->close();
    });
    button(&dialog, "BtnPreview")->click();
    button(&dialog, "BtnPrint")->click();
    QVERIFY(!modal);
    QVERIFY(shop.messages.shown().isEmpty());
    QVERIFY(dialog.isVisible());
    test::onNextModal({});
}

void TestHandover::outputsOnlyForAnAdministrator_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrator") << true;
    QTest::newRow("cashier") << false;
}

void TestHandover::outputsOnlyForAnAdministrator()
{
    QFETCH(bool, admin);
    Shop shop;
    shop.login.FIsAdmin = admin;
    TfrmHandOver dialog(shop.context);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("收银员交班"));
    QCOMPARE(button(&dialog, "BtnPreview")->isEnabled(), admin);
    QCOMPARE(button(&dialog, "BtnPrint")->isEnabled(), admin);
    QVERIFY(button(&dialog, "BtnOk")->isEnabled());
    // BtnOk is the default button, so Enter confirms the handover.
    QVERIFY(button(&dialog, "BtnOk")->isDefault());
    QCOMPARE(button(&dialog, "BtnCancel")->text(), QStringLiteral("取消交班"));
    // A picture for a person to look at: QWN6100_SCREENSHOTS=folder.
    if (admin && qEnvironmentVariableIsSet("QWN6100_SCREENSHOTS")) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(qEnvironmentVariable("QWN6100_SCREENSHOTS") + QStringLiteral("/handover.png"));
        installTemplate();
        Report report;
        QVERIFY(dialog.composeReport(report));
        // The export result is not checked because the screenshots are only for people to look at.
        report.exportPdf(qEnvironmentVariable("QWN6100_SCREENSHOTS") + QStringLiteral("/handover.pdf"));
    }
}

void TestHandover::confirming_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("relogin");
    QTest::addColumn<int>("result");

    QTest::newRow("confirmed") << QStringLiteral("BtnOk") << int(MsgYes) << true << int(QDialog::Accepted);
    // A result of -1 means the dialog must stay open.
    QTest::newRow("not confirmed") << QStringLiteral("BtnOk") << int(MsgNo) << false << -1;
    QTest::newRow("cancelled") << QStringLiteral("BtnCancel") << -1 << false << int(QDialog::Rejected);
    // An empty button name makes the test press Esc instead.
    QTest::newRow("Esc") << QString() << -1 << false << int(QDialog::Rejected);
}

void TestHandover::confirming()
{
    QFETCH(QString, buttonName);
    QFETCH(int, answer);
    QFETCH(bool, relogin);
    QFETCH(int, result);
    Shop shop;
    shop.login.FReloginAfterHandover = true; // left by an earlier handover
    TfrmHandOver dialog(shop.context);
    // Constructing the dialog clears the flag, so only a confirmation in this dialog asks for a
    // new login.
    QVERIFY(!shop.login.FReloginAfterHandover);
    // The answer is queued before the click, because the scripted answerer replies to the question
    // shown during the click.
    if (answer >= 0)
        shop.messages.answer(answer);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (buttonName.isEmpty())
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.findChild<QPushButton *>(buttonName)->click();
    QCOMPARE(shop.login.FReloginAfterHandover, relogin);
    if (result < 0) {
        QVERIFY(dialog.isVisible());
        // Answering No leaves the dialog open after asking exactly one question.
        QCOMPARE(shop.messages.texts(), QStringList{QStringLiteral("确定前台交班?")});
    } else {
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
    }
}

QWN_TEST_MAIN(TestHandover)
#include "tst_handover.moc"
