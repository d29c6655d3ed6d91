#include "tests/support/GbDecoding.h"
#include "data/ClientDataSet.h"
#include "money/Money.h"
#include "os/AppPath.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/grid/DataGrid.h"
#include "selling/TfrmHandOver.h"
#include "tests/selling/TillWindow.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace qwn;
using qwn::test::kLeewayMs;
using test::LoggingCompanion;
using test::PrinterPort;
using test::Till;

// A member's sale as a cashier makes it at the till's keys, where rounding the bill's sums and
// adding its lines' cents part: the list, the cash panel, the receipt, the customer display, the
// voice, the drawer's change, the stored bill, a reprint and the handover slip give the same cent.
class TestBookedCents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theSameCentEverywhere_data();
    void theSameCentEverywhere();
};

namespace {

// A line as the cashier enters it: the drug's pinyin code and the quantity.
struct Entered
{
    QString pinyin;
    QString quantity;
};

// A key as the keyboard gives it: pressed in the focused box, released wherever the press put the
// focus.
void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyPress(QApplication::focusWidget(), Qt::Key(code), modifiers);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(code), modifiers);
}

void type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// The lines of a raw receipt's body (their amounts) and the figure after a label ("合计:").
QStringList bodyAmounts(const QStringList &lines)
{
    QStringList amounts;
    const qsizetype first = lines.indexOf(QString(32, QLatin1Char('='))) + 3;
    const qsizetype end = lines.indexOf(QString(32, QLatin1Char('-')));
    for (qsizetype at = first + 1; at < end; at += 2)
        amounts << lines.at(at).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2);
    return amounts;
}

QString figureAfter(const QStringList &lines, const QString &label)
{
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(label);
        if (at >= 0)
            return line.mid(at + label.size()).trimmed().section(QLatin1Char(' '), 0, 0);
    }
    return QString();
}

// Figures written one after another, a space between.
QStringList figures(const char *written)
{
    return QString::fromLatin1(written).split(QLatin1Char(' '));
}

QString sumOf(const QStringList &amounts)
{
    double sum = 0;
    for (const QString &amount : amounts)
        sum += amount.toDouble();
    return money::text(sum);
}

// The receipt printer's lines after the drawer's kick.
QStringList printedLines(const QByteArray &bytes)
{
    const QByteArray kick("\x1bp\x00\x2d\xfa", 5);
    const qsizetype at = bytes.indexOf(kick);
    return fromGb18030(at >= 0 ? bytes.mid(at + kick.size()) : bytes).split(QStringLiteral("\r\n"));
}

} // namespace

// The shop: 感冒片 at 12.345 and 板蓝根 at 2.675 take no discount, 维C at 1.125, 甘草片 at 0.285 and
// 碘片 at 0.334 do; the members 8001 (90 %) and 8088 (88 %).
void TestBookedCents::theSameCentEverywhere_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("cardFirst");
    QTest::addColumn<QList<Entered>>("lines");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("change");

    const QList<Entered> issued = {{QStringLiteral("GMP"), QStringLiteral("7")}, {QStringLiteral("BLG"), QStringLiteral("1")},
                                   {QStringLiteral("WC"), QStringLiteral("13")}};
    const QStringList before = figures("86.42 2.68 14.63");
    const QStringList after = figures("86.42 2.68 13.16");
    QTest::newRow("member at 90 %, the card first") << "8001" << true << issued << "200" << before << after << "1.47" << "97.74";
    QTest::newRow("member at 90 %, the card last") << "8001" << false << issued << "200" << before << after << "1.47" << "97.74";
    QTest::newRow("walk-in, no discount") << "" << true << QList<Entered>{{QStringLiteral("GMP"), QStringLiteral("1")}, {QStringLiteral("BLG"), QStringLiteral("1")}}
                                          << "20" << figures("12.35 2.68") << figures("12.35 2.68") << "" << "4.97";
    QTest::newRow("member at 88 %") << "8088" << true
                                    << QList<Entered>{{QStringLiteral("WC"), QStringLiteral("1")}, {QStringLiteral("GCP"), QStringLiteral("2")},
                                                      {QStringLiteral("DP"), QStringLiteral("1")}}
                                    << "2" << figures("1.13 0.57 0.33") << figures("0.99 0.50 0.29") << "0.25" << "0.22";
}

