/*
 * Drives the bulletin-board window through its menu entry against a real account-set database and
 * checks what it shows and writes. Board builds the database rows, a login, an MDI area and a
 * window context. It then opens the window through the shell registry the way the menu would. Each
 * test seeds notices with Board, opens the window, acts on its grid, edits and buttons, and
 * compares the GongGao table, the grid and the scripted message boxes with what is expected.
 */
#include "app/ShellWindows.h"
#include "app/admin/TfrmGongGao.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;

using Rows = QList<QStringList>;

namespace {

QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QString kProvider = QStringLiteral("CommandQuery");

// The bulletin board as the menu opens it, over notices of the given dates ("" for today).
struct Board
{
    explicit Board(const QStringList &dates = {})
    {
        today = serverNow(set.connection()).date();
        for (const QString &date : dates)
            insert(date.isEmpty() ? dateText(today) : date, S("主题") + QString::number(++count));
        login = set.login();
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        login.gCompanyName = S("康宁大药房");
        area.resize(1280, 800);
        area.show();
        // The context only holds pointers into this fixture, so the Board must outlive every
        // window it opens.
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &set.connection();
        context.modes = &modes;
        registerAllWindows(registry);
    }

    static QString dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

    void insert(const QString &date, const QString &subject)
    {
        set.connection().execute(kProvider, QStringLiteral("insert into GongGao (zhuti,rq,content) values (%1,%2,'')")
                                                .arg(Sql::text(subject).text(), Sql::text(date).text()));
    }

    TfrmGongGao *open()
    {
        // Gives null unless the registry creates a new window, so a window that was already open
        // or refused makes the calling test fail at its null check.
        if (registry.open(S("公告板"), context) != WindowRegistry::Result::Created)
            return nullptr;
        return qobject_cast<TfrmGongGao *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmGongGao")));
    }

    // AID, rq, zhuti and content of every notice.
    Rows stored()
    {
        // Ordering by AID keeps the list in insertion order, so a test can compare it with a fixed
        // list or take the first row.
        const ResultSet rows = set.connection().query(kProvider, QStringLiteral("select AID, rq, zhuti, content from GongGao order by AID"));
        Rows out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << QStringList{rows.value(r, 0).toString(), rows.value(r, 1).toString(), rows.value(r, 2).toString(),
                               rows.value(r, 3).toString()};
        return out;
    }

    test::AccountSetFixture set;
    QDate today;
    int count = 0;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WindowContext context;
    ShellWindowRegistry registry;
};

QAction *popupItem(TfrmGongGao *window, const QString &text)
{
    for (QAction *action : window->grid()->popupMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    // qFatal aborts the whole run, so a missing item stops at once instead of returning null to
    // trigger().
    qFatal("no popup item");
}

} // namespace

class TestNoticeBoard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test function gets a fresh answerer, so scripted answers and recorded messages never
    // leak from one test or data row into the next.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensOnTodaysFirstNotice();
    void todaysNoticesAreRed();
    void changeAndDeleteForAdministratorsOnly_data();
    void changeAndDeleteForAdministratorsOnly();
    void adding_data();
    void adding();
    void changing_data();
    void changing();
    void deleting_data();
    void deleting();
    void today_data();
    void today();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestNoticeBoard::opensOnTodaysFirstNotice()
{
    // Rows are 05-03, today and today, so today's first notice is row 1, where the grid is
    // expected to start.
    Board board({S("2024-05-03"), S(""), S("")});
    TfrmGongGao *window = board.open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), S("公告板"));
    QCOMPARE(window->today(), board.today);
    QCOMPARE(child<QDateEdit>(window, "dtpRQ")->date(), board.today);
    DataGrid *grid = window->grid();
    QCOMPARE(grid->visibleTitles(), (QStringList{S("编号"), S("日期"), S("主题"), S("发布内容")}));
    QCOMPARE(grid->rowTexts({0}).constFirst().value(1), S("2024-05-03"));
    QCOMPARE(grid->currentRow(), 1);
    QVERIFY(grid->multiSelect());
    QCOMPARE(grid->printer()->pageHeaderCentre(), S("康宁大药房【公告板】"));
    QCOMPARE(grid->printer()->beforeGridText(), S("打印时间:") + Board::dateText(board.today));
    QStringList items;
    for (QAction *action : grid->popupMenu()->actions()) {
        if (!action->isSeparator())
            items << action->text();
    }
    QCOMPARE(items, (QStringList{S("选择全部(&S)"), S("预览(&V)"), S("另存为(S&ave)"), S("今天"), S("刷新")}));

    // A click fills the three fields from the row.
    grid->setCurrentRow(0);
    // Only the clicked signal loads the fields, so setCurrentRow alone would leave them untouched.
    Q_EMIT grid->clicked(grid->model()->index(0, 2));
    QCOMPARE(child<QLineEdit>(window, "edtZhuTi")->text(), S("主题1"));
    QCOMPARE(child<QDateEdit>(window, "dtpRQ")->date(), QDate(2024, 5, 3));

    // Its controls in order, as a reviewer reads them (the picker's date left out: it is today's).
    std::unique_ptr<QWidget> alone(window);
    board.area.removeSubWindow(window);
    // Fixing the date keeps the golden file the same on any day.
    child<QDateEdit>(window, "dtpRQ")->setDate(QDate(2024, 5, 3));
    test::compareWithGolden(test::windowSnapshot(alone.get()), QStringLiteral("tests/app/golden/bulletin_window.txt"));
}

