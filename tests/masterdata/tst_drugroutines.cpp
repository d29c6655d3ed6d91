/*
 * Checks the drug master-data routines against a new account set for each test: pinyin codes built
 * from drug names, the next drug number under a tree node, save checks and the rows a save writes,
 * update statements, list searches and condition filters, delete guards, option storage in the ini
 * file, and the batch that rebuilds pinyin codes. init creates an AccountSetFixture before every
 * test function and data row, and cleanup destroys it, so rows inserted by one case never reach
 * the next. The helpers at the top insert and read rows through that fixture's connection, always
 * under the same provider name. Data-driven cases list their rows in the matching _data function
 * and read them back with QFETCH.
 */
#include "tests/support/GbDecoding.h"
#include "common/IniFile.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/DictionaryMaintenance.h"
#include "masterdata/DrugDictionary.h"
#include "masterdata/DrugInfoOptions.h"
#include "masterdata/DrugNumbering.h"
#include "masterdata/DrugPinyin.h"
#include "masterdata/DrugRecord.h"
#include "masterdata/DrugSaving.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Provider name passed to every execute and query in this file, so all statements go through the
// same provider.
const QString kProvider = QStringLiteral("UserQry");

// Runs a statement only for its effect; any rows it returns are dropped.
void run(SocketConnection &c, const Sql &sql)
{
    c.execute(kProvider, sql);
}

// A drug row with the columns the searches and guards read.
void addDrug(SocketConnection &c, const QString &values)
{
    // values is spliced raw between the parentheses, so callers pass eight SQL literals, quotes
    // included, in the column order above: number, name, pinyin, bar code, approval flag,
    // insurance flag, entry date and node id, e.g. "'A01','甲','J','','1','0',<date>,'0'".
    run(c, QStringLiteral("insert into DrugInfo (DrugNo, DrugName, PY_Code, Item_Code, isChecked, ybflag, lrrq, id) values (")
               + values + QLatin1Char(')'));
}

// Collects one named column, as strings, from every row the query returns, in the order the
// statement gives; without a name it reads DrugName.
QStringList column(SocketConnection &c, const QString &sql, const QString &name = QStringLiteral("DrugName"))
{
    const ResultSet rows = c.query(kProvider, sql);
    QStringList values;
    for (int row = 0; row < rows.rowCount(); ++row)
        values << rows.value(row, name).toString();
    return values;
}

// Reads DrugName from the records the data set holds, which is what a window's grid would show,
// not what the table holds now.
QStringList listed(ClientDataSet &list)
{
    QStringList names;
    for (int row = 0; row < list.recordCount(); ++row)
        names << list.text(row, list.fieldIndex(QStringLiteral("DrugName")));
    return names;
}

// A record as a filled editor gives it: every box holds a value.
DrugRecord filledRecord()
{
    // Every column DrugRecord knows gets a value of its own kind, so that a save followed by a
    // reload shows any column that is dropped or altered.
    DrugRecord record;
    for (const DrugColumn &column : DrugRecord::columns()) {
        const QString name = QLatin1String(column.name);
        switch (column.kind) {
        case DrugValueKind::Text:
            // The first three letters of the column name plus a Chinese character, e.g. "Dru文" for
            // DrugName; the Chinese character checks that non-Latin text survives the round trip.
            record.setValue(name, name.left(3) + QStringLiteral("文"));
            break;
        case DrugValueKind::Number:
            // A value with a fraction, so a number column that lost its decimals would change
            // between the two reads.
            record.setValue(name, QStringLiteral("12.5"));
            break;
        case DrugValueKind::TextFlag:
        case DrugValueKind::Bit:
            record.setValue(name, QStringLiteral("1"));
            break;
        case DrugValueKind::QuotedDigit:
        case DrugValueKind::Integer:
            record.setValue(name, QStringLiteral("2"));
            break;
        case DrugValueKind::Date:
            record.setValue(name, QStringLiteral("2024-05-03"));
            break;
        // Approval columns get no value here.
        case DrugValueKind::Approval:
            break;
        }
    }
    // ybflag and yplb are set after the loop and replace what the loop gave them: ybflag takes the
    // text the editor's insurance box shows, which changeKeepsEveryColumn expects to load back,
    // and yplb takes 1.
    record.setValue(QStringLiteral("ybflag"), QStringLiteral("医保药品"));
    record.setValue(QStringLiteral("yplb"), QStringLiteral("1"));
    return record;
}

// The least a new drug needs to pass the checks.
DrugRecord plainRecord(const QString &name, const QString &number)
{
    // Sets only name, pinyin, number and category, plus "0" in every Number column, because
    // refusals shows that a price that is no number is refused; yplb is -1, which storedRow
    // expects to find stored unchanged.
    DrugRecord record;
    record.setValue(QStringLiteral("DrugName"), name);
    record.setValue(QStringLiteral("PY_Code"), QStringLiteral("PY"));
    record.setValue(QStringLiteral("DrugNo"), number);
    record.setValue(QStringLiteral("TypeID"), QStringLiteral("01"));
    for (const DrugColumn &column : DrugRecord::columns()) {
        if (column.kind == DrugValueKind::Number)
            record.setValue(QLatin1String(column.name), QStringLiteral("0"));
    }
    record.setValue(QStringLiteral("yplb"), QStringLiteral("-1"));
    return record;
}

} // namespace

