/*
 * Tests the member data (customers and card types) directly through the masterdata classes, with
 * no window. It covers points arithmetic, batch settings, card-type rates and names, saving with
 * its refusals, the list's searches and filling of the editor, the receivable text, and importing
 * members from xlsx, xls and csv sheets. Most tests take a fresh AccountSetFixture, seed Customer
 * or viptype rows with plain SQL, make one masterdata call, then read the tables back through
 * cell() or a query. Import tests write real files with writeSheet or writeTypedSheet and chain
 * read, checked and importNew. A SheetError or SheetRefusal thrown on the way is the expected
 * refusal, and the table must then hold only what was seeded.
 */
#include "data/ClientDataSet.h"
#include "masterdata/CustomerReceivableText.h"
#include "masterdata/MemberBatch.h"
#include "masterdata/MemberImport.h"
#include "masterdata/MemberList.h"
#include "masterdata/MemberSaving.h"
#include "masterdata/VipTypeList.h"
#include "masterdata/VipTypeSaving.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/TableExport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TypedSheetFile.h"
#include "tests/support/GuardedTest.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

namespace {

// The name every plain statement and query here runs under. The list data sets use "CommandQuery"
// instead.
const QString kSql = QStringLiteral("UserQry");

// A member as the reset editor leaves it, with a name, pinyin code and card number.
MemberRecord member(const QString &name, const QString &card)
{
    MemberRecord record;
    // Every column listed by MemberRecord::columns() gets an empty text first, so the record has a
    // text for each column before the figures below are set.
    for (const MemberRecord::Column &column : MemberRecord::columns())
        record.setText(column.name, QString());
    // The money and point figures start at zero.
    for (const char *column : {"Receive", "Pay", "Credit", "Consume", "LowPoint", "ConsumePoint", "Useable"})
        record.setText(column, QStringLiteral("0"));
    // A rate of 100 and a count of 100 are the starting values the saving tests rely on.
    record.setText("DisCount", QStringLiteral("100"));
    record.setText("CountPoint", QStringLiteral("100"));
    record.setText("sex", QStringLiteral("男"));
    record.setText("Name", name);
    record.setText("PY_Code", QStringLiteral("PY"));
    record.setText("InsureID", card);
    return record;
}

// Returns the first column of the first row. "(no row)" and "NULL" keep an empty result, a NULL
// value and the text of a value apart in comparisons.
QString cell(SocketConnection &c, const QString &sql)
{
    const ResultSet rows = c.query(kSql, sql);
    if (rows.rowCount() == 0)
        return QStringLiteral("(no row)");
    return rows.isNull(0, 0) ? QStringLiteral("NULL") : rows.value(0, 0).toString();
}

void addMembers(SocketConnection &c, const QList<std::tuple<QString, double, int>> &members)
{
    // Each tuple is card, consumption and count, and every member gets ConsumePoint 7. A test can
    // then tell recalculated points from kept ones: {"A1", 250, 100} inserts Consume 250 and
    // CountPoint 100.
    for (const auto &[card, consume, count] : members)
        c.execute(kSql, QStringLiteral("insert into Customer (PY_Code,Name,InsureID,Consume,CountPoint,ConsumePoint) values ('M','m','%1',%2,%3,7)")
                            .arg(card)
                            .arg(consume)
                            .arg(count));
}

// The sheet headings as the member list's grid titles them ("折扣率" twice, as the grid shows it).
const QStringList kHeadings = {QStringLiteral("编号"),     QStringLiteral("会员卡号"), QStringLiteral("卡类型"),   QStringLiteral("客户名称"),
                               QStringLiteral("折扣率"),   QStringLiteral("性别"),     QStringLiteral("身份证"),   QStringLiteral("地址"),
                               QStringLiteral("电话"),     QStringLiteral("拼音编码"), QStringLiteral("应收款项"), QStringLiteral("应付款项"),
                               QStringLiteral("信用额度"), QStringLiteral("总消费"),   QStringLiteral("积分"),     QStringLiteral("使用"),
                               QStringLiteral("折扣率"),   QStringLiteral("低分"),     QStringLiteral("计数"),     QStringLiteral("备注")};

// One sheet row under kHeadings: a member with its card, name, points and 使用 cell.
QStringList sheetRow(const QString &card, const QString &name, const QString &points = QStringLiteral("3"),
                     const QString &useable = QStringLiteral("1"))
{
    // The cells follow kHeadings. Index 4 (the first 折扣率) holds "95 " with a trailing blank, index
    // 13 (总消费) holds 300.5, index 14 is points, index 15 is useable, index 16 (the second 折扣率)
    // holds "95", and index 6 (身份证) is empty.
    return {QStringLiteral("B1"), card,         QStringLiteral("金卡"), name,  QStringLiteral("95 "), QStringLiteral("女"),
            QString(),            QStringLiteral("东街"), QStringLiteral("123"), QStringLiteral("ZS"), QStringLiteral("10"),
            QStringLiteral("0"),  QStringLiteral("0"),  QStringLiteral("300.5"), points, useable, QStringLiteral("95"),
            QStringLiteral("0"),  QStringLiteral("100"), QStringLiteral("备")};
}

// The rows written as a real file of the kind (xlsx, xls or csv) and the path it lies at. Typed
// numbers are numbers in a workbook; in an .xlsx the cards stay texts, as in a card column set to
// text.
QString writeSheet(const QTemporaryDir &dir, const QString &kind, const QList<QStringList> &rows)
{
    // The file is named members.<kind> inside the temporary directory, and the extension tells the
    // reader its format.
    const QString path = dir.filePath(QStringLiteral("members.") + kind);
    // A csv has no cell types, so the first row is written as the headings and the rest as data.
    if (kind == QLatin1String("csv")) {
        TableExport::save(path, rows.first(), rows.mid(1));
        return path;
    }
    QList<QStringList> typed = rows;
    if (kind == QLatin1String("xlsx")) {
        // Starts at 1 to skip the heading row. Only non-empty cards get the apostrophe, so a row
        // without a card keeps an empty cell.
        for (qsizetype r = 1; r < typed.size(); ++r) {
            if (!typed[r].value(1).isEmpty())
                typed[r][1].prepend(QLatin1Char('\''));
        }
    }
    // Writes xls and the adjusted xlsx rows with number-looking texts as number cells.
    test::writeTypedSheet(path, typed);
    return path;
}

} // namespace