void TestNoticeBoard::todaysNoticesAreRed()
{
    Board board({S("2024-05-03"), S("")});
    TfrmGongGao *window = board.open();
    QAbstractItemModel *model = window->grid()->model();
    // Row 1 is today's notice and row 0 is 05-03, so only row 1 should be red.
    QCOMPARE(model->index(1, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(model->index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color() != QColor(Qt::red));
}

void TestNoticeBoard::changeAndDeleteForAdministratorsOnly_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::newRow("cashier") << false;
    QTest::newRow("administrator") << true;
}

void TestNoticeBoard::changeAndDeleteForAdministratorsOnly()
{
    QFETCH(bool, administrator);
    Board board;
    board.login.FIsAdmin = administrator;
    TfrmGongGao *window = board.open();
    // Button1 is shown whatever the role, while Button2 and Button3 are shown only when FIsAdmin
    // is set.
    QVERIFY(!child<QPushButton>(window, "Button1")->isHidden());
    QCOMPARE(!child<QPushButton>(window, "Button2")->isHidden(), administrator);
    QCOMPARE(!child<QPushButton>(window, "Button3")->isHidden(), administrator);
    // Anybody adds.
    child<QLineEdit>(window, "edtZhuTi")->setText(S("盘点"));
    click(window, "Button1");
    QCOMPARE(board.stored().size(), 1);
}

void TestNoticeBoard::adding_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<Rows>("stored");
    // A subject of blanks writes nothing, while "  月底盘点 " is stored trimmed with AID 1, and the
    // content " 全体参加\n" is trimmed to 全体参加.
    QTest::newRow("empty subject") << S("   ") << Rows{};
    QTest::newRow("subject") << S("  月底盘点 ") << Rows{{S("1"), S("2024-05-03"), S("月底盘点"), S("全体参加")}};
}

void TestNoticeBoard::adding()
{
    QFETCH(QString, subject);
    QFETCH(Rows, stored);
    Board board;
    TfrmGongGao *window = board.open();
    child<QLineEdit>(window, "edtZhuTi")->setText(subject);
    child<QDateEdit>(window, "dtpRQ")->setDate(QDate(2024, 5, 3));
    child<QPlainTextEdit>(window, "memContent")->setPlainText(S(" 全体参加\n"));
    click(window, "Button1");
    QCOMPARE(board.stored(), stored);
    // Written or not, the typed texts are gone and the list is loaded again.
    QVERIFY(child<QLineEdit>(window, "edtZhuTi")->text().isEmpty());
    QVERIFY(child<QPlainTextEdit>(window, "memContent")->toPlainText().isEmpty());
    QCOMPARE(window->list()->recordCount(), stored.size());
    if (!stored.isEmpty())
        QCOMPARE(child<QDateEdit>(window, "dtpRQ")->date(), board.today);
}