class TestDrugRoutines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls init and cleanup around every test function and every data row, so each case
    // starts with an empty account set.
    void init() { m_set = std::make_unique<test::AccountSetFixture>(); }
    void cleanup() { m_set.reset(); }

    void pinyinCode_data();
    void pinyinCode();
    void nextNumber_data();
    void nextNumber();
    void refusals_data();
    void refusals();
    void storedRow_data();
    void storedRow();
    void changeKeepsEveryColumn();
    void prescriptionTypeOutsideTheList_data();
    void prescriptionTypeOutsideTheList();
    void changeWithoutAKey();
    void searches_data();
    void searches();
    void conditions();
    void deleting_data();
    void deleting();
    void options_data();
    void options();
    void pinyinBatch_data();
    void pinyinBatch();
    void pinyinBatchStopsAtARefusal();

private:
    // Valid only between init and cleanup, while m_set holds a fixture.
    SocketConnection &c() { return m_set->connection(); }
    std::unique_ptr<test::AccountSetFixture> m_set;
};

void TestDrugRoutines::pinyinCode_data()
{
    QTest::addColumn<QString>("codes"); // hz_pym rows "character=code;..."
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Built from two raw GB18030 bytes rather than typed as text; the row expects this character
    // to be copied whole into the code, in front of the W for 维.
    const QString belowArea = fromGb18030(QByteArray("\x81\xA1"));
    // With hz_pym empty, each first-level character gives its initial in capitals and Latin
    // letters pass unchanged: 维生素C片 gives W, S, S, C, P.
    QTest::newRow("empty table: first-level initials") << QString() << QStringLiteral("维生素C片") << QStringLiteral("WSSCP");
    // A table entry takes precedence over the built-in initial and keeps its own case: 素=s turns
    // WSSCP into WSsCP, while the other characters still give capitals.
    QTest::newRow("the table first, as stored") << QStringLiteral("素=s") << QStringLiteral("维生素C片") << QStringLiteral("WSsCP");
    // " wei " is trimmed to "wei", and a code longer than one letter is used whole, so 维片 gives
    // "weipian".
    QTest::newRow("codes trimmed, longer codes kept") << QStringLiteral("维= wei ;片=pian") << QStringLiteral("维片") << QStringLiteral("weipian");
    // The full-width parentheses and 亍 add nothing to the code, so only 片 contributes its P.
    QTest::newRow("full-width symbol and second-level character give nothing")
        << QString() << QStringLiteral("片（亍）") << QStringLiteral("P");
    // Digits, Latin letters and the blank are copied in place; only 片 is replaced, by P.
    QTest::newRow("digits, Latin letters and blanks pass") << QString() << QStringLiteral("VC 100mg片") << QStringLiteral("VC 100mgP");
    // A character GBK cannot encode is copied unchanged rather than dropped.
    QTest::newRow("outside GBK passes unchanged") << QString() << QStringLiteral("😀片") << QStringLiteral("😀P");
    QTest::newRow("a GBK character below the lookup area stays whole")
        << QString() << belowArea + QStringLiteral("维") << belowArea + QStringLiteral("W");
    // The table is consulted for every occurrence, so two 片 give two codes.
    QTest::newRow("a repeated character") << QStringLiteral("片=p") << QStringLiteral("片片") << QStringLiteral("pp");
}

void TestDrugRoutines::pinyinCode()
{
    QFETCH(QString, codes);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Each "character=code" pair becomes one hz_pym row; SkipEmptyParts makes an empty codes
    // string insert nothing. Only the split at '=' separates the parts, so a code keeps its
    // blanks, which the trimming row needs.
    for (const QString &pair : codes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char('='));
        run(c(), QStringLiteral("insert into hz_pym (hanzi, zjm) values ('%1', '%2')").arg(parts.at(0), parts.at(1)));
    }
    QCOMPARE(DrugNameToPyCode(c(), name), expected);
    // The batch reads the table once and must make the same code.
    QCOMPARE(PinyinCodeTable(c()).codeOf(name), expected);
}

void TestDrugRoutines::nextNumber_data()
{
    // Each entry inserts one drug under the given node. The test always asks for code 01 under
    // node 00003, and the expected number is 01 followed by the highest numeric suffix at that
    // node plus one, at least four digits wide.
    QTest::addColumn<QStringList>("drugs"); // "number@node id"
    QTest::addColumn<QString>("expected");
    // Nothing at the node: the suffix starts at 0001, giving 010001.
    QTest::newRow("a node without drugs") << QStringList() << QStringLiteral("010001");
    QTest::newRow("the next one") << QStringList{QStringLiteral("010001@00003")} << QStringLiteral("010002");
    // Suffixes 9999 and 0998 are compared as numbers; 9999 wins, and 9999 + 1 = 10000 grows past
    // four digits, giving 0110000.
    QTest::newRow("compared as numbers, at least four wide")
        << QStringList{QStringLiteral("019999@00003"), QStringLiteral("010998@00003")} << QStringLiteral("0110000");
    // As text, "019999" sorts after "0110000"; as numbers, 10000 beats 9999, so the next suffix is
    // 10001.
    QTest::newRow("after 10000") << QStringList{QStringLiteral("0110000@00003"), QStringLiteral("019999@00003")}
                                 << QStringLiteral("0110001");
    // The suffix "A1002" is no number and is skipped; the highest numeric suffix is 0007, so the
    // result is 010008.
    QTest::newRow("a number with letters never counts")
        << QStringList{QStringLiteral("01A1002@00003"), QStringLiteral("010007@00003")} << QStringLiteral("010008");
    QTest::newRow("only a number with letters") << QStringList{QStringLiteral("01A1002@00003")} << QStringLiteral("010001");
    // The first drug's number starts with 01 and has a larger suffix, but it sits under node
    // 0000300012, not 00003, so only 0002 counts and the result is 0003.
    QTest::newRow("drugs of a lower node never count")
        << QStringList{QStringLiteral("0100019999@0000300012"), QStringLiteral("010002@00003")} << QStringLiteral("010003");
    // The node's highest suffix is 0001, so 010002 is tried first. It is held by a drug under
    // another node, and 010003 by a drug with an empty node, so both are stepped over and 010004
    // is returned.
    QTest::newRow("a number typed by hand is stepped over")
        << QStringList{QStringLiteral("010001@00003"), QStringLiteral("010002@0"), QStringLiteral("010003@")} << QStringLiteral("010004");
    // 029999 sits at the node but starts with code 02, so for code 01 the node is empty.
    QTest::newRow("another code at the node never counts")
        << QStringList{QStringLiteral("029999@00003")} << QStringLiteral("010001");
}