class TestMembers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pointsInTheEditor_data();
    void pointsInTheEditor();
    void recalculationRoundsAndSkipsACountOfZero();
    void cardTypeGivesTheRate_data();
    void cardTypeGivesTheRate();
    void aNewMemberStartsWithNothingConsumed();
    void savingRefusals_data();
    void savingRefusals();
    void aChangeKeepsWhatSalesBookedMeanwhile();
    void changingTheCardNumber_data();
    void changingTheCardNumber();
    void theListFillsTheEditor();
    void countAndDiscountAnswers_data();
    void countAndDiscountAnswers();
    void batchSettings();
    void cardTypes();
    void receivableText();
    void searches_data();
    void searches();
    void importSheets_data();
    void importSheets();
    void importRefusesCutCodes_data();
    void importRefusesCutCodes();
    void importTakesTheRatesTheFormTakes_data();
    void importTakesTheRatesTheFormTakes();
    void importStoresTheDefaultsOfBlankFigures_data();
    void importStoresTheDefaultsOfBlankFigures();
};

void TestMembers::pointsInTheEditor_data()
{
    QTest::addColumn<QString>("consume");
    QTest::addColumn<QString>("count");
    // -1 is free as the "none" marker because no row here expects -1 points.
    QTest::addColumn<int>("points"); // -1: none
    // 250 / 100 = 2.5, and the editor keeps 2.
    QTest::newRow("truncated, not rounded") << QStringLiteral("250") << QStringLiteral("100") << 2;
    QTest::newRow("exact") << QStringLiteral("500") << QStringLiteral("100") << 5;
    QTest::newRow("a count of 0") << QStringLiteral("250") << QStringLiteral("0") << -1;
    QTest::newRow("a count with a fraction") << QStringLiteral("250") << QStringLiteral("1.5") << -1;
    QTest::newRow("consumption no number") << QStringLiteral("abc") << QStringLiteral("100") << -1;
    // -250 / 100 = -2.5 becomes -2, truncation toward zero.
    QTest::newRow("a return below zero") << QStringLiteral("-250") << QStringLiteral("100") << -2;
}

void TestMembers::pointsInTheEditor()
{
    QFETCH(QString, consume);
    QFETCH(QString, count);
    QFETCH(int, points);
    // An empty optional means the editor shows no points.
    const std::optional<qint64> got = MemberSaving::points(consume, count);
    QCOMPARE(got.has_value(), points != -1);
    if (got)
        QCOMPARE(*got, qint64(points));
}

void TestMembers::recalculationRoundsAndSkipsACountOfZero()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // Seeds A1 at 2.5, A2 at 1.49 and A3 with a count of 0; each starts at 7 points.
    addMembers(c, {{QStringLiteral("A1"), 250, 100}, {QStringLiteral("A2"), 149, 100}, {QStringLiteral("A3"), 80, 0}});
    c.execute(kSql, QStringLiteral("insert into Customer (Name,InsureID,Consume,ConsumePoint) values ('n','A4',50,7)"));
    // Sets A4's count to NULL whatever the insert left there.
    c.execute(kSql, QStringLiteral("update Customer set CountPoint=NULL where InsureID='A4'"));
    // Returns the number of members recalculated: A1 and A2, not A3 or A4.
    QCOMPARE(MemberBatch(c).recalculatePoints(), qint64(2));
    // Unlike the editor's truncation, the batch rounds: 2.5 becomes 3 and 1.49 becomes 1.
    QCOMPARE(cell(c, QStringLiteral("select ConsumePoint from Customer where InsureID='A1'")), QStringLiteral("3"));
    QCOMPARE(cell(c, QStringLiteral("select ConsumePoint from Customer where InsureID='A2'")), QStringLiteral("1"));
    // Members without a count keep their points; everybody else is worked out all the same.
    QCOMPARE(cell(c, QStringLiteral("select ConsumePoint from Customer where InsureID='A3'")), QStringLiteral("7"));
    QCOMPARE(cell(c, QStringLiteral("select ConsumePoint from Customer where InsureID='A4'")), QStringLiteral("7"));
}

void TestMembers::cardTypeGivesTheRate_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("rate");
    QTest::newRow("no such type") << QStringLiteral("铜卡") << QStringLiteral("100");
    // 银卡 has isusehy 1, so its zk of 90 is ignored and the rate is 100.
    QTest::newRow("the member price") << QStringLiteral("银卡") << QStringLiteral("100");
    // The blanks around the typed type are trimmed before the lookup.
    QTest::newRow("a discount") << QStringLiteral(" 金卡 ") << QStringLiteral("90");
    // The quote is taken as part of the name, matches no type and falls back to 100.
    QTest::newRow("a quote in the name") << QStringLiteral("x' or '1'='1") << QStringLiteral("100");
}

void TestMembers::cardTypeGivesTheRate()
{
    QFETCH(QString, type);
    QFETCH(QString, rate);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(kSql, QStringLiteral("insert into viptype (vipName,zk,isusehy) values ('金卡',90,0)"));
    c.execute(kSql, QStringLiteral("insert into viptype (vipName,zk,isusehy) values ('银卡',90,1)"));
    // The rate comes back as text, the way the editor's box holds it.
    QCOMPARE(MemberSaving(c).cardTypeRate(type), rate);
}

