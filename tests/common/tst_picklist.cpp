/*
 * Drives the TfrmForm01 pick list against one account set, seeded once with three SupplyerInfo
 * rows and two Customer rows. It checks what each search type finds, how a row gets chosen, and
 * how the grid is laid out. init gives each test a fresh dialog and a fresh ScriptedAnswerer, and
 * cleanup destroys them again. Results are read through names(), which gives the sorted Name
 * column of the dialog's userQuery, or a single "(closed)" entry while no search has opened it.
 * The account set and the BYS supplier's key last for the whole run, so a test that changed the
 * stored rows would change what later tests find.
 */
#include "tests/support/AccountSetFixture.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/ScriptedAnswerer.h"
#include "common/widgets/TfrmForm01.h"
#include "tests/support/GuardedTest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

using namespace qwn;

// The pick list over the account set's suppliers and members.
class TestPickList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pinyinSearchesAsTyped();
    void patternCharactersAreText_data();
    void patternCharactersAreText();
    void otherTypesSearchOnEnter_data();
    void otherTypesSearchOnEnter();
    void typedQuoteIsText();
    void chosenSupplier();
    void chosenMember_data();
    void chosenMember();
    void memberFirstSearch_data();
    void memberFirstSearch();
    void nothingToChoose();
    void cancelChoosesNothing();
    void failingSearchKeepsTheDialog();
    void searchTypeBoxKeys();
    void gridSetUp();

private:
    // Finds a widget by object name among the dialog's descendants. It returns null when the name
    // or the type does not match, so a renamed widget fails at the first use of the pointer.
    template<typename T>
    T *child(const char *name) const
    {
        return m_dialog->findChild<T *>(QLatin1String(name));
    }
    QStringList names() const;

    // Created once in initTestCase and kept for every test. Each dialog is built on its
    // connection.
    std::unique_ptr<test::AccountSetFixture> m_set;
    // Recreated for each test. Tests read from it the messages the dialog showed, and expect none
    // unless a search fails.
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    // Recreated for each test, so no search text, search type or result carries over between
    // tests.
    std::unique_ptr<TfrmForm01> m_dialog;
    // The Supplyer_ID of the BYS row, read back after the inserts. chosenSupplier and
    // searchTypeBoxKeys compare picks against it.
    QString m_bySupplierKey;
};

void TestPickList::initTestCase()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    SocketConnection &c = m_set->connection();
    const QString q = QStringLiteral("UserQry");
    c.execute(q, QStringLiteral("insert into SupplyerInfo (PY_Code, Name, Tel, Zip_Code, Address) values "
                                "('HBZY', '华北制药', '0311-8888', '050000', '石家庄')"));
    c.execute(q, QStringLiteral("insert into SupplyerInfo (PY_Code, Name, Tel, Zip_Code, Address) values "
                                "('BYS', '白云山', '020-6666', '510000', '广州')"));
    // The doubled quote stores the name o'k 医药, which gives typedQuoteIsText a name with a quote
    // in it.
    c.execute(q, QStringLiteral("insert into SupplyerInfo (PY_Code, Name, Tel, Zip_Code, Address) values "
                                "('ABYX', 'o''k 医药', '010-1234', '100000', '北京')"));
    // This address is stored with blanks around it. chosenMember expects the picked text to come
    // back trimmed.
    c.execute(q, QStringLiteral("insert into Customer (PY_Code, Name, InsureID, Tel, Address, DisCount) values "
                                "('ZS', '张三', 'VIP001', '13800000001', ' 人民路1号 ', 95)"));
    c.execute(q, QStringLiteral("insert into Customer (PY_Code, Name, InsureID, Tel, Address, DisCount) values "
                                "('LS', '李四', 'VIP002', '13800000002', '解放路2号', 100)"));
    // value(0, 0) is the first column of the first row. Only one supplier has the code BYS.
    m_bySupplierKey = c.query(q, QStringLiteral("select Supplyer_ID from SupplyerInfo where PY_Code='BYS'"))
                          .value(0, 0)
                          .toString();
}

void TestPickList::init()
{
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    m_dialog = std::make_unique<TfrmForm01>(&m_set->connection());
}

void TestPickList::cleanup()
{
    // Resets in the reverse order of init.
    m_dialog.reset();
    m_messages.reset();
}

QStringList TestPickList::names() const
{
    ClientDataSet *ds = m_dialog->userQuery();
    // A dataset that was never opened reports "(closed)" rather than an empty list. That lets a
    // test tell "no search ran" from "the search found nothing".
    if (!ds->active())
        return {QStringLiteral("(closed)")};
    QStringList result;
    for (int row = 0; row < ds->recordCount(); ++row)
        result.append(ds->text(row, ds->fieldIndex(QStringLiteral("Name"))));
    // Sorting makes comparisons independent of the order the query returns rows. By code point,
    // o'k 医药 comes before 华北制药, which comes before 白云山.
    result.sort();
    return result;
}