void TestDrugRoutines::nextNumber()
{
    QFETCH(QStringList, drugs);
    QFETCH(QString, expected);
    // The part before '@' is the number and the part after is the node id; the other seven columns
    // are the same for every drug.
    for (const QString &drug : drugs) {
        const QStringList parts = drug.split(QLatin1Char('@'));
        addDrug(c(), QStringLiteral("'%1','药','Y','','1','0','2024-05-03','%2'").arg(parts.at(0), parts.at(1)));
    }
    const QString number = nextDrugNumber(c(), QStringLiteral("01"), QStringLiteral("00003"));
    QCOMPARE(number, expected);
    // Whatever the rows were, the number returned is held by no drug in the whole table.
    QVERIFY(!column(c(), QStringLiteral("select DrugNo from DrugInfo"), QStringLiteral("DrugNo")).contains(number));
}

void TestDrugRoutines::refusals_data()
{
    // column and value overwrite one field of plainRecord. An empty message means the save is
    // accepted; then focused is empty and tab is -1.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("addCheckType");
    QTest::addColumn<bool>("addRepeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("tab");
    // Modes travel as int because they go through QTest's data table; refusals converts them back
    // to DrugSaveMode.
    const int add = int(DrugSaveMode::Add), change = int(DrugSaveMode::Change);
    // The limit counts two per Chinese character against 20: ten characters are 20 and pass,
    // eleven are 22 and are refused. The refusal brings tab 0 forward and focuses DrugSpec.
    QTest::newRow("packing of 10 characters") << "DrugSpec" << QStringLiteral("一二三四五六七八九十") << add << false << false << QString()
                                           << QString() << -1;
    QTest::newRow("packing of 11 characters") << "DrugSpec" << QStringLiteral("一二三四五六七八九十一") << add << false << false
                                           << QStringLiteral("规格太长，最多20个字符!") << "DrugSpec" << 0;
    // An empty category is refused, with tab -1: focus goes to TypeID without changing the tab.
    QTest::newRow("no category") << "TypeID" << QString() << add << false << false << QStringLiteral("当前类型不明，请选择！")
                                 << "TypeID" << -1;
    // With addCheckType set, the same empty category passes.
    QTest::newRow("no category needed") << "TypeID" << QString() << add << true << false << QString() << QString() << -1;
    // A name of two blanks counts as empty, so the name is trimmed before the check.
    QTest::newRow("no name") << "DrugName" << QStringLiteral("  ") << add << false << false << QStringLiteral("药品的通用名不能为空。")
                             << "DrugName" << 0;
    QTest::newRow("no pinyin code") << "PY_Code" << QString() << add << false << false << QStringLiteral("药品的拼音编码不能为空.")
                                    << "PY_Code" << 0;
    QTest::newRow("lower limit") << "LowLevel" << QStringLiteral("x") << add << false << false
                                 << QStringLiteral("库存下限:输入的不是一个有效的数量!") << "LowLevel" << 0;
    // "6月" carries a unit and is refused as a quantity, in change mode as well as in add mode.
    QTest::newRow("shelf life") << "ValidTime" << QStringLiteral("6月") << change << false << false
                                << QStringLiteral("有限期:输入的不是一个有效的数量！!") << "ValidTime" << 0;
    // An empty self-pay ratio is refused, and the refusal brings tab 2 forward. Empty limits, by
    // contrast, are stored as 0 in storedRow.
    QTest::newRow("empty self-pay ratio") << "zfbl" << QString() << change << false << false
                                          << QStringLiteral("自负比:输入的不是一个有效的数值！!") << "zfbl" << 2;
    QTest::newRow("text in a price") << "RetailMoney" << QStringLiteral("12a") << add << false << false
                                     << QStringLiteral("输入的不是一个有效的数量！!") << "RetailMoney" << 0;
    QTest::newRow("text in the tax rate") << "ShlV" << QStringLiteral("13%") << change << false << false
                                          << QStringLiteral("输入的不是一个有效的数量！!") << "ShlV" << 0;
    // A negative number passes the number check and is refused by its own check, with a different
    // message.
    QTest::newRow("a negative price") << "RetailMoney" << QStringLiteral("-3") << add << false << false
                                      << QStringLiteral("输入的数不能为负数！") << "RetailMoney" << 0;
    QTest::newRow("a negative lower limit") << "LowLevel" << QStringLiteral("-1") << add << false << false
                                            << QStringLiteral("输入的数不能为负数！") << "LowLevel" << 0;
    // Exponent notation is refused, in change mode for a price and in add mode for the shelf life.
    QTest::newRow("a price in exponent form") << "TradePrice" << QStringLiteral("1e5") << change << false << false
                                              << QStringLiteral("输入的不是一个有效的数量！!") << "TradePrice" << 0;
    QTest::newRow("a shelf life in exponent form") << "ValidTime" << QStringLiteral("6E0") << add << false << false
                                                   << QStringLiteral("有限期:输入的不是一个有效的数量！!") << "ValidTime" << 0;
    // A01 already exists, so a new drug may not take it.
    QTest::newRow("a used number in add mode") << "DrugNo" << QStringLiteral("A01") << add << false << false
                                               << QStringLiteral("此药品编号已存在，请更改！") << "DrugNo" << 0;
    // addRepeat lets a new drug take a number that is already used.
    QTest::newRow("a used number, repeats allowed") << "DrugNo" << QStringLiteral("A01") << add << false << true << QString()
                                                    << QString() << -1;
    // In change mode the drug's own number, with blanks around it, is accepted: it is trimmed
    // before it is compared with stored.drugNo.
    QTest::newRow("the drug's own number in change mode") << "DrugNo" << QStringLiteral(" A02 ") << change << false << false
                                                          << QString() << QString() << -1;
    // In change mode only the stored drug's own number is exempt; A01 belongs to another drug and
    // is refused.
    QTest::newRow("another drug's number in change mode") << "DrugNo" << QStringLiteral("A01") << change << false << false
                                                          << QStringLiteral("此药品编号已存在，请更改！") << "DrugNo" << 0;
}

void TestDrugRoutines::refusals()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(bool, addCheckType);
    QFETCH(bool, addRepeat);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    QFETCH(int, tab);
    // Two drugs, A01 and A02. The saved record is the new drug 丙 with one column overridden, and
    // stored describes A02 as the drug being changed in change mode.
    addDrug(c(), QStringLiteral("'A01','甲','J','','1','0','2024-05-03','0'"));
    addDrug(c(), QStringLiteral("'A02','乙','Y','','1','0','2024-05-03','0'"));
    const qint64 before = c().query(kProvider, QStringLiteral("select * from DrugInfo")).rowCount();
    DrugInfoOptions options;
    options.addCheckType = addCheckType;
    options.addRepeat = addRepeat;
    DrugRecord record = plainRecord(QStringLiteral("丙"), QStringLiteral("A03"));
    record.setValue(column, value);
    StoredDrug stored;
    // Drug_ID is looked up so that a change-mode save updates A02's row.
    stored.drugId = c().query(kProvider, QStringLiteral("select Drug_ID from DrugInfo where DrugNo='A02'")).value(0, 0).toString();
    stored.drugNo = QStringLiteral("A02");
    const DrugRefusal refusal = DrugSaving(c(), options).save(record, DrugSaveMode(mode), stored);
    QCOMPARE(refusal.message, message);
    QCOMPARE(refusal.column, focused);
    QCOMPARE(refusal.tab, tab);
    const qint64 after = c().query(kProvider, QStringLiteral("select * from DrugInfo")).rowCount();
    // An accepted add inserts one row; an accepted change updates A02 in place; a refusal writes
    // nothing. For example, an accepted add leaves before + 1 rows, and every other case leaves
    // before.
    QCOMPARE(after, before + (message.isEmpty() && mode == int(DrugSaveMode::Add) ? 1 : 0));
    if (!message.isEmpty())
        QCOMPARE(::column(c(), QStringLiteral("select DrugName from DrugInfo where DrugNo='A02'")), QStringList{QStringLiteral("乙")});
}