void TestMembers::aNewMemberStartsWithNothingConsumed()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    MemberRecord typed = member(QStringLiteral("张三"), QStringLiteral("8001"));
    // The typed consumption, points and receivable are all overridden on a new member; the
    // expected row stores them as 0.
    typed.setText("Consume", QStringLiteral("500"));
    typed.setText("ConsumePoint", QStringLiteral("5"));
    typed.setText("Receive", QStringLiteral("30"));
    typed.setText("Credit", QStringLiteral(" 200 "));
    typed.setText("DisCount", QStringLiteral("0.5"));
    typed.setText("vipname", QStringLiteral("金卡"));
    typed.setText("Remark", QStringLiteral("老顾客's"));
    typed.setText("Useable", QStringLiteral("1"));
    QCOMPARE(MemberSaving(c).add(typed).kind, MemberRefusal::None);
    // Reading the expected row: Consume 0.0, points 0, Receive 0.0, Credit 200.0 trimmed of its
    // blanks, DisCount 0.5, CountPoint 100 from member(), then type, remark with its quote, and
    // Useable 1.
    QCOMPARE(cell(c, QStringLiteral("select Consume||'|'||ConsumePoint||'|'||Receive||'|'||Credit||'|'||DisCount||'|'||CountPoint"
                                    "||'|'||vipname||'|'||Remark||'|'||Useable from Customer")),
             QStringLiteral("0.0|0|0.0|200.0|0.5|100|金卡|老顾客's|1"));
}

void TestMembers::savingRefusals_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Both messages are compared exactly, including the range text's trailing blank.
    const QString notANumber = QStringLiteral("输入的不是一个有效数量，请重输！");
    const QString range = QStringLiteral("折扣率数值应为：1~100 ");
    QTest::newRow("no pinyin code") << QStringLiteral("PY_Code") << QStringLiteral("  ") << QStringLiteral("拼音编码不能为空值!")
                                    << QStringLiteral("PY_Code");
    QTest::newRow("no name") << QStringLiteral("Name") << QString() << QStringLiteral("客户名称不能为空值！") << QStringLiteral("Name");
    QTest::newRow("no card") << QStringLiteral("InsureID") << QStringLiteral(" ") << QStringLiteral("会员卡号不能为空值！")
                             << QStringLiteral("InsureID");
    // "7001 " is trimmed before the lookup and matches the seeded card 7001.
    QTest::newRow("a known card") << QStringLiteral("InsureID") << QStringLiteral("7001 ") << QStringLiteral("此卡号已存在，请更换卡号！")
                                  << QStringLiteral("InsureID");
    // The count must be a whole number, so 2.5 is refused.
    QTest::newRow("count with a fraction") << QStringLiteral("CountPoint") << QStringLiteral("2.5") << notANumber << QStringLiteral("CountPoint");
    QTest::newRow("empty credit") << QStringLiteral("Credit") << QString() << notANumber << QStringLiteral("Credit");
    // Exponent form is refused even though it names a number.
    QTest::newRow("credit in exponent form") << QStringLiteral("Credit") << QStringLiteral("1e5") << notANumber << QStringLiteral("Credit");
    // 0 and -5 get the range message, while 0.5 below is saved.
    QTest::newRow("discount 0") << QStringLiteral("DisCount") << QStringLiteral("0") << range << QStringLiteral("DisCount");
    QTest::newRow("discount -5") << QStringLiteral("DisCount") << QStringLiteral("-5") << range << QStringLiteral("DisCount");
    QTest::newRow("discount abc") << QStringLiteral("DisCount") << QStringLiteral("abc") << notANumber << QStringLiteral("DisCount");
    QTest::newRow("discount empty") << QStringLiteral("DisCount") << QString() << notANumber << QStringLiteral("DisCount");
    QTest::newRow("discount 100.5") << QStringLiteral("DisCount") << QStringLiteral("100.5") << range << QStringLiteral("DisCount");
    // An empty message and focus mean the member is saved.
    QTest::newRow("discount 100") << QStringLiteral("DisCount") << QStringLiteral("100") << QString() << QString();
    QTest::newRow("discount 0.5") << QStringLiteral("DisCount") << QStringLiteral("0.5") << QString() << QString();
}

void TestMembers::savingRefusals()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    addMembers(c, {{QStringLiteral("7001"), 0, 100}});
    MemberRecord record = member(QStringLiteral("李四"), QStringLiteral("7002"));
    // Replaces member()'s text for just this one column.
    record.texts.insert(column, typed);
    const MemberRefusal refusal = MemberSaving(c).add(record);
    // message() and column are both empty when the member was saved.
    QCOMPARE(refusal.message(), message);
    QCOMPARE(refusal.column, focus);
    // The seeded 7001 is one row, so a saved member makes 2.
    QCOMPARE(cell(c, QStringLiteral("select count(*) from Customer")), message.isEmpty() ? QStringLiteral("2") : QStringLiteral("1"));
}

void TestMembers::aChangeKeepsWhatSalesBookedMeanwhile()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    addMembers(c, {{QStringLiteral("7001"), 250, 100}});
    ClientDataSet data(&c, QStringLiteral("CommandQuery"));
    MemberList list(data, c);
    list.showAll();
    MemberRecord record = list.currentRecord();
    // The stored snapshot is taken before the till's update below.
    const StoredMember stored = list.currentStored();
    // A till books a sale on account while the editor is open.
    c.execute(kSql, QStringLiteral("update Customer set Consume=Consume+50, Receive=Receive+20, Pay=3"));
    record.setText("Tel", QStringLiteral("020-1"));
    // The editor's Consume of 999 is never written.
    record.setText("Consume", QStringLiteral("999"));
    QCOMPARE(MemberSaving(c).change(record, stored).kind, MemberRefusal::None);
    // Consume 300.0 is the seeded 250 plus the till's 50, and Receive and Pay are the till's
    // values. Only the edited Tel comes from the editor.
    QCOMPARE(cell(c, QStringLiteral("select Consume||'|'||Receive||'|'||Pay||'|'||Tel from Customer")), QStringLiteral("300.0|20.0|3.0|020-1"));
}