void TestPickList::pinyinSearchesAsTyped()
{
    m_dialog->setupSupplier();
    m_dialog->show();
    auto *edit = child<QLineEdit>("Edit1");
    // Typing alone runs the pinyin search. "b" occurs in HBZY, BYS and ABYX, so all three
    // suppliers are listed.
    QTest::keyClicks(edit, QStringLiteral("b"));
    QCOMPARE(names(), (QStringList{QStringLiteral("o'k 医药"), QStringLiteral("华北制药"), QStringLiteral("白云山")}));
    QTest::keyClicks(edit, QStringLiteral("y"));
    // The code matches anywhere in the field: ABYX as well as BYS.
    QCOMPARE(names(), (QStringList{QStringLiteral("o'k 医药"), QStringLiteral("白云山")}));
    // The text goes into the LIKE as typed, in lower case, wrapped in %. The comparison also fixes
    // the double blank before where.
    QCOMPARE(m_dialog->currentSql(), QStringLiteral("select * from SupplyerInfo  where Py_Code like '%by%'"));

    // SpeedButton2 drops the condition, and the statement lists every supplier.
    child<QToolButton>("SpeedButton2")->click();
    QCOMPARE(m_dialog->currentSql(), QStringLiteral("select * from SupplyerInfo "));
    QCOMPARE(names().size(), 3);
}

void TestPickList::patternCharactersAreText_data()
{
    // member picks the Customer setup over the supplier one. item is the ComboBox1 index: 0 is
    // pinyin, 1 is telephone for suppliers or card for members, and 2 is name.
    QTest::addColumn<bool>("member");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("typed");
    const struct
    {
        const char *name;
        bool member;
        int item;
        const char *typed;
    } rows[] = {{"supplier pinyin, a percent", false, 0, "%"},
                {"supplier pinyin, an underscore", false, 0, "_"},
                {"supplier pinyin, letters around an underscore", false, 0, "b_s"},
                {"supplier telephone, a percent", false, 1, "%"},
                {"supplier telephone, digits around an underscore", false, 1, "0_1"},
                {"supplier name, an underscore", false, 2, "_"},
                {"member pinyin, a percent", true, 0, "%"},
                {"member pinyin, an underscore", true, 0, "_"},
                {"member card, a percent", true, 1, "%"},
                {"member card, an underscore inside", true, 1, "VIP_0"},
                {"member name, a percent", true, 2, "%"}};
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.member << row.item << QString::fromUtf8(row.typed);
}

// A "%" or "_" typed in any search type is the character, which no code, number or name here
// holds: a "%" listed everyone, "VIP_0" every card.
void TestPickList::patternCharactersAreText()
{
    QFETCH(bool, member);
    QFETCH(int, item);
    QFETCH(QString, typed);
    if (member)
        m_dialog->setupMember();
    else
        m_dialog->setupSupplier();
    // Sets the search type and text directly and calls search(), without showing the dialog or
    // typing.
    m_dialog->setSearchChoice(item);
    m_dialog->setSearchText(typed);
    m_dialog->search();
    // An empty list rather than "(closed)": the search ran and no stored code, number or name
    // holds the typed text.
    QCOMPARE(names(), QStringList());
    // No message either, so the typed character caused no error.
    QVERIFY(m_messages->shown().isEmpty());
}

void TestPickList::otherTypesSearchOnEnter_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // "0311" is found only in the first supplier's telephone, and "002" only in the second
    // member's card VIP002.
    QTest::newRow("supplier telephone") << false << 1 << "0311" << QStringList{QStringLiteral("华北制药")};
    QTest::newRow("supplier name") << false << 2 << "云" << QStringList{QStringLiteral("白云山")};
    QTest::newRow("member card") << true << 1 << "002" << QStringList{QStringLiteral("李四")};
    QTest::newRow("member name") << true << 2 << "张" << QStringList{QStringLiteral("张三")};
}

void TestPickList::otherTypesSearchOnEnter()
{
    QFETCH(bool, member);
    QFETCH(int, item);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    if (member)
        m_dialog->setupMember();
    else
        m_dialog->setupSupplier();
    m_dialog->show();
    // Setting the combo index this way runs no search.
    child<QComboBox>("ComboBox1")->setCurrentIndex(item);
    auto *edit = child<QLineEdit>("Edit1");
    m_dialog->setSearchText(typed);
    // End moves the cursor but is not Enter. Nothing has searched yet, so the dataset is still
    // closed.
    QTest::keyClick(edit, Qt::Key_End);
    QCOMPARE(names(), QStringList{QStringLiteral("(closed)")});
    // Return runs the search for the types other than pinyin.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(names(), found);
    QVERIFY(m_dialog->isVisible()); // Enter in the search box does not choose
}