void TestDrugRoutines::storedRow_data()
{
    QTest::addColumn<bool>("addIgnore");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("nodeLevel");
    QTest::addColumn<QString>("expected"); // isChecked|PY_Code|id|pid|Leve|UpperLevel|LowLevel|yplb
    // addIgnore off stores isChecked 0. The pinyin code, 25 letters with blanks around them, is
    // trimmed and cut to its first 20 letters. Without a node level, id, pid and Leve are stored
    // as 0 although id and pid were set. Empty UpperLevel and blank LowLevel become 0.
    QTest::newRow("waiting for approval, no node, empty limits")
        << false << QStringLiteral(" abcdefghijklmnopqrstuvwxy ") << QString()
        << QStringLiteral("0|abcdefghijklmnopqrst|0|0|0|0|0|-1");
    // addIgnore on stores isChecked 1, and a node level keeps id, pid and Leve. The cut counts
    // each Chinese character as two: 3 × 2 + 14 letters = 20, so 维生素 plus 16 letters keeps only 14
    // of the letters.
    QTest::newRow("approved at once, with its node") << true << QStringLiteral("维生素ABCDEFGHIJKLMNOP") << QStringLiteral("1")
                                                     << QStringLiteral("1|维生素ABCDEFGHIJKLMN|0000300012|00003|1|0|0|-1");
}

void TestDrugRoutines::storedRow()
{
    QFETCH(bool, addIgnore);
    QFETCH(QString, pinyin);
    QFETCH(QString, nodeLevel);
    QFETCH(QString, expected);
    DrugInfoOptions options;
    options.addIgnore = addIgnore;
    DrugRecord record = plainRecord(QStringLiteral("丙"), QStringLiteral("A03"));
    record.setValue(QStringLiteral("PY_Code"), pinyin);
    record.setValue(QStringLiteral("UpperLevel"), QString());
    record.setValue(QStringLiteral("LowLevel"), QStringLiteral(" "));
    record.setValue(QStringLiteral("id"), QStringLiteral("0000300012"));
    record.setValue(QStringLiteral("pid"), QStringLiteral("00003"));
    record.setValue(QStringLiteral("Leve"), nodeLevel);
    // The refusal tests false when the save was accepted.
    QVERIFY(!DrugSaving(c(), options).save(record, DrugSaveMode::Add, StoredDrug()));
    const ResultSet row = c().query(kProvider, QStringLiteral("select isChecked, PY_Code, id, pid, Leve, UpperLevel, LowLevel, yplb "
                                                              "from DrugInfo"));
    QCOMPARE(row.rowCount(), 1);
    QStringList values;
    // Reads the eight columns by position, in the order the select names them, to build the
    // "|"-joined string.
    for (int k = 0; k < 8; ++k)
        values << row.value(0, k).toString();
    QCOMPARE(values.join(QLatin1Char('|')), expected);
}