void TestMembers::changingTheCardNumber_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("saved");
    QTest::newRow("another member's card") << QStringLiteral("7002") << false;
    // Matches its own card in a different letter case, with a trailing blank, and is saved.
    QTest::newRow("its own card in other letters") << QStringLiteral("ab01 ") << true;
    QTest::newRow("a new card") << QStringLiteral("7003") << true;
}

void TestMembers::changingTheCardNumber()
{
    QFETCH(QString, card);
    QFETCH(bool, saved);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // AB01 is inserted first, and the test reads it back as Customer_ID 1.
    addMembers(c, {{QStringLiteral("AB01"), 0, 100}, {QStringLiteral("7002"), 0, 100}});
    ClientDataSet data(&c, QStringLiteral("CommandQuery"));
    MemberList list(data, c);
    list.showAllByKey();
    // Puts the list on AB01, the member checked as Customer_ID=1 at the end.
    list.reopenAt(1);
    MemberRecord record = list.currentRecord();
    record.setText("InsureID", card);
    const MemberRefusal refusal = MemberSaving(c).change(record, list.currentStored());
    // Only another member's card is refused, with CardTaken.
    QCOMPARE(refusal.kind, saved ? MemberRefusal::None : MemberRefusal::CardTaken);
    // A saved card is stored trimmed but in the letter case typed: "ab01 " becomes ab01.
    QCOMPARE(cell(c, QStringLiteral("select InsureID from Customer where Customer_ID=1")), saved ? card.trimmed() : QStringLiteral("AB01"));
}

void TestMembers::theListFillsTheEditor()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(kSql, QStringLiteral("insert into Customer (PY_Code,Name,InsureID,Credit,DisCount,Useable,vipname) "
                                   "values ('ZS ','张三 ','9001',12.5,88,NULL,'金卡 ')"));
    // Sets these figures to NULL, as an older import could leave them.
    c.execute(kSql, QStringLiteral("update Customer set LowPoint=NULL, CountPoint=NULL, ConsumePoint=NULL, Pay=NULL"));
    ClientDataSet data(&c, QStringLiteral("CommandQuery"));
    MemberList list(data, c);
    list.showAll();
    const MemberRecord record = list.currentRecord();
    // Name and type are shown without the trailing blanks they are stored with.
    QCOMPARE(record.text("Name"), QStringLiteral("张三"));
    QCOMPARE(record.text("vipname"), QStringLiteral("金卡"));
    QCOMPARE(record.text("Credit"), QStringLiteral("12.5"));
    // The rate 88 is shown as "88", without a decimal.
    QCOMPARE(record.text("DisCount"), QStringLiteral("88"));
    // A NULL Useable is shown as "0".
    QCOMPARE(record.text("Useable"), QStringLiteral("0"));
    // Figures an older import left out open as the columns' defaults, and the save takes them.
    QCOMPARE(record.text("LowPoint") + QLatin1Char('|') + record.text("CountPoint") + QLatin1Char('|') + record.text("ConsumePoint")
                 + QLatin1Char('|') + record.text("Pay"),
             QStringLiteral("0|100|0|0"));
    QCOMPARE(MemberSaving(c).change(record, list.currentStored()).kind, MemberRefusal::None);
    QCOMPARE(cell(c, QStringLiteral("select LowPoint||'|'||CountPoint||'|'||ConsumePoint||'|'||Credit||'|'||DisCount from Customer")),
             QStringLiteral("0|100|0|12.5|88.0"));
    // The leading blank goes, and the result keeps the 19 letters before the inner blank.
    QCOMPARE(MemberSaving::cutPinyinCode(QStringLiteral(" ABCDEFGHIJKLMNOPQRS TUVWXY")), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
}

void TestMembers::countAndDiscountAnswers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("countMessage");
    QTest::addColumn<QString>("discountMessage");
    const QString countNaN = QStringLiteral("输入的计数值不是一个有效的数!");
    const QString countLow = QStringLiteral("计数值应大于零的数!");
    const QString rateNaN = QStringLiteral("输入的折扣率不是一个有效的数!");
    const QString rateRange = QStringLiteral("折扣率数值应为：1~100 ");
    // 0 and -5 are both too low for a count and out of range for a rate.
    QTest::newRow("0") << QStringLiteral("0") << countLow << rateRange;
    QTest::newRow("-5") << QStringLiteral("-5") << countLow << rateRange;
    QTest::newRow("abc") << QStringLiteral("abc") << countNaN << rateNaN;
    // Exponent form is refused by both, as in the editor.
    QTest::newRow("exponent form") << QStringLiteral("1e2") << countNaN << rateNaN;
    // An empty text, what a cancelled input box returns, is not a number for either.
    QTest::newRow("empty (a cancelled box)") << QString() << countNaN << rateNaN;
    // The blanks around 100 are trimmed, and 100 passes both.
    QTest::newRow("100") << QStringLiteral(" 100 ") << QString() << QString();
    // A fraction is a valid count here, while 100.5 is above the rate range.
    QTest::newRow("100.5") << QStringLiteral("100.5") << QString() << rateRange;
    // 0.5 passes both, the rate included.
    QTest::newRow("0.5") << QStringLiteral("0.5") << QString() << QString();
}

void TestMembers::countAndDiscountAnswers()
{
    QFETCH(QString, typed);
    QFETCH(QString, countMessage);
    QFETCH(QString, discountMessage);
    double count = 0;
    double rate = 0;
    // Both readers get the same text; their outputs through the pointers are not checked here.
    const MemberBatch::Answer countAnswer = MemberBatch::readCount(typed, &count);
    const MemberBatch::Answer rateAnswer = MemberBatch::readDiscount(typed, &rate);
    // Fine maps to an empty expected message, so rows that pass compare against QString().
    QCOMPARE(countAnswer == MemberBatch::Answer::Fine ? QString() : MemberBatch::countMessage(countAnswer), countMessage);
    QCOMPARE(rateAnswer == MemberBatch::Answer::Fine ? QString() : MemberBatch::discountMessage(rateAnswer), discountMessage);
}