void TestPickList::typedQuoteIsText()
{
    m_dialog->setupSupplier();
    child<QComboBox>("ComboBox1")->setCurrentIndex(2);
    // The stored name starts with o, so this matches only because the blanks around the typed text
    // are dropped. The quote then matches the stored quote.
    m_dialog->setSearchText(QStringLiteral(" o'k "));
    m_dialog->search();
    QCOMPARE(names(), QStringList{QStringLiteral("o'k 医药")});
    // Text that would widen the condition if spliced into the SQL unquoted finds no row and shows
    // no message.
    m_dialog->setSearchText(QStringLiteral("' or 1=1 --"));
    m_dialog->search();
    QCOMPARE(names(), QStringList());
    QVERIFY(m_messages->shown().isEmpty());
}

void TestPickList::chosenSupplier()
{
    m_dialog->setupSupplier();
    m_dialog->show();
    // With the default pinyin type, BYS matches only the 白云山 code. ABYX holds BY but not BYS.
    m_dialog->setSearchText(QStringLiteral("BYS"));
    m_dialog->search();
    // Button1 accepts the current row and hides the dialog.
    child<QPushButton>("Button1")->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    // The picked texts are the key, name, address, telephone and zip code, then the key again as
    // the sixth text.
    const QStringList chosen{m_bySupplierKey, QStringLiteral("白云山"), QStringLiteral("广州"),
                             QStringLiteral("020-6666"), QStringLiteral("510000"), m_bySupplierKey};
    QVERIFY(m_dialog->picked());
    QCOMPARE(m_dialog->picked()->texts, chosen);
    QCOMPARE(m_dialog->picked()->name(), QStringLiteral("白云山"));
    QCOMPARE(m_dialog->picked()->key(), m_bySupplierKey);
}

void TestPickList::chosenMember_data()
{
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("key"); // the row's sixth text
    // With the key column the sixth text is "1"; without it, the sixth text is empty. Either way
    // the row has six texts.
    QTest::newRow("with the key column") << true << "1";
    QTest::newRow("five columns") << false << "";
}

void TestPickList::chosenMember()
{
    QFETCH(bool, withKey);
    QFETCH(QString, key);
    m_dialog->setupMember(withKey);
    m_dialog->show();
    // The grid must be laid out in an exposed window before visualRect gives the cell's real
    // position.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    m_dialog->setSearchText(QStringLiteral("zs"));
    m_dialog->search();
    // A double click on the row chooses it, as 确 定 does.
    DataGrid *grid = child<DataGrid>("DBGrid1");
    // Column 1 of the first row. For "zs", that row is the only match.
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    // The press makes the row current before the double click arrives.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Built by hand and sent to the viewport, which is where the grid receives mouse input.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, cell.center(), grid->viewport()->mapToGlobal(cell.center()),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &doubleClick);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_dialog->picked());
    // Member texts start with the card number, then the name, the discount as text, the telephone,
    // and the address trimmed of its stored blanks.
    QCOMPARE(m_dialog->picked()->texts, (QStringList{QStringLiteral("VIP001"), QStringLiteral("张三"), QStringLiteral("95"),
                                                     QStringLiteral("13800000001"), QStringLiteral("人民路1号"), key}));
}

// A typed member is looked for by pinyin anywhere in the code, then by the start of the card
// number, then of the name; the type shown is the one that found rows, the last when none did.
void TestPickList::memberFirstSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("found");
    // "S" is in both codes, ZS and LS, so the pinyin type finds both members and the box stays at
    // 0.
    QTest::newRow("pinyin inside the code") << QStringLiteral("S") << 0 << QStringList{QStringLiteral("张三"), QStringLiteral("李四")};
    // No code holds VIP002, so the search goes on to the card type, which finds it.
    QTest::newRow("card number's start") << QStringLiteral("VIP002") << 1 << QStringList{QStringLiteral("李四")};
    QTest::newRow("name's start") << QStringLiteral("张") << 2 << QStringList{QStringLiteral("张三")};
    // No member holds 王. Every type fails, and the box ends on the last type, 2.
    QTest::newRow("nobody") << QStringLiteral("王") << 2 << QStringList();
    QTest::newRow("a quote is text") << QStringLiteral("x' or '1'='1") << 2 << QStringList();
    QTest::newRow("a percent is text") << QStringLiteral("%") << 2 << QStringList();
}

void TestPickList::memberFirstSearch()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QStringList, found);
    m_dialog->setupMember();
    m_dialog->searchMemberFirst(typed);
    // The box shows the type that found rows, as given by the data's type column.
    QCOMPARE(child<QComboBox>("ComboBox1")->currentIndex(), type);
    QCOMPARE(names(), found);
    QVERIFY(m_messages->shown().isEmpty());
}