void TestDrugRoutines::changeKeepsEveryColumn()
{
    DrugRecord record = filledRecord();
    // Writes the filled record straight as an insert, without the save checks, so that the row
    // holds a value in every column.
    run(c(), DrugSaving::insertStatement(record, true));
    const QString every = QStringLiteral("select * from DrugInfo");
    const ResultSet before = c().query(kProvider, every);

    ClientDataSet list(&c(), kProvider);
    list.setCommandText(every);
    list.open();
    // The data set stands in for the window's list; the record is taken from its current row after
    // open.
    DrugRecord loaded = DrugRecord::fromCurrentRow(list);
    // What was typed comes back as the editor shows it.
    QCOMPARE(loaded.value(QStringLiteral("ybflag")), QStringLiteral("医保药品"));
    QCOMPARE(loaded.value(QStringLiteral("RetailMoney")), QStringLiteral("12.5"));
    // Load and save without any edit must leave the row as it was; the stored key comes from the
    // same row.
    QVERIFY(!DrugSaving(c(), DrugInfoOptions()).save(loaded, DrugSaveMode::Change, StoredDrug::fromCurrentRow(list)));

    const ResultSet after = c().query(kProvider, every);
    QCOMPARE(after.rowCount(), 1);
    // Every column DrugRecord knows is compared as text, so any one column dropped or rewritten by
    // the save makes the case fail.
    for (const DrugColumn &column : DrugRecord::columns()) {
        const QString name = QLatin1String(column.name);
        QCOMPARE(after.value(0, name).toString(), before.value(0, name).toString());
    }
}

void TestDrugRoutines::prescriptionTypeOutsideTheList_data()
{
    QTest::addColumn<QString>("stored"); // cflb as the row holds it
    QTest::addColumn<QString>("loaded"); // the position in 类别's list
    QTest::addColumn<int>("saved");
    // "NULL" is spliced unquoted at 369, so the column really holds SQL null; it loads as list
    // position 0 and saves as 0.
    QTest::newRow("NULL") << QStringLiteral("NULL") << QStringLiteral("0") << 0;
    QTest::newRow("none") << QStringLiteral("0") << QStringLiteral("0") << 0;
    QTest::newRow("单轨制处方") << QStringLiteral("1") << QStringLiteral("1") << 1;
    QTest::newRow("双轨制处方") << QStringLiteral("2") << QStringLiteral("2") << 2;
    // A stored value past the list's last entry, or below it, loads as position 0 and is saved
    // back as 0.
    QTest::newRow("above the list") << QStringLiteral("3") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-1") << QStringLiteral("0") << 0;
}

void TestDrugRoutines::prescriptionTypeOutsideTheList()
{
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    QFETCH(int, saved);
    run(c(), DrugSaving::insertStatement(filledRecord(), true));
    // stored is spliced without quotes, so "NULL" sets the column to null and the numbers go in as
    // numbers.
    run(c(), QStringLiteral("update DrugInfo set cflb=") + stored);
    ClientDataSet list(&c(), kProvider);
    list.setCommandText(QStringLiteral("select * from DrugInfo"));
    list.open();
    DrugRecord record = DrugRecord::fromCurrentRow(list);
    QCOMPARE(record.value(QStringLiteral("cflb")), loaded);
    QVERIFY(!DrugSaving(c(), DrugInfoOptions()).save(record, DrugSaveMode::Change, StoredDrug::fromCurrentRow(list)));
    const ResultSet row = c().query(kProvider, QStringLiteral("select cflb from DrugInfo"));
    // After the save the column is never null, whatever it held before.
    QVERIFY(!row.value(0, 0).isNull());
    QCOMPARE(row.value(0, 0).toInt(), saved);
}

void TestDrugRoutines::changeWithoutAKey()
{
    addDrug(c(), QStringLiteral("'A01','甲','J','','1','0','2024-05-03','0'"));
    addDrug(c(), QStringLiteral("'A02','乙','Y','','1','0','2024-05-03','0'"));
    // Gives both rows empty packing and manufacturer, matching the empty values the where clause
    // compares, since stored sets only number and name.
    run(c(), QStringLiteral("update DrugInfo set DrugSpec='', Manufacturer=''"));
    StoredDrug stored;
    stored.drugNo = QStringLiteral("A02");
    stored.name = QStringLiteral("乙");
    // The new name holds a quote, which must reach the table intact; the row stored as 乙 is found
    // by its old name, packing, manufacturer and number, because stored has no Drug_ID.
    DrugRecord record = plainRecord(QStringLiteral("乙'二"), QStringLiteral("A02"));
    const QString sql = DrugSaving::updateStatement(record, stored).text();
    QVERIFY(sql.endsWith(QStringLiteral(" Where DrugName='乙' and DrugSpec='' and Manufacturer='' and DrugNo='A02'")));
    run(c(), sql);
    // Only A02 is renamed; A01 still holds 甲, and the quote is stored as typed.
    QCOMPARE(column(c(), QStringLiteral("select DrugName from DrugInfo order by DrugNo")),
             (QStringList{QStringLiteral("甲"), QStringLiteral("乙'二")}));
    // A key that is no number never reaches the statement.
    stored.drugId = QStringLiteral("1 or 1=1");
    QVERIFY(!DrugSaving::updateStatement(record, stored).text().contains(QStringLiteral("1=1")));
}