void TestMembers::batchSettings()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    addMembers(c, {{QStringLiteral("A1"), 250, 100}, {QStringLiteral("A2"), 0, 0}});
    MemberBatch batch(c);
    // Each setting applies to every member, including A2 with a count of 0.
    batch.setCount(50);
    batch.setDiscount(0.5);
    batch.setAllUseable(true);
    QCOMPARE(cell(c, QStringLiteral("select count(*) from Customer where CountPoint=50 and DisCount=0.5 and Useable=1")), QStringLiteral("2"));
    batch.setAllUseable(false);
    // setAllUseable(false) sets Useable to 0 for both members again.
    QCOMPARE(cell(c, QStringLiteral("select count(*) from Customer where Useable=0")), QStringLiteral("2"));
    // The count is set, the points are left for the recalculation.
    QCOMPARE(cell(c, QStringLiteral("select ConsumePoint from Customer where InsureID='A1'")), QStringLiteral("7"));
}

void TestMembers::cardTypes()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(kSql, QStringLiteral("insert into Customer (Name,InsureID,vipname) values ('m','1','金卡')"));
    VipTypeSaving saving(c);
    // The name's blanks are trimmed before it is stored.
    QCOMPARE(saving.add({QStringLiteral(" 金卡 "), 90, false, QStringLiteral("九折")}), VipTypeRefusal::None);
    // A rate of 0 is accepted here with the member-price flag set.
    QCOMPARE(saving.add({QStringLiteral("银卡"), 0, true, QString()}), VipTypeRefusal::None);
    QCOMPARE(saving.add({QStringLiteral("银卡"), 80, false, QString()}), VipTypeRefusal::NameTaken);
    // A name of blanks only counts as empty.
    QCOMPARE(saving.add({QStringLiteral("  "), 80, false, QString()}), VipTypeRefusal::NameEmpty);
    // Both names come back, 金卡 stored without its blanks.
    QCOMPARE(VipTypeList::names(c), (QStringList{QStringLiteral("金卡"), QStringLiteral("银卡")}));

    ClientDataSet data(&c, QStringLiteral("CommandQuery"));
    VipTypeList list(data, c);
    list.showAllByKey();
    // After showAllByKey the current record is 银卡, the second type added, with its member-price
    // flag.
    QCOMPARE(list.currentRecord().name, QStringLiteral("银卡"));
    QVERIFY(list.currentRecord().memberPrice);
    // A rename to another type's name is refused; a change of letter case only is saved.
    list.reopenAt(1);
    // aID 1 is 金卡; renaming it to the existing 银卡 is refused.
    QCOMPARE(saving.change({QStringLiteral("银卡"), 85, false, QString()}, list.currentStored()), VipTypeRefusal::NameTaken);
    // Renamed directly in the table so the next change differs from the stored name only in letter
    // case.
    c.execute(kSql, QStringLiteral("update viptype set vipName='Gold' where aID=1"));
    list.reopenAt(1);
    QCOMPARE(saving.change({QStringLiteral("GOLD"), 85, false, QString()}, list.currentStored()), VipTypeRefusal::None);
    // The saved row holds GOLD, rate 85, isusehy 0, and an empty remark.
    QCOMPARE(cell(c, QStringLiteral("select vipName||'|'||zk||'|'||isusehy||'|'||remark from viptype where aID=1")), QStringLiteral("GOLD|85|0|"));
    list.reopenAt(1);
    // Removes the type the list was reopened at, aID 1.
    list.removeCurrent();
    QCOMPARE(cell(c, QStringLiteral("select count(*) from viptype")), QStringLiteral("1"));
    // Members keep the name of their card type whatever becomes of the type.
    QCOMPARE(cell(c, QStringLiteral("select vipname from Customer")), QStringLiteral("金卡"));
}

void TestMembers::receivableText()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(kSql, QStringLiteral("insert into Customer (Name,InsureID,Receive) values ('张三','1',125.5)"));
    // The blanks around the name are trimmed before the lookup.
    QCOMPARE(customerReceivableText(c, QStringLiteral(" 张三 ")), QStringLiteral("应收款:125.5"));
    // An unknown name gives the caption with nothing after it.
    QCOMPARE(customerReceivableText(c, QStringLiteral("李四")), QStringLiteral("应收款:"));
    // The quote is taken as part of the name and matches nobody.
    QCOMPARE(customerReceivableText(c, QStringLiteral("x' or '1'='1")), QStringLiteral("应收款:"));
    // A rest below the cent shows as a plain decimal, never in the exponent form.
    c.execute(kSql, QStringLiteral("insert into Customer (Name,InsureID,Receive) values ('王五','2',0.00001)"));
    QCOMPARE(customerReceivableText(c, QStringLiteral("王五")), QStringLiteral("应收款:0.00001"));
}