void TestPickList::nothingToChoose()
{
    m_dialog->setupSupplier();
    m_dialog->show();
    // With nothing searched there is no row, so Button1 leaves the dialog open.
    child<QPushButton>("Button1")->click(); // nothing searched yet
    QVERIFY(m_dialog->isVisible());
    m_dialog->setSearchText(QStringLiteral("zzz"));
    m_dialog->search();
    QCOMPARE(names(), QStringList());
    // An empty result also leaves the dialog open and picks nothing.
    child<QPushButton>("Button1")->click();
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->picked());
}

void TestPickList::cancelChoosesNothing()
{
    m_dialog->setupSupplier();
    m_dialog->show();
    // showAll lists every row, so rows are there to choose. Escape still rejects and picks
    // nothing.
    m_dialog->showAll();
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(!m_dialog->picked());
}

void TestPickList::failingSearchKeepsTheDialog()
{
    m_dialog->setupSupplier();
    m_dialog->show();
    // Replaces the search types. The second one names a column the table lacks, so searching on it
    // makes the database fail.
    m_dialog->setSearchTypes({QStringLiteral("拼音首码"), QStringLiteral("编号"), QStringLiteral("名称")},
                             {QStringLiteral("Py_Code"), QStringLiteral("NoSuchColumn"), QStringLiteral("name")});
    m_dialog->showAll();
    child<QComboBox>("ComboBox1")->setCurrentIndex(1);
    m_dialog->setSearchText(QStringLiteral("1"));
    m_dialog->search();
    // Exactly one message is shown, and it names the bad column. The dataset then reads "(closed)"
    // rather than the earlier showAll rows, and the dialog stays open.
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY(m_messages->last().text().contains(QStringLiteral("NoSuchColumn"), Qt::CaseInsensitive));
    QCOMPARE(names(), QStringList{QStringLiteral("(closed)")});
    QVERIFY(m_dialog->isVisible());
}

void TestPickList::searchTypeBoxKeys()
{
    m_dialog->setupSupplier();
    m_dialog->show();
    auto *combo = child<QComboBox>("ComboBox1");
    // Before any result, Down changes the combo item as a plain combo does.
    QTest::keyClick(combo, Qt::Key_Down); // no result yet: the box changes its item
    QCOMPARE(combo->currentIndex(), 1);
    combo->setCurrentIndex(0);
    // Once rows are open, Up and Down move the dataset's current record instead of the combo item.
    m_dialog->runSql(QStringLiteral("select * from SupplyerInfo order by Supplyer_ID"));
    ClientDataSet *ds = m_dialog->userQuery();
    // recNo counts from 1. Up at the first record stays there.
    QCOMPARE(ds->recNo(), 1);
    QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(ds->recNo(), 1);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    // Three Downs from record 1 stop at 3, the last of the three suppliers.
    QCOMPARE(ds->recNo(), 3);
    QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(ds->recNo(), 2);
    QCOMPARE(combo->currentIndex(), 0);
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    // Return accepts record 2, which in Supplyer_ID order is expected to be BYS. value_or turns a
    // missing pick into an empty PickListRow, so the comparison fails instead of reading an empty
    // optional.
    QCOMPARE(m_dialog->picked().value_or(PickListRow()).code(), m_bySupplierKey);
}

void TestPickList::gridSetUp()
{
    m_dialog->setupSupplier();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("供应商"));
    DataGrid *grid = child<DataGrid>("DBGrid1");
    // Four columns stay frozen. The model holds 11 columns, while only five titles show.
    QCOMPARE(grid->frozenColumns(), 4);
    QCOMPARE(grid->model()->columnCount(), 11);
    QCOMPARE(grid->visibleTitles(), (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("地址"),
                                                 QStringLiteral("电话"), QStringLiteral("邮编")}));
    m_dialog->show();
    m_dialog->showAll();
    QHeaderView *header = grid->horizontalHeader();
    // Five pixels right of section 4's left edge, at the header's vertical middle. The checks
    // below show that this section sorts by Zip_code.
    const QPoint nameTitle(header->sectionViewportPosition(4) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameTitle);
    // The first click sorts through indexFieldNames on Zip_code.
    QCOMPARE(m_dialog->userQuery()->indexFieldNames(), QStringLiteral("Zip_code"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameTitle);
    // The second click switches to the named index iZip_code. The first row's zip is then 510000,
    // the largest of 050000, 510000 and 100000, so this index orders descending.
    QCOMPARE(m_dialog->userQuery()->indexName(), QStringLiteral("iZip_code"));
    QCOMPARE(m_dialog->userQuery()->text(0, m_dialog->userQuery()->fieldIndex(QStringLiteral("Zip_Code"))),
             QStringLiteral("510000"));
}

QWN_TEST_MAIN(TestPickList)
#include "tst_picklist.moc"