void TestDrugRoutines::searches_data()
{
    QTest::addColumn<QString>("search"); // number, name, pinyin
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("likePrefix");
    QTest::addColumn<int>("approval");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("searched");
    // Three drugs: 维生素C (0102, bar code 6901, approved), 阿莫西林 (0101, approved) and 板蓝根 (0201, bar
    // code 6901, not approved). Approval 0 lists all of them, 1 only approved drugs, 2 only drugs
    // awaiting approval. "01" is a prefix of two numbers, listed in number order.
    QTest::newRow("number prefix, by number") << "number" << QStringLiteral("01") << QString() << 0
                                             << QStringList{QStringLiteral("阿莫西林"), QStringLiteral("维生素C")} << true;
    // No number starts with 6901, so the search falls back to the bar code, which two drugs share.
    QTest::newRow("a bar code that is no number prefix") << "number" << QStringLiteral("6901") << QString() << 0
                                                         << QStringList{QStringLiteral("板蓝根"), QStringLiteral("维生素C")} << true;
    QTest::newRow("bar code of signed drugs only") << "number" << QStringLiteral("6901") << QString() << 1
                                                   << QStringList{QStringLiteral("维生素C")} << true;
    QTest::newRow("name prefix") << "name" << QStringLiteral("维生") << QString() << 0 << QStringList{QStringLiteral("维生素C")} << true;
    // The pinyin is matched regardless of case, so "ws" finds WSSC.
    QTest::newRow("pinyin in small letters") << "pinyin" << QStringLiteral("ws") << QString() << 0
                                             << QStringList{QStringLiteral("维生素C")} << true;
    // With "%" in front of it, "l" matches L anywhere: AMXL and BLG but not WSSC. The blanks
    // around the prefix do not change the match.
    QTest::newRow("pinyin with the like prefix") << "pinyin" << QStringLiteral("l") << QStringLiteral(" % ") << 0
                                                 << QStringList{QStringLiteral("阿莫西林"), QStringLiteral("板蓝根")} << true;
    QTest::newRow("unsigned drugs") << "pinyin" << QStringLiteral("l") << QStringLiteral("%") << 2
                                    << QStringList{QStringLiteral("板蓝根")} << true;
    // A typed "%" is matched literally, so nothing is found.
    QTest::newRow("a typed percent is no wildcard") << "pinyin" << QStringLiteral("%") << QString() << 0 << QStringList() << true;
    // A quote in a name is searched as text and finds nothing, and the statement still runs.
    QTest::newRow("a quote") << "name" << QStringLiteral("维'") << QString() << 0 << QStringList() << true;
    QTest::newRow("blanks search nothing") << "pinyin" << QStringLiteral("  ") << QString() << 0 << QStringList() << false;
}

void TestDrugRoutines::searches()
{
    QFETCH(QString, search);
    QFETCH(QString, typed);
    QFETCH(QString, likePrefix);
    QFETCH(int, approval);
    QFETCH(QStringList, shown);
    QFETCH(bool, searched);
    // Two bar codes are 6901 on purpose, so a bar-code search can be narrowed by approval.
    addDrug(c(), QStringLiteral("'0102','维生素C','WSSC','6901','1','0','2024-05-03','0'"));
    addDrug(c(), QStringLiteral("'0101','阿莫西林','AMXL','','1','1','2024-05-03','0'"));
    addDrug(c(), QStringLiteral("'0201','板蓝根','BLG','6901','0','0','2024-05-04','0'"));
    ClientDataSet list(&c(), kProvider);
    DrugDictionary dictionary(list, c());
    const DrugApproval radio = DrugApproval(approval);
    bool ran = false;
    if (search == QLatin1String("number"))
        ran = dictionary.searchNumber(radio, typed);
    else if (search == QLatin1String("name"))
        ran = dictionary.searchName(radio, typed);
    else
        ran = dictionary.searchPinyin(radio, likePrefix, typed);
    // Both the return value and the opened state say whether a statement ran.
    QCOMPARE(ran, searched);
    QCOMPARE(list.active(), searched);
    if (search == QLatin1String("pinyin"))
        shown.sort(); // the pinyin search keeps no order
    QStringList names = listed(list);
    if (search == QLatin1String("pinyin"))
        names.sort();
    QCOMPARE(names, shown);
}