void TestMembers::searches_data()
{
    QTest::addColumn<int>("search");
    QTest::addColumn<QString>("likePrefix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("cards");
    // In each row the expected cards are sorted by the column searched.
    QTest::newRow("card number prefix, by card") << int(MemberSearch::CardNumber) << QString() << QStringLiteral(" 80 ")
                                                 << QStringList{QStringLiteral("8001"), QStringLiteral("8002")};
    // The lowercase z matches the capital codes ZS and ZSF.
    QTest::newRow("pinyin code in capitals, by name") << int(MemberSearch::PinyinCode) << QString() << QStringLiteral("z")
                                                      << QStringList{QStringLiteral("9001"), QStringLiteral("8002")};
    // With the like prefix, S is found inside LS, ZS and ZSF, in code order.
    QTest::newRow("pinyin code after the like prefix") << int(MemberSearch::PinyinCode) << QStringLiteral(" % ") << QStringLiteral("s")
                                                       << QStringList{QStringLiteral("8001"), QStringLiteral("9001"), QStringLiteral("8002")};
    // B matches CarID B1 (9001) and B2 (8001).
    QTest::newRow("number prefix") << int(MemberSearch::Number) << QString() << QStringLiteral("B")
                                   << QStringList{QStringLiteral("9001"), QStringLiteral("8001")};
    QTest::newRow("name prefix in pinyin order") << int(MemberSearch::Name) << QString() << QStringLiteral("张")
                                                 << QStringList{QStringLiteral("9001"), QStringLiteral("8002")};
    // The search still runs (it returns true) and finds no row.
    QTest::newRow("a quote searches for a quote") << int(MemberSearch::Name) << QString() << QStringLiteral("x'") << QStringList();
}

void TestMembers::searches()
{
    QFETCH(int, search);
    QFETCH(QString, likePrefix);
    QFETCH(QString, typed);
    QFETCH(QStringList, cards);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // Three members: PY_Code, name, card and CarID.
    for (const char *row : {"('LS','李四','8001','B2')", "('ZS','张三','9001','B1')", "('ZSF','张三丰','8002','C1')"})
        c.execute(kSql, QStringLiteral("insert into Customer (PY_Code,Name,InsureID,CarID) values ") + QString::fromUtf8(row));
    ClientDataSet data(&c, QStringLiteral("CommandQuery"));
    MemberList list(data, c);
    // A search with text returns true and leaves its rows in data.
    QVERIFY(list.search(MemberSearch(search), likePrefix, typed));
    QStringList found;
    for (data.first(); !data.eof(); data.next())
        found << data.fieldByName(QStringLiteral("InsureID")).asString();
    QCOMPARE(found, cards);
    // Typed text of blanks only gives false.
    QVERIFY(!list.search(MemberSearch(search), likePrefix, QStringLiteral("  ")));
}

void TestMembers::importSheets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<qint64>("added"); // -1: refused, nothing written
    QTest::addColumn<QStringList>("stored"); // card|name|useable|points of the members afterwards
    QTest::addColumn<QStringList>("leftOut"); // the rows left out, as the closing message's detail names them
    const QStringList existing = {QStringLiteral("7001|老会员|1|7")};
    // Every case runs once for each file kind, and the row name is prefixed with the kind so names
    // stay unique.
    for (const QString &kind : {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")}) {
        const auto row = [&](const char *name) { return (kind + QLatin1Char(' ') + QLatin1String(name)).toUtf8(); };
        QTest::newRow(row("one row")) << kind << QList<QStringList>{kHeadings, sheetRow(QStringLiteral("8001"), QStringLiteral("张三"))}
                                      << qint64(1) << existing + QStringList{QStringLiteral("8001|张三|1|3")} << QStringList();
        // Row numbers in the messages count the heading as row 1. The existing card, the repeated
        // 8001, the row without a card and the 合计 footer are left out; only the first 8001 is
        // added.
        QTest::newRow(row("an existing card, a repeated card, a footer and a row without card"))
            << kind
            << QList<QStringList>{kHeadings, sheetRow(QStringLiteral("7001"), QStringLiteral("改名")),
                                  sheetRow(QStringLiteral("8001"), QStringLiteral("张三")), sheetRow(QStringLiteral("8001"), QStringLiteral("又是张三")),
                                  sheetRow(QString(), QStringLiteral("无卡")), sheetRow(QStringLiteral("合计"), QString())}
            << qint64(1) << existing + QStringList{QStringLiteral("8001|张三|1|3")}
            << QStringList{QStringLiteral("第2行：会员卡号“7001”已存在"), QStringLiteral("第4行：会员卡号“8001”与第3行重复"),
                           QStringLiteral("第5行：没有会员卡号"), QStringLiteral("第6行：合计行")};
        // The empty 使用 cell stores 0.
        QTest::newRow(row("an empty 使用 cell is a card not in use")) << kind
                                                                     << QList<QStringList>{kHeadings, sheetRow(QStringLiteral("8001"), QStringLiteral("张三"), QStringLiteral("3"), QString())}
                                                                     << qint64(1) << existing + QStringList{QStringLiteral("8001|张三|0|3")}
                                                                     << QStringList();
        // One bad figure refuses the whole sheet, so even the valid 8001 row is not added.
        QTest::newRow(row("abc under 积分")) << kind
                                           << QList<QStringList>{kHeadings, sheetRow(QStringLiteral("8001"), QStringLiteral("张三")),
                                                                 sheetRow(QStringLiteral("8002"), QStringLiteral("李四"), QStringLiteral("abc"))}
                                           << qint64(-1) << existing << QStringList();
        // In an .xls the card is a number cell of 16 digits, of which a spreadsheet kept 15.
        QTest::newRow(row("a card in exponent form"))
            << kind
            << QList<QStringList>{kHeadings, sheetRow(QStringLiteral("8001"), QStringLiteral("张三")),
                                  sheetRow(QStringLiteral("6.22848001234568E+15"), QStringLiteral("李四"))}
            << qint64(-1) << existing << QStringList();
        // Renaming the 积分 heading leaves the sheet without a column it needs, so it is refused.
        QStringList noPoints = kHeadings;
        noPoints[noPoints.indexOf(QStringLiteral("积分"))] = QStringLiteral("分数");
        QTest::newRow(row("a missing heading")) << kind << QList<QStringList>{noPoints, sheetRow(QStringLiteral("8001"), QStringLiteral("张三"))}
                                                << qint64(-1) << existing << QStringList();
    }
}

void TestMembers::importSheets()
{
    QFETCH(QString, kind);
    QFETCH(QList<QStringList>, rows);
    QFETCH(qint64, added);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, leftOut);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(kSql, QStringLiteral("insert into Customer (Name,InsureID,Useable,ConsumePoint) values ('老会员','7001',1,7)"));
    QTemporaryDir dir;
    try {
        // read, checked and importNew run in order; any of them may throw SheetError.
        const ImportOutcome outcome = MemberImport::importNew(c, MemberImport::checked(MemberImport::read(writeSheet(dir, kind, rows))));
        QCOMPARE(outcome.added, added);
        // The detail lists the left-out rows one per line under the heading given; SkipEmptyParts
        // drops a trailing empty line.
        QCOMPARE(outcome.detail(QStringLiteral("会员卡号")).split(QLatin1Char('\n'), Qt::SkipEmptyParts), leftOut);
    } catch (const SheetError &e) {
        // A throw is only allowed in rows that expect a refusal, and the error text is shown on
        // failure.
        QVERIFY2(added == -1, qPrintable(e.message()));
    }
    QStringList members;
    // Reads through a ClientDataSet on kSql rather than cell(), to get every member in key order.
    ClientDataSet data(&c, kSql);
    data.setCommandText(QStringLiteral("select * from Customer order by Customer_ID"));
    data.open();
    for (data.first(); !data.eof(); data.next()) {
        const Field useable = data.fieldByName(QStringLiteral("Useable"));
        // A NULL Useable is written out as "NULL" so it cannot pass for 0.
        members << data.fieldByName(QStringLiteral("InsureID")).asString() + QLatin1Char('|') + data.fieldByName(QStringLiteral("Name")).asString()
                       + QLatin1Char('|') + (useable.isNull() ? QStringLiteral("NULL") : useable.asString()) + QLatin1Char('|')
                       + data.fieldByName(QStringLiteral("ConsumePoint")).asString();
    }
    QCOMPARE(members, stored);
    if (added == 1) {
        // Numbers lose their trailing blanks; an empty text cell stays NULL.
        QCOMPARE(cell(c, QStringLiteral("select Discount||'|'||Consume||'|'||IsNull(id,'NULL')||'|'||vipname from Customer where InsureID='8001'")),
                 QStringLiteral("95.0|300.5|NULL|金卡"));
    }
}