void TestBookedCents::theSameCentEverywhere()
{
    QFETCH(QString, card);
    QFETCH(bool, cardFirst);
    QFETCH(QList<Entered>, lines);
    QFETCH(QString, cash);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, discount);
    QFETCH(QString, change);
    const QString totalBefore = sumOf(before);
    const QString due = sumOf(after);

    PrinterPort display;
    Till till(QString(test::kDefaultIni).replace(QStringLiteral("/nonexistent/tty"), display.path) + QStringLiteral("VoicePlay=True\n"),
              QStringLiteral("'A','AB'"), QString(), {}, [](test::TillFixture &shop) {
                  const auto drug = [&shop](const char *name, const char *pinyin, double price, bool notZk) {
                      const int stock = shop.addBatch(QString::fromUtf8(name), QString(), 100, price, 0.01, 365, 1, 0, notZk);
                      shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update DrugInfo set PY_Code='%1' where Drug_ID=%2")
                                                                                  .arg(QLatin1String(pinyin))
                                                                                  .arg(shop.drugOf(stock)));
                  };
                  drug("感冒片", "GMP", 12.345, true);
                  drug("板蓝根", "BLG", 2.675, true);
                  drug("维C", "WC", 1.125, false);
                  drug("甘草片", "GCP", 0.285, false);
                  drug("碘片", "DP", 0.334, false);
                  shop.addMember(QStringLiteral("8088"), 88);
              });
    LoggingCompanion companion;
    QVERIFY(companion.started());
    till.waitForSaleTab();
    // Focus changes as on a desktop: a box left hears it.
    QApplication::setActiveWindow(&till.area);
    QLineEdit *barCode = till.child("EdtItemNO");
    QTRY_VERIFY(barCode->hasFocus());
    const auto applyCard = [&] {
        key(Qt::Key_F7);
        type(card);
        key(Qt::Key_Return);
    };
    // The first day's keys: F7, the card and Enter; then F4 and the pinyin code, F6 and the
    // quantity, the number pad's "+".
    if (!card.isEmpty() && cardFirst)
        applyCard();
    for (const Entered &line : lines) {
        key(Qt::Key_F4);
        type(line.pinyin);
        key(Qt::Key_F6);
        type(line.quantity);
        key(Qt::Key_Plus, Qt::KeypadModifier);
    }
    if (!card.isEmpty() && !cardFirst)
        applyCard();
    QCOMPARE(till.billLines(), int(lines.size()));
    const QString bill = till.window->FBillNo();

    // The list's cells and footers, the cash panel and the large total.
    auto *grid = till.window->findChild<DataGrid *>(QStringLiteral("DBGridBill"));
    const int beforeColumn = grid->columnOfField(QStringLiteral("SaleMoney"));
    const int afterColumn = grid->columnOfField(QStringLiteral("FactMoeny"));
    for (int row = 0; row < lines.size(); ++row) {
        QCOMPARE(grid->model()->index(row, beforeColumn).data().toString(), before.at(row));
        QCOMPARE(grid->model()->index(row, afterColumn).data().toString(), after.at(row));
    }
    QCOMPARE(grid->footerText(0, beforeColumn), totalBefore);
    QCOMPARE(grid->footerText(0, afterColumn), due);
    QCOMPARE(till.child("EdtTotalBefore")->text(), totalBefore);
    QCOMPARE(till.child("EdtTotalAfter")->text(), due);
    QCOMPARE(till.child<QLabel>("LblMoney")->text(), due);

    // F8, the cash, Enter, and Enter again to confirm.
    key(Qt::Key_F8);
    type(cash);
    till.messages.answer(MsgOk);
    key(Qt::Key_Return);
    QCOMPARE(till.child<QLabel>("lZHAO")->text(), change);

    // The receipt: its lines add up to its 合计; without member prices, 已优惠 is 合计 less 应付.
    QStringList printed = printedLines(till.device());
    QCOMPARE(bodyAmounts(printed), before);
    QCOMPARE(figureAfter(printed, QStringLiteral("合计:")), totalBefore);
    QCOMPARE(figureAfter(printed, QStringLiteral("已优惠:")), discount);
    QCOMPARE(figureAfter(printed, QStringLiteral("应付:")), due);
    QCOMPARE(figureAfter(printed, QStringLiteral("找还:")), change);

    // The customer display, once it has shown all it was sent: the last amount due, and the change
    // whatever the cashier does next.
    QVERIFY(QTest::qWaitFor([] { return !CustomerDisplay::held()->busy(); }, kLeewayMs));
    const QByteArray shown = display.received();
    QCOMPARE(test::displayed(shown, '2').constLast(), due);
    QCOMPARE(test::displayed(shown, '4').constLast(), change);
    const QString spoken = QStringLiteral("2224 请付款%1元\n2225 收您%2元，找您%3元，谢谢惠顾\n").arg(due, money::text(cash.toDouble()), change);
    QCOMPARE(companion.heardAsMany(spoken), spoken);

    // The stored bill and the sales view.
    const auto figure = [&](const QString &sql) { return money::text(till.shop.scalar(sql.arg(bill))); };
    QCOMPARE(figure(QStringLiteral("select saleMoney from SaleTotal where sale_id='%1'")), totalBefore);
    QCOMPARE(figure(QStringLiteral("select trueMoney from SaleTotal where sale_id='%1'")), due);
    QCOMPARE(figure(QStringLiteral("select ZhaoMoney from SaleTotal where sale_id='%1'")), change);
    QCOMPARE(figure(QStringLiteral("select sum(TotalMoney) from viewSaleRetail where Sale_id='%1'")), due);
    if (!card.isEmpty())
        QCOMPARE(figure(QStringLiteral("select TotalMoney from CustomerDetail where Sale_ID='%1'")), due);

    // The next bill is the walk-in customer's.
    QCOMPARE(till.child<QComboBox>("CbxCustomer")->currentText(), QStringLiteral("普通客户"));
    QCOMPARE(till.child("EdtDiscount")->text(), QStringLiteral("100"));

    // A reprint of the bill: its lines after discount add up to its 合计.
    till.printer.clear();
    till.messages.answer(MsgYes);
    till.window->findChild<QMenu *>(QStringLiteral("PopupMenuReprint"))->actions().first()->trigger();
    printed = printedLines(till.device());
    QCOMPARE(bodyAmounts(printed), after);
    QCOMPARE(figureAfter(printed, QStringLiteral("合计:")), due);

    // The handover slip of the day: this bill is all the cashier took.
    test::writeIni(QStringLiteral("[System]\nOUT_PRNT=lp.out\nRowOut=是\n"));
    TfrmHandOver handover(till.context);
    handover.show();
    handover.findChild<QPushButton *>(QStringLiteral("BtnPrint"))->click();
    const QStringList slip = fromGb18030(test::readFile(appPath() + QStringLiteral("outputsy.txt"))).split(QStringLiteral("\r\n"));
    QCOMPARE(money::text(figureAfter(slip, QStringLiteral("合计收款金额:")).toDouble()), due);
    QCOMPARE(money::text(figureAfter(slip, QStringLiteral("实收金额:")).toDouble()), due);
}

QWN_TEST_MAIN(TestBookedCents)
#include "tst_bookedcents.moc"