void TestDrugRoutines::conditions()
{
    addDrug(c(), QStringLiteral("'01','在范围内','A','','1','0','2024-05-01','0'"));
    addDrug(c(), QStringLiteral("'02','最后一天','B','','0',NULL,'2024-05-03','0'"));
    addDrug(c(), QStringLiteral("'03','医保药','C','','1','1','2024-05-02','0'"));
    addDrug(c(), QStringLiteral("'04','范围外','D','','1','0','2024-05-04','0'"));
    DrugListConditions conditions;
    // With no condition chosen, the filter is empty.
    QVERIFY(conditions.filter().isEmpty());
    conditions.byEntryDate = true;
    conditions.from = QDate(2024, 5, 1);
    conditions.to = QDate(2024, 5, 3);
    conditions.insured = DrugListConditions::Insured::No;
    // Both date bounds are inclusive, and "not insured" also matches a null flag. Of the four
    // drugs, the ones entered on the range's first and last days pass (the second has a null
    // flag); the insured one is dropped although its date is in range, and the one entered after
    // the range is dropped.
    QCOMPARE(conditions.filter(), QStringLiteral(" Where lrrq>='2024-05-01' and lrrq<='2024-05-03' and (ybflag=0 or ybflag is null)"));
    ClientDataSet list(&c(), kProvider);
    DrugDictionary dictionary(list, c());
    QVERIFY(dictionary.applyConditions(DrugApproval::All, conditions.filter()));
    QCOMPARE(listed(list), (QStringList{QStringLiteral("在范围内"), QStringLiteral("最后一天")}));
    // Unsigned keeps only the drug with isChecked 0, the one entered on the last day.
    QVERIFY(dictionary.applyConditions(DrugApproval::Unsigned, conditions.filter()));
    QCOMPARE(listed(list), QStringList{QStringLiteral("最后一天")});

    DrugListConditions every;
    every.insured = DrugListConditions::Insured::Yes;
    every.name = QStringLiteral(" 医'保 ");
    every.kind = QStringLiteral("西药");
    every.usage = DrugListConditions::Usage::InUse;
    every.passNo = QStringLiteral("国药准字");
    every.zone = QStringLiteral("一区");
    every.special = DrugListConditions::SpecialPrice::No;
    // The name is trimmed, its quote doubled and matched anywhere, while the pass number is
    // matched as a prefix. The text is compared exactly, so its lower-case "where" (the date
    // filter writes "Where") and the missing blank after the second "like" are part of what is
    // checked.
    QCOMPARE(every.filter(), QStringLiteral(" where ybflag=1 and DrugName like '%医''保%' and DrugKind='西药' and DisUse=0"
                                            " and PassNo like'国药准字%' and QuYu='一区' and isTj=0"));
    // Only checks that the server accepts the combined filter; the rows it lists are not compared.
    QVERIFY(dictionary.applyConditions(DrugApproval::All, every.filter()));
}

void TestDrugRoutines::deleting_data()
{
    QTest::addColumn<QString>("names"); // the tables naming the drug
    QTest::addColumn<int>("removal");
    // A stock-in line is enough to block the delete, with no batch in Stock.
    QTest::newRow("a stock-in line, no stock") << "StockInfo" << int(DrugDictionary::Removal::StockedIn);
    QTest::newRow("a batch only") << "Stock" << int(DrugDictionary::Removal::InStock);
    QTest::newRow("split-pack units only") << "DrugPart" << int(DrugDictionary::Removal::SplitPack);
    QTest::newRow("none") << "" << int(DrugDictionary::Removal::Removed);
}

void TestDrugRoutines::deleting()
{
    QFETCH(QString, names);
    QFETCH(int, removal);
    addDrug(c(), QStringLiteral("'01','甲','J','','1','0','2024-05-01','0'"));
    addDrug(c(), QStringLiteral("'02','乙','Y','','1','0','2024-05-01','0'"));
    const QString id = c().query(kProvider, QStringLiteral("select Drug_ID from DrugInfo where DrugNo='02'")).value(0, 0).toString();
    // DrugPart takes a part name instead of a stock id, so it gets its own insert; Stock and
    // StockInfo get a stock id of 1 and the drug's id.
    if (names == QLatin1String("DrugPart"))
        run(c(), QStringLiteral("insert into DrugPart (Drug_ID, PartName) values (%1, '片')").arg(id));
    else if (!names.isEmpty())
        run(c(), QStringLiteral("insert into %1 (Stock_ID, Drug_ID) values (1, %2)").arg(names, id));
    ClientDataSet list(&c(), kProvider);
    DrugDictionary dictionary(list, c());
    // The list must hold every drug, and 02 must be its current row, because the delete works on
    // the current record.
    dictionary.load(DrugDictionary::everyDrugStatement());
    QVERIFY(list.locate(QStringLiteral("DrugNo"), QStringLiteral("02")));
    QCOMPARE(int(dictionary.removeCurrent()), removal);
    // Only Removed deletes 乙. The table and the list are both checked, so the list drops the row
    // as well as the database.
    const QStringList left = removal == int(DrugDictionary::Removal::Removed) ? QStringList{QStringLiteral("甲")}
                                                                               : QStringList{QStringLiteral("甲"), QStringLiteral("乙")};
    QCOMPARE(column(c(), QStringLiteral("select DrugName from DrugInfo order by DrugNo")), left);
    QCOMPARE(listed(list), left);
}

void TestDrugRoutines::options_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected"); // AddBlank TypeSearch AddIgnore AddRepeat AddCheckType AddList
    // With no section, AddBlank, TypeSearch and AddList are on and the other three are off.
    QTest::newRow("no section") << QString() << "110001";
    QTest::newRow("everything stored as 0") << "[DrugInfo]\nAddBlank=0\nTypeSearch=0\nAddIgnore=0\nAddRepeat=0\nAddCheckType=0\nAddList=0\n"
                                            << "000000";
    // The section is named "drugInfo" and is still read. AddBlank "x" reads as on, TypeSearch " 0
    // " as off, AddIgnore " 1 " as on, AddRepeat "yes" as off, AddCheckType "1" as on, and an
    // empty AddList as on.
    QTest::newRow("only 1 turns the last three on")
        << "[drugInfo]\nAddBlank=x\nTypeSearch= 0 \nAddIgnore= 1 \nAddRepeat=yes\nAddCheckType=1\nAddList=\n" << "101011";
}