void TestMembers::importRefusesCutCodes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("refusal"); // empty: imported
    QTest::addColumn<QString>("stored");  // card|id|Tel of each member afterwards
    // The template takes the column heading, the value as read and the reason; it always names row
    // 3, the second data row.
    const QString refusal = QStringLiteral("第3行[%1]列的“%2”%3，号码已不完整。请在表格中把该列设为文本，改正号码后再导入。");
    // Takes the row by value and returns a copy with the cell under heading replaced.
    const auto with = [](QStringList row, const QString &heading, const QString &text) {
        row[kHeadings.indexOf(heading)] = text;
        return row;
    };
    const QStringList good = sheetRow(QStringLiteral("8001"), QStringLiteral("张三"));
    // Only workbooks are tried, and the rows go straight to writeTypedSheet with no apostrophe
    // added, so digit texts become number cells.
    for (const QString &file : {QStringLiteral("members.xlsx"), QStringLiteral("members.xls")}) {
        const auto row = [&](const char *name) { return (file + QLatin1Char(' ') + QLatin1String(name)).toUtf8(); };
        // A 16-digit card as a number exceeds 15 digits and is refused; the whole sheet is
        // dropped, including 8001.
        QTest::newRow(row("a card of 16 digits stored as a number"))
            << file << QList<QStringList>{kHeadings, good, sheetRow(QStringLiteral("6228480012345670"), QStringLiteral("李四"))}
            << refusal.arg(QStringLiteral("会员卡号"), QStringLiteral("6228480012345670"), QStringLiteral("是超过15位的数字")) << QStringLiteral("7001||");
        // The 18-digit ID as read back is 3.30102199001011e+17, refused for its exponent form.
        QTest::newRow(row("an ID card number of 18 digits stored as a number"))
            << file << QList<QStringList>{kHeadings, good, with(sheetRow(QStringLiteral("8002"), QStringLiteral("李四")), QStringLiteral("身份证"), QStringLiteral("330102199001011234"))}
            << refusal.arg(QStringLiteral("身份证"), QStringLiteral("3.30102199001011e+17"), QStringLiteral("是科学计数法形式")) << QStringLiteral("7001||");
        QTest::newRow(row("a member number of 16 digits stored as a number"))
            << file << QList<QStringList>{kHeadings, good, with(sheetRow(QStringLiteral("8002"), QStringLiteral("李四")), QStringLiteral("编号"), QStringLiteral("1234567890123456"))}
            << refusal.arg(QStringLiteral("编号"), QStringLiteral("1234567890123456"), QStringLiteral("是超过15位的数字")) << QStringLiteral("7001||");
        // The apostrophes make the card and ID text cells, which are taken whole; an 11-digit
        // telephone as a number cell is accepted.
        QTest::newRow(row("the same digits stored as texts, a telephone number as a number"))
            << file
            << QList<QStringList>{kHeadings, with(with(sheetRow(QStringLiteral("'6228480012345670"), QStringLiteral("李四")), QStringLiteral("身份证"),
                                                       QStringLiteral("'330102199001011234")),
                                                  QStringLiteral("电话"), QStringLiteral("13912345678"))}
            << QString() << QStringLiteral("7001||,6228480012345670|330102199001011234|13912345678");
    }
}

// A card, ID, number or telephone number stored as a number of more than 15 digits is no longer
// the code: the sheet is refused with the row, the column and the value, and nothing is added.
void TestMembers::importRefusesCutCodes()
{
    QFETCH(QString, file);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(kSql, QStringLiteral("insert into Customer (Name,InsureID) values ('老会员','7001')"));
    QTemporaryDir dir;
    // The file name carries the extension that tells the reader the kind.
    const QString path = dir.filePath(file);
    test::writeTypedSheet(path, rows);
    try {
        MemberImport::importNew(c, MemberImport::checked(MemberImport::read(path)));
        // Reaching this line means nothing was thrown, which only the import row allows.
        QVERIFY2(refusal.isEmpty(), "the sheet was taken");
    } catch (const SheetError &e) {
        QCOMPARE(e.message(), refusal);
    }
    QStringList members;
    const ResultSet found = c.query(kSql, QStringLiteral("select InsureID, id, Tel from Customer order by Customer_ID"));
    for (int r = 0; r < found.rowCount(); ++r)
        members << found.value(r, 0).toString() + QLatin1Char('|') + found.value(r, 1).toString() + QLatin1Char('|') + found.value(r, 2).toString();
    // Members are joined in key order, as card|id|Tel.
    QCOMPARE(members.join(QLatin1Char(',')), stored);
}