void TestNoticeBoard::changing_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("storedDate");
    QTest::addColumn<QString>("storedSubject");
    // The stored time of day shows whether the date was written again.
    QTest::newRow("same date") << S("新主题") << QDate(2024, 5, 3) << S("2024-05-03 10:20:00") << S("新主题");
    QTest::newRow("another date") << S("新主题") << QDate(2024, 6, 1) << S("2024-06-01") << S("新主题");
    // A blank subject changes nothing, so subject, date and the empty content stay as seeded.
    QTest::newRow("empty subject") << S(" ") << QDate(2024, 6, 1) << S("2024-05-03 10:20:00") << S("主题1");
}

void TestNoticeBoard::changing()
{
    QFETCH(QString, subject);
    QFETCH(QDate, date);
    QFETCH(QString, storedDate);
    QFETCH(QString, storedSubject);
    Board board({S("2024-05-03 10:20:00")});
    TfrmGongGao *window = board.open();
    // Clicking row 0 selects the only notice for Button2 to change.
    Q_EMIT window->grid()->clicked(window->grid()->model()->index(0, 0));
    child<QLineEdit>(window, "edtZhuTi")->setText(subject);
    child<QDateEdit>(window, "dtpRQ")->setDate(date);
    child<QPlainTextEdit>(window, "memContent")->setPlainText(S("内容"));
    click(window, "Button2");
    const QStringList row = board.stored().constFirst();
    QCOMPARE(row.at(1), storedDate);
    QCOMPARE(row.at(2), storedSubject);
    // The content is expected to be written only when the subject was, and otherwise stays the
    // empty string it was inserted with.
    QCOMPARE(row.at(3), storedSubject == subject ? S("内容") : QString());
}

void TestNoticeBoard::deleting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("confirmed") << int(MsgOk) << 1;
    QTest::newRow("cancelled") << int(MsgCancel) << 2;
}

void TestNoticeBoard::deleting()
{
    QFETCH(int, answer);
    QFETCH(int, left);
    Board board({S("2024-05-03"), S("2024-05-04")});
    // With AID 1 removed and a third notice added, the table holds AIDs 2 and 3, so grid row 1 is
    // AID 3 and the warning should name [3].
    board.set.connection().execute(kProvider, QStringLiteral("delete from GongGao where AID=1"));
    board.insert(S("2024-05-05"), S("第三"));
    TfrmGongGao *window = board.open();
    window->grid()->setCurrentRow(1);
    // The scripted answer replies to the warning; MsgOk deletes and leaves 1 row, while MsgCancel
    // keeps both.
    m_messages->answer(answer);
    click(window, "Button3");
    QCOMPARE(m_messages->last().text(), S("你真的要删除[3]吗？"));
    QCOMPARE(m_messages->last().caption(), S("警告"));
    QCOMPARE(board.stored().size(), left);
    QCOMPARE(window->list()->recordCount(), left);
}

void TestNoticeBoard::today_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<int>("row"); // where the list is after 今天
    QTest::addColumn<QStringList>("messages");
    // With 05-03, 05-04 and today, 今天 moves from row 1 to row 2 silently; without a notice of
    // today the row stays at 1 and the message 今天无内容! is shown.
    QTest::newRow("a notice of today") << QStringList{S("2024-05-03"), S("2024-05-04"), S("")} << 2 << QStringList{};
    QTest::newRow("none of today") << QStringList{S("2024-05-03"), S("2024-05-04")} << 1 << QStringList{S("今天无内容!")};
}

void TestNoticeBoard::today()
{
    QFETCH(QStringList, dates);
    QFETCH(int, row);
    QFETCH(QStringList, messages);
    Board board(dates);
    TfrmGongGao *window = board.open();
    window->grid()->setCurrentRow(1);
    popupItem(window, S("今天"))->trigger();
    QCOMPARE(window->grid()->currentRow(), row);
    QCOMPARE(m_messages->texts(), messages);
}

QWN_TEST_MAIN(TestNoticeBoard)
#include "tst_noticeboard.moc"