void TestDrugRoutines::options()
{
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    test::writeIni(ini);
    // Builds the flags in the same order as the expected column, so one string compares all six.
    const auto flags = [](const DrugInfoOptions &o) {
        QString text;
        for (bool on : {o.addBlank, o.typeSearch, o.addIgnore, o.addRepeat, o.addCheckType, o.addList})
            text += on ? QLatin1Char('1') : QLatin1Char('0');
        return text;
    };
    DrugInfoOptions options = DrugInfoOptions::read();
    QCOMPARE(flags(options), expected);
    // Saved and read again, every key holds what was saved.
    options.addBlank = !options.addBlank;
    options.addRepeat = !options.addRepeat;
    QVERIFY(options.write());
    QCOMPARE(flags(DrugInfoOptions::read()), flags(options));
    const QString stored = QString::fromUtf8(test::readFile(iniFileName()));
    // The keys are written in their fixed order, AddBlank before AddList.
    QVERIFY(stored.indexOf(QStringLiteral("AddBlank=")) < stored.indexOf(QStringLiteral("AddList=")));
}

// Four drugs in this order, the batch started on the row given; each row's name, packing and code
// after the batch, "|"-separated.
void TestDrugRoutines::pinyinBatch_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QStringList>("expected");
    const QStringList untouched{QStringLiteral("甲 乙|5g|OLD"), QStringLiteral("维生素C 100片|10g|OLD"),
                                QStringLiteral("当归 片|1g|OLD"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY|2g|OLD")};
    // With a kind other than 中药饮片, the name is split at its blank into name and packing: " 甲 乙 "
    // becomes 甲 with packing 乙, and 维生素C 100片 becomes 维生素C with 100片, whose code uses 素=s. The
    // kind " 中药饮片 ", which still has its blanks, keeps 当归 片 whole, and the blank passes into "DG
    // P". The 25 letters are cut to a 20-letter code.
    const QStringList done{QStringLiteral("甲|乙|J"), QStringLiteral("维生素C|100片|WSsC"), QStringLiteral("当归 片|1g|DG P"),
                           QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY|2g|ABCDEFGHIJKLMNOPQRST")};
    QTest::newRow("from the first row") << 0 << done;
    // Started on the third row, the batch leaves the two rows above it untouched.
    QTest::newRow("from the middle: rows above stay") << 2 << untouched.mid(0, 2) + done.mid(2);
    QTest::newRow("on the last row") << 3 << untouched.mid(0, 3) + done.mid(3);
}

void TestDrugRoutines::pinyinBatch()
{
    QFETCH(int, startRow);
    QFETCH(QStringList, expected);
    // The table's code " s " is trimmed to s, which gives WSsC for 维生素C.
    run(c(), QStringLiteral("insert into hz_pym (hanzi, zjm) values ('素', ' s ')"));
    run(c(), QStringLiteral("insert into DrugInfo (DrugName, DrugSpec, DrugKind, PY_Code) values "
                            "(' 甲 乙 ', '5g', '西药', 'OLD'), ('维生素C 100片', '10g', NULL, 'OLD'), "
                            "('当归 片', '1g', ' 中药饮片 ', 'OLD'), ('ABCDEFGHIJKLMNOPQRSTUVWXY', '2g', '西药', 'OLD')"));
    ClientDataSet list(&c(), kProvider);
    list.setCommandText(QStringLiteral("select * from DrugInfo order by Drug_ID"));
    list.open();
    // setRecNo counts from 1, so startRow + 1 makes row startRow current; the batch runs from
    // there to the last row, 4 - startRow rows.
    list.setRecNo(startRow + 1);
    int rows = 0;
    // The callback runs once for each row the batch handles.
    regeneratePinyinCodes(list, c(), [&rows] { ++rows; });
    QCOMPARE(rows, 4 - startRow);
    QStringList got;
    const ResultSet stored = c().query(kProvider, QStringLiteral("select DrugName, DrugSpec, PY_Code from DrugInfo order by Drug_ID"));
    for (int row = 0; row < stored.rowCount(); ++row)
        got << QStringList{stored.value(row, 0).toString().trimmed(), stored.value(row, 1).toString(), stored.value(row, 2).toString()}.join(QLatin1Char('|'));
    QCOMPARE(got, expected);
    // The list is not reopened: it still shows the names it was opened with.
    QCOMPARE(list.text(0, list.fieldIndex(QStringLiteral("PY_Code"))), QStringLiteral("OLD"));
}

// A statement the server refuses ends the batch with its error; the rows before keep their codes.
void TestDrugRoutines::pinyinBatchStopsAtARefusal()
{
    run(c(), QStringLiteral("insert into DrugInfo (DrugName, PY_Code) values ('甲', 'OLD'), ('乙', 'OLD')"));
    ClientDataSet list(&c(), kProvider);
    list.setCommandText(QStringLiteral("select * from DrugInfo order by Drug_ID"));
    list.open();
    QStringList codesBeforeTheFailure;
    int rows = 0;
    bool refused = false;
    try {
        // After the first row, the callback records the codes and drops DrugInfo, so the update
        // for the second row fails and its DataError leaves regeneratePinyinCodes.
        regeneratePinyinCodes(list, c(), [&] {
            ++rows;
            codesBeforeTheFailure = column(c(), QStringLiteral("select PY_Code from DrugInfo order by Drug_ID"), QStringLiteral("PY_Code"));
            run(c(), QStringLiteral("drop table DrugInfo")); // the next row's update is refused
        });
    } catch (const DataError &) {
        refused = true;
    }
    QVERIFY(refused);
    // The failing row never calls back, so the callback ran only once.
    QCOMPARE(rows, 1);
    // Read before the table was dropped: the first row already has J, and the second still holds
    // OLD.
    QCOMPARE(codesBeforeTheFailure, (QStringList{QStringLiteral("J"), QStringLiteral("OLD")}));
}

QWN_TEST_GUILESS_MAIN(TestDrugRoutines)
#include "tst_drugroutines.moc"