void TestMembers::importTakesTheRatesTheFormTakes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("rate");     // the second member's 折扣率 as typed; in a workbook "'" makes it a text cell
    QTest::addColumn<QString>("refusal");  // empty: imported
    QTest::addColumn<QString>("stored");   // the rates of the members afterwards
    // The template always names row 3, the second data row, where the rate under test sits.
    const QString refusal = QStringLiteral("第3行[折扣率]列的“%1”不是有效的折扣率，折扣率数值应为：1~100");
    QTest::newRow("csv: 1000") << "csv" << "1000" << refusal.arg(QStringLiteral("1000")) << "100";
    // In a workbook, 150 is written as a number cell and refused.
    QTest::newRow("xlsx: 150, a number cell") << "xlsx" << "150" << refusal.arg(QStringLiteral("150")) << "100";
    QTest::newRow("xls: -10, a number cell") << "xls" << "-10" << refusal.arg(QStringLiteral("-10")) << "100";
    QTest::newRow("xlsx: 0") << "xlsx" << "0" << refusal.arg(QStringLiteral("0")) << "100";
    QTest::newRow("csv: 1e3") << "csv" << "1e3" << refusal.arg(QStringLiteral("1e3")) << "100";
    // The apostrophe makes 1e3 a text cell, and it is refused like the csv 1e3.
    QTest::newRow("xlsx: 1e3, a text cell") << "xlsx" << "'1e3" << refusal.arg(QStringLiteral("1e3")) << "100";
    // Stored rates are the seeded 100, 95 from the first row's "95 ", then the second row's rate.
    QTest::newRow("xlsx: 100") << "xlsx" << "100" << QString() << "100,95,100";
    QTest::newRow("csv: 0.5") << "csv" << "0.5" << QString() << "100,95,0.5";
    // A blank rate is stored as 100, the rate a new member starts with.
    QTest::newRow("csv: blank, the rate of a new member") << "csv" << "" << QString() << "100,95,100";
}

// A rate the member form refuses prices the member's every bill below nothing or above its price:
// the sheet is refused naming the cell, and nothing of it comes in.
void TestMembers::importTakesTheRatesTheFormTakes()
{
    QFETCH(QString, kind);
    QFETCH(QString, rate);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(kSql, QStringLiteral("insert into Customer (Name,InsureID,Discount) values ('老会员','7001',100)"));
    QStringList second = sheetRow(QStringLiteral("8002"), QStringLiteral("李四"));
    // indexOf finds the first of the two 折扣率 headings, so the rate goes into column 4.
    second[kHeadings.indexOf(QStringLiteral("折扣率"))] = rate;
    QTemporaryDir dir;
    try {
        MemberImport::importNew(c, MemberImport::checked(MemberImport::read(
                                       writeSheet(dir, kind, {kHeadings, sheetRow(QStringLiteral("8001"), QStringLiteral("张三")), second}))));
        QVERIFY2(refusal.isEmpty(), "the sheet was taken");
    } catch (const SheetRefusal &e) {
        QCOMPARE(e.message(), refusal);
    }
    QStringList rates;
    const ResultSet found = c.query(kSql, QStringLiteral("select Discount from Customer order by Customer_ID"));
    for (int r = 0; r < found.rowCount(); ++r)
        rates << QString::number(found.value(r, 0).toDouble());
    QCOMPARE(rates.join(QLatin1Char(',')), stored);
}

void TestMembers::importStoresTheDefaultsOfBlankFigures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("blank"); // what the figure cells hold
    QTest::newRow("xlsx: empty cells") << "xlsx" << "";
    QTest::newRow("xls: empty cells") << "xls" << "";
    QTest::newRow("csv: empty cells") << "csv" << "";
    // Cells of blanks only can be tried in csv alone, since workbook cells are written typed.
    QTest::newRow("csv: blanks") << "csv" << "  ";
}

// A member whose sheet row leaves its figures blank is stored as the editor starts a member: NULL
// balances would swallow every bill added to them, and the editor could not save the member.
void TestMembers::importStoresTheDefaultsOfBlankFigures()
{
    QFETCH(QString, kind);
    QFETCH(QString, blank);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    QStringList row = sheetRow(QStringLiteral("9003"), QStringLiteral("王五"));
    // The inner loop checks every heading, so both 折扣率 columns are blanked; indexOf would find
    // only the first.
    for (const char *figure : {"折扣率", "应收款项", "应付款项", "信用额度", "总消费", "积分", "使用", "低分", "计数"}) {
        for (qsizetype k = 0; k < kHeadings.size(); ++k) {
            if (kHeadings.at(k) == QString::fromUtf8(figure))
                row[k] = blank;
        }
    }
    QTemporaryDir dir;
    const ImportOutcome outcome = MemberImport::importNew(c, MemberImport::checked(MemberImport::read(writeSheet(dir, kind, {kHeadings, row}))));
    QCOMPARE(outcome.added, qint64(1));
    // Balances store 0.0, the rate 100.0, LowPoint and points 0, the count 100, and Useable 0.
    QCOMPARE(cell(c, QStringLiteral("select Receive||'|'||Pay||'|'||Credit||'|'||DisCount||'|'||Consume||'|'||LowPoint||'|'||CountPoint"
                                    "||'|'||ConsumePoint||'|'||Useable from Customer where InsureID='9003'")),
             QStringLiteral("0.0|0.0|0.0|100.0|0.0|0|100|0|0"));
    ClientDataSet data(&c, QStringLiteral("CommandQuery"));
    MemberList list(data, c);
    list.showAll();
    // The imported member can be saved unchanged through the editor's path.
    QCOMPARE(MemberSaving(c).change(list.currentRecord(), list.currentStored()).kind, MemberRefusal::None);
}

QWN_TEST_MAIN(TestMembers)
#include "tst_members.moc"
