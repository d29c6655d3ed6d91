/*
 * Tests the employee window that the shell registry opens into an MDI area, and the EmployeeList
 * sheet routines it uses for import. The EmployeeWindow fixture gives each test its own account
 * set, seeded with the given staff, with menu rights filled with 'Y' and every window registered;
 * open returns the created window, and stored reads the employee table back in AutoIndex order.
 * Message boxes are answered by a ScriptedAnswerer made in init, and file dialogs by
 * answerNextFileDialog; both must be armed before the click that raises them. Sheet rows are built
 * by person and with in the order of EmployeeList::titles, so each cell lands under its heading.
 */
#include "app/ShellWindows.h"
#include "app/admin/EmployeeList.h"
#include "app/admin/TfrmOPerInfoEmployee.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/TableExport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TypedSheetFile.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/sheet/SheetConsumers.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;

using Rows = QList<QStringList>;

namespace {

// Turns a UTF-8 literal into a QString; every Chinese literal in this file goes through it.
QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Statement provider name used with every employee query and insert in this file.
const QString kProvider = QStringLiteral("CommandQuery");
// Prefix of the file-level import failures; the import cases append one line naming the cause and
// the path.
const QString kExcelFailure = S("不能正确操作Excel文件！可能是该文件已被其他程序打开,或系统错误,或Excel表字段名被更改,系统不识别！");

// The employees window as the menu opens it, over an account set holding the staff given.
struct EmployeeWindow
{
    // Members are built before this body runs, so the set already has its connection when the
    // staff rows are inserted.
    explicit EmployeeWindow(const Rows &staff = {{S("E01"), S("张三")}, {S("E02"), S("李四")}})
    {
        for (const QStringList &person : staff)
            insert(person.value(0), person.value(1));
        // A copy of the set's login, so the rights string and FIsAdmin can be changed per test
        // without touching the set.
        login = set.login();
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        // The area is sized and shown before any window opens in it.
        area.resize(1280, 800);
        area.show();
        // The area serves as both the MDI area and the owner.
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &set.connection();
        context.modes = &modes;
        context.settings = &settings;
        // Registers every window, including the employee entry that open asks for.
        registerAllWindows(registry);
    }

    void insert(const QString &id, const QString &name)
    {
        // A null id becomes SQL NULL, giving a row with no ID at all, while an empty but non-null
        // QString goes through Sql::text like any other text.
        set.connection().execute(kProvider, QStringLiteral("insert into employee (UserID, UserName) values (%1, %2)")
                                                .arg(id.isNull() ? QStringLiteral("NULL") : Sql::text(id).text(), Sql::text(name).text()));
    }

    TfrmOPerInfoEmployee *open()
    {
        // Anything but Created yields nullptr, which the tests check with QVERIFY.
        if (registry.open(S("内部职员管理"), context) != WindowRegistry::Result::Created)
            return nullptr;
        // The registry returns no window, so the window is looked up in the area by its object
        // name.
        return qobject_cast<TfrmOPerInfoEmployee *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmOPerInfoEmployee")));
    }

    // UserID and UserName of every row, in the database's order.
    Rows stored(const QString &columns = QStringLiteral("UserID, UserName"))
    {
        // columns is spliced into the select, so callers can read any column list, e.g. "UserSex"
        // or "UserID, Tech, ID, Remark".
        const ResultSet rows = set.connection().query(kProvider, QStringLiteral("select ") + columns + QStringLiteral(" from employee order by AutoIndex"));
        Rows out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList row;
            // Each value goes through toString, so a NULL reads as a null string, which compares
            // equal to QString() in the expected rows.
            for (int c = 0; c < rows.columnCount(); ++c)
                row << rows.value(r, c).toString();
            out << row;
        }
        return out;
    }

    // context keeps pointers to login, area, modes, settings and this set's connection, so any
    // window opened through it must not outlive the fixture.
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    ShellWindowRegistry registry;
};

// Sets the text directly rather than sending keystrokes.
void type(QWidget *window, const char *name, const QString &text)
{
    child<QLineEdit>(window, name)->setText(text);
}

// The titles of the import sheets, in the list's order; 备注 comes last.
QStringList sheetTitles()
{
    // Taken from EmployeeList, so the tests follow its order; person and with assume the first two
    // titles are the ID and the name.
    return EmployeeList::titles();
}

// A sheet row: ID and name, a choice or a month in the short columns and the other columns from
// their titles, so each lands where it should.
QStringList person(const QString &id, const QString &name)
{
    // Columns that take a choice or a month get a fixed valid value; every other column gets its
    // title followed by the id.
    const QHash<QString, QString> fixed{{S("性别"), S("女")},         {S("文化程度"), S("本科")},
                                        {S("出生年月"), S("1985-06")}, {S("毕业时间"), S("2006-07")},
                                        {S("任职时间"), S("2010-03")}};
    QStringList row{id, name};
    // For id E09 the 技术职称 cell holds 技术职称E09; the import test reads such values back to show that
    // each column was matched by its heading.
    for (int k = 2; k < sheetTitles().size(); ++k)
        row << fixed.value(sheetTitles().at(k), sheetTitles().at(k) + id);
    return row;
}

// The row with the cell under the title replaced.
QStringList with(QStringList row, const QString &title, const QString &text)
{
    // title must be one of sheetTitles(); the cell under it is replaced in the copy that is
    // returned.
    row[sheetTitles().indexOf(title)] = text;
    return row;
}

} // namespace

class TestEmployees : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh answerer per test, so queued answers and shown messages never carry over from one
    // test to the next.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensOnTheFirstRow();
    void addAndChange_data();
    void addAndChange();
    void badInputKeptAndNothingStored_data();
    void badInputKeptAndNothingStored();
    void deleting_data();
    void deleting();
    void exportForAdministratorsOnly_data();
    void exportForAdministratorsOnly();
    void import_data();
    void import();
    void importQuestion();
    void dateCellsOfASheet_data();
    void dateCellsOfASheet();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestEmployees::opensOnTheFirstRow()
{
    EmployeeWindow fixture;
    TfrmOPerInfoEmployee *window = fixture.open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), S("职员信息管理"));
    DataGrid *grid = window->grid();
    // The grid shows a serial-number column first, then every sheet title in order; its first two
    // columns are frozen.
    QCOMPARE(grid->visibleTitles(), QStringList{S("序号")} + sheetTitles());
    QCOMPARE(grid->frozenColumns(), 2);
    QVERIFY(grid->multiSelect());
    QCOMPARE(grid->saveAction()->text(), S("另存为(S&Ave selection as ...)"));
    // On opening, the editor holds the first row and both row buttons are enabled.
    QCOMPARE(child<QLineEdit>(window, "edtUserID")->text(), S("E01"));
    QCOMPARE(child<QLineEdit>(window, "edtUserName")->text(), S("张三"));
    QVERIFY(child<QPushButton>(window, "BtnUserChange")->isEnabled());
    QVERIFY(child<QPushButton>(window, "BtnUserDel")->isEnabled());

    // Another row shows itself; 重  填 empties the editor and disables the row buttons.
    grid->setCurrentRow(1);
    QCOMPARE(child<QLineEdit>(window, "edtUserName")->text(), S("李四"));
    // Clearing empties the editor, including the sex choice, and disables change and delete.
    click(window, "BtnUserClear");
    QVERIFY(child<QLineEdit>(window, "edtUserName")->text().isEmpty());
    QVERIFY(child<QComboBox>(window, "cbxSex")->currentText().isEmpty());
    QVERIFY(!child<QPushButton>(window, "BtnUserChange")->isEnabled());
    QVERIFY(!child<QPushButton>(window, "BtnUserDel")->isEnabled());
    // With 修  改 disabled, a click in the list shows the clicked row again.
    Q_EMIT grid->clicked(grid->model()->index(1, 2));
    // A click reaches the editor while change is disabled; the signal is emitted for row 1, column
    // 2.
    QCOMPARE(child<QLineEdit>(window, "edtUserName")->text(), S("李四"));
    QVERIFY(child<QPushButton>(window, "BtnUserChange")->isEnabled());

    // Its controls in order, as a reviewer reads them, with the editor emptied.
    click(window, "BtnUserClear");
    // The unique_ptr takes the window, so it is deleted at the end of the test, before the fixture
    // its context points into; removing it from the area lets the snapshot cover the window alone.
    std::unique_ptr<QWidget> alone(window);
    fixture.area.removeSubWindow(window);
    test::compareWithGolden(test::windowSnapshot(alone.get()), QStringLiteral("tests/app/golden/employees_window.txt"));
}

void TestEmployees::addAndChange_data()
{
    QTest::addColumn<Rows>("staff");
    QTest::addColumn<int>("row");        // the row shown before the change; -1: an add
    QTest::addColumn<QString>("id");     // typed into 职员编号
    QTest::addColumn<QString>("name");   // typed into 职员姓名
    QTest::addColumn<QString>("message"); // empty: written
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Rows>("stored");

    const Rows two{{S("E01"), S("张三")}, {S("E02"), S("李四")}};
    // ID and name are trimmed before they are stored: "  E03 " is stored as E03.
    QTest::newRow("add") << two << -1 << S("  E03 ") << S(" 王五 ") << QString() << QString()
                         << two + Rows{{S("E03"), S("王五")}};
    // A blank ID is refused, and focus moves to the box named in the focus column.
    QTest::newRow("add without ID") << two << -1 << S("  ") << S("王五") << S("职员编号不能用空!") << S("edtUserID") << two;
    // The ID check ignores case, so e02 clashes with E02 on an add.
    QTest::newRow("add an ID in another case") << two << -1 << S("e02") << S("王五") << S("此员工编号已存在,请重新输入!")
                                               << S("edtUserID") << two;
    // A name of spaces only counts as empty.
    QTest::newRow("add without name") << two << -1 << S("E03") << S(" ") << S("职员姓名不能用空!") << S("edtUserName") << two;
    QTest::newRow("change") << two << 1 << S("E09") << S("李四四") << QString() << QString()
                            << Rows{{S("E01"), S("张三")}, {S("E09"), S("李四四")}};
    QTest::newRow("change without ID") << two << 1 << S("") << S("李四") << S("职员编号不能用空!") << S("edtUserID") << two;
    // On a change, a clash with another row's ID, case ignored, gets its own text and moves the
    // list to that row.
    QTest::newRow("change to another's ID in another case")
        << two << 1 << S("e01") << S("李四") << S("此员工编号有重复,请重新输入!") << S("edtUserID") << two;
    QTest::newRow("change without name") << two << 1 << S("E02") << S("") << S("职员姓名不能用空!") << S("edtUserName") << two;
    // An ID already repeated in the table does not stop a change of the name alone.
    const Rows twice{{S("E01"), S("张三")}, {S("E01"), S("李四")}};
    // Only the IDs of other rows count, so a row whose ID is already repeated can still change its
    // name.
    QTest::newRow("name-only change") << twice << 1 << S("E01") << S("李斯") << QString() << QString()
                                      << Rows{{S("E01"), S("张三")}, {S("E01"), S("李斯")}};
    // Keeping one's own ID in a different case passes, and the ID is stored as typed.
    QTest::newRow("own ID in another case") << two << 1 << S("e02") << S("李四") << QString() << QString()
                                            << Rows{{S("E01"), S("张三")}, {S("e02"), S("李四")}};
}

void TestEmployees::addAndChange()
{
    QFETCH(Rows, staff);
    QFETCH(int, row);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(Rows, stored);

    EmployeeWindow fixture(staff);
    TfrmOPerInfoEmployee *window = fixture.open();
    // Makes the area the active window, so the focus moves the window makes show in
    // QApplication::focusWidget.
    QApplication::setActiveWindow(&fixture.area);
    // A row of -1 means an add: the editor is cleared instead of showing a row.
    if (row >= 0)
        window->grid()->setCurrentRow(row);
    else
        click(window, "BtnUserClear");
    type(window, "edtUserID", id);
    type(window, "edtUserName", name);
    // A sex is chosen, so a written row can be found by UserSex below.
    child<QComboBox>(window, "cbxSex")->setCurrentText(S("女"));
    click(window, row >= 0 ? "BtnUserChange" : "BtnUserAdd");

    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(fixture.stored(), stored);
    if (message.isEmpty()) {
        // Written, trimmed: the list is reloaded and the editor emptied.
        QCOMPARE(window->list()->recordCount(), stored.size());
        QVERIFY(child<QLineEdit>(window, "edtUserID")->text().isEmpty());
        QVERIFY(!child<QPushButton>(window, "BtnUserChange")->isEnabled());
        // The written row carries the chosen sex.
        QVERIFY(fixture.stored(QStringLiteral("UserSex")).contains(QStringList{S("女")}));
    } else {
        // On a refusal, the box named by the message holds the focus.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }
    // After a clash on change, the list shows row 0, the holder of E01, and the ID box has that ID
    // selected.
    if (message == S("此员工编号有重复,请重新输入!")) {
        // The list moved to the row holding the ID, and the editor shows it.
        QCOMPARE(window->grid()->currentRow(), 0);
        // The editor now shows the clashing row's name, not the one typed.
        QCOMPARE(child<QLineEdit>(window, "edtUserName")->text(), S("张三"));
        QCOMPARE(child<QLineEdit>(window, "edtUserID")->selectedText(), S("E01"));
    }
}

void TestEmployees::badInputKeptAndNothingStored_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: the box stops at its column's width
    QTest::addColumn<QString>("kept");
    // The message carries the box's title and the text as typed.
    const QString notADate = S("%1“%2”不是有效的日期，请按 1985-06-15 或 198506 的样式输入！");
    // Month 13, the 30th of February and month 0 are all refused, as a date must name a real day
    // of the calendar.
    QTest::newRow("出生年月 in month 13") << S("edtBirthday") << S("20251340") << notADate.arg(S("出生年月"), S("20251340"))
                                         << S("20251340");
    QTest::newRow("毕业时间 on 30 February") << S("edtGraduateTime") << S("2025-02-30")
                                           << notADate.arg(S("毕业时间"), S("2025-02-30")) << S("2025-02-30");
    QTest::newRow("任职时间 in month 0") << S("edtInTime") << S("201900") << notADate.arg(S("任职时间"), S("201900")) << S("201900");
    // 职员姓名 holds 50 bytes: 25 Chinese characters.
    QTest::newRow("a name longer than its column") << S("edtUserName") << QString(60, u'张') << QString() << QString(25, u'张');
    // The remark box keeps 500 characters of plain ASCII.
    QTest::newRow("a remark longer than its column") << S("memRemark") << QString(600, u'x') << QString() << QString(500, u'x');
}

// A date that names no month of the calendar is said, kept as typed and stored nowhere; a text
// longer than its column is not taken beyond it.
void TestEmployees::badInputKeptAndNothingStored()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    const Rows two{{S("E01"), S("张三")}, {S("E02"), S("李四")}};
    EmployeeWindow fixture(two);
    TfrmOPerInfoEmployee *window = fixture.open();
    QApplication::setActiveWindow(&fixture.area);
    click(window, "BtnUserClear");
    type(window, "edtUserID", S("E03"));
    type(window, "edtUserName", S("王五"));
    // Looked up by object name as a plain QWidget, since the box is either a line edit or a plain
    // text edit.
    QWidget *editor = window->findChild<QWidget *>(box);
    QVERIFY(editor);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->clear();
        // insert, unlike setText, goes through the same path as typing, so the length limit
        // applies while the text arrives.
        line->insert(typed); // as typed or pasted
    } else {
        static_cast<QPlainTextEdit *>(editor)->insertPlainText(typed);
    }
    const auto text = [editor] {
        auto *line = qobject_cast<QLineEdit *>(editor);
        return line ? line->text() : static_cast<QPlainTextEdit *>(editor)->toPlainText();
    };
    // Length cases are cut while typed; date cases keep the whole typed text until saved.
    QCOMPARE(text(), message.isEmpty() ? kept : typed);
    click(window, "BtnUserAdd");
    // A cut text raises no message and is stored as kept in the last row's column.
    if (message.isEmpty()) {
        QVERIFY(m_messages->texts().isEmpty());
        // The remark box writes Remark; the name box writes UserName.
        const QString field = box == S("memRemark") ? S("Remark") : S("UserName");
        QCOMPARE(fixture.stored(field).constLast(), QStringList{kept});
        return;
    }
    // An invalid date shows one message; the box keeps its text and gets the focus, and the table
    // holds only the two seeded rows.
    QCOMPARE(m_messages->texts(), QStringList{message});
    QCOMPARE(text(), kept);
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(fixture.stored(), two);
}

void TestEmployees::deleting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<Rows>("stored");
    // Row 1, the second employee, is selected; OK removes that row only.
    QTest::newRow("confirmed") << int(MsgOk) << Rows{{S("E01"), S("张三")}};
    QTest::newRow("cancelled") << int(MsgCancel) << Rows{{S("E01"), S("张三")}, {S("E02"), S("李四")}};
}

void TestEmployees::deleting()
{
    QFETCH(int, answer);
    QFETCH(Rows, stored);
    EmployeeWindow fixture;
    TfrmOPerInfoEmployee *window = fixture.open();
    window->grid()->setCurrentRow(1);
    // The delete question, which names the selected employee, takes this answer.
    m_messages->answer(answer);
    click(window, "BtnUserDel");
    // The question names the row's employee in its text and has a warning caption with OK and
    // Cancel.
    QCOMPARE(m_messages->last().text(), S("你真的要删除[李四]吗？"));
    QCOMPARE(m_messages->last().caption(), S("警告"));
    QCOMPARE(m_messages->last().request.buttons, MessageButtons::OkCancel);
    // Only OK deletes; either way the list reloads and the editor shows the first row.
    QCOMPARE(fixture.stored(), stored);
    // Either way the list is loaded again (showing its first row) and the editor emptied.
    QCOMPARE(window->list()->recordCount(), stored.size());
    QCOMPARE(child<QLineEdit>(window, "edtUserName")->text(), S("张三"));
}

void TestEmployees::exportForAdministratorsOnly_data()
{
    QTest::addColumn<bool>("administrator"); // the login state's flag: only ShopMan "是" sets it
    QTest::newRow("ShopMan empty") << false;
    QTest::newRow("ShopMan 是") << true;
}

void TestEmployees::exportForAdministratorsOnly()
{
    QFETCH(bool, administrator);
    EmployeeWindow fixture;
    // Set before open, so the window is built with this login state.
    fixture.login.FIsAdmin = administrator;
    TfrmOPerInfoEmployee *window = fixture.open();
    // The export is written into a temporary folder that is removed with dir.
    QTemporaryDir dir;
    const QString file = dir.filePath(S("职员信息.xlsx"));
    QStringList offered;
    // Only an administrator reaches the file dialog, so the handler is armed only then.
    if (administrator)
        test::answerNextFileDialog(file, [&offered](QFileDialog *dialog) {
            // Records the last path part of the suggested file followed by the offered name
            // filters.
            offered = QStringList{dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1)} + dialog->nameFilters();
        });
    // Button2 is the export button.
    click(window, "Button2");
    if (!administrator) {
        // A non-administrator gets this refusal, and no file is written.
        QCOMPARE(m_messages->texts(), QStringList{S("对不起！权限不够，不能执行本操作")});
        QVERIFY(!QFile::exists(file));
    } else {
        QVERIFY(m_messages->texts().isEmpty());
        // The workbook is read back from the chosen path.
        const Rows sheet = SheetReader::read(file);
        QCOMPARE(sheet.size(), 3); // the titles and every row
        // Column 2 holds the name, since column 0 is the serial number and column 1 the ID.
        QCOMPARE(sheet.at(2).value(2), S("李四"));
        // The export writes every row without needing any selected rows.
        QVERIFY(window->grid()->selectedRows().isEmpty());
        // The suggested name, and the workbook first among the types.
        QCOMPARE(offered.value(0), S("职员信息"));
        // The second entry is the first name filter offered, which must contain *.xlsx.
        QVERIFY2(offered.value(1).contains(QLatin1String("*.xlsx")), qPrintable(offered.join(QLatin1Char(';'))));
    }
    // The list's own save item is governed by the module rights alone.
    QVERIFY(window->grid()->saveAction()->isEnabled());
}

void TestEmployees::import_data()
{
    QTest::addColumn<QString>("file");    // the sheet's file name; its extension decides the kind
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages"); // after the question
    QTest::addColumn<Rows>("stored");

    // Every case starts from these two rows; the import test adds two more rows before clicking.
    const Rows before{{S("E01"), S("张三")}, {S("E02"), S("李四")}};
    // Success text; the number of inserted rows fills %1.
    const QString inserted = S("新的数据导入成功！共导入 %1 条记录。");
    const QStringList titles = sheetTitles();
    // MsgYes picks importing new rows only.
    const int yes = MsgYes;

    // The same cases run for a workbook and for a csv file.
    for (const char *kind : {"xlsx", "csv"}) {
        const QString file = S("职员.") + QLatin1String(kind);
        QTest::addRow("%s: one new row", kind) << file << titles << Rows{person(S("E09"), S("王五"))} << yes
                                               << QStringList{inserted.arg(1)} << before + Rows{{S("E09"), S("王五")}};
        // An extra heading and cell values holding quotes and SQL-like text are stored verbatim;
        // the unknown heading is ignored.
        QTest::addRow("%s: headings and values holding quotes", kind)
            << file << titles + QStringList{S("x']\"; drop table employee --")}
            << Rows{person(S("E'7]"), S("O\"Neil'; delete from employee --")) + QStringList{S("'")}} << yes
            << QStringList{inserted.arg(1)} << before + Rows{{S("E'7]"), S("O\"Neil'; delete from employee --")}};
    }
    // The xls file comes ready-made from the test data folder, so no rows are given here.
    QTest::newRow("xls: one new row") << S("one_new.xls") << titles << Rows{} << yes << QStringList{inserted.arg(1)}
                                      << before + Rows{{S("E09"), S("王五")}};
    const QString leftOut = S("\n另有 %1 行未导入：%2。每一行见“详细>>>”。");
    // IDs are trimmed and compared ignoring case, so "e02  " clashes with E02 and is reported as
    // e02.
    QTest::newRow("two IDs already there") << S("a.xlsx") << titles << Rows{person(S("E01"), S("甲")), person(S("e02  "), S("乙"))}
                                           << yes
                                           << QStringList{inserted.arg(0) + leftOut.arg(2).arg(S("2 行的职员编号已存在"))
                                                          + S("\n详细:\n第2行：职员编号“E01”已存在\n第3行：职员编号“e02”已存在")}
                                           << before;
    // The sheet is reported whole: each row left out is named with its reason.
    QTest::newRow("an ID twice in the sheet, one there and one row without ID")
        << S("a.xlsx") << titles
        << Rows{person(S("E05"), S("甲")), person(S("e05"), S("乙")), person(S("E01"), S("丙")), person(S(" "), S("丁")),
                person(S("E06"), S("戊"))}
        << yes
        << QStringList{inserted.arg(2) + leftOut.arg(3).arg(S("1 行的职员编号已存在，1 行的职员编号在表中重复，1 行没有职员编号"))
                       + S("\n详细:\n第3行：职员编号“e05”与第2行重复\n第4行：职员编号“E01”已存在\n第5行：没有职员编号")}
        << before + Rows{{S("E05"), S("甲")}, {S("E06"), S("戊")}};
    // Rows the editor would refuse are named with why; the other rows still come in. Lengths
    // count as the column does: 50 bytes of 职员姓名 hold 25 Chinese characters.
    QTest::newRow("rows the editor would refuse")
        << S("a.xlsx") << titles
        << Rows{person(S("E05"), S(" ")), with(person(S("E06"), S("甲")), S("出生年月"), S("2025-02-30")),
                person(S("E07"), QString(500, u'x')), person(S("E08"), QString(26, u'张')),
                with(person(S("E09"), S("王五")), S("地址"), QString(100, u'址')), with(person(S("E10"), S("乙")), S("任职时间"), S("20251340"))}
        << yes
        << QStringList{inserted.arg(1) + leftOut.arg(5).arg(S("5 行的内容有误"))
                       + S("\n详细:\n第2行：职员姓名不能用空!\n第3行：出生年月“2025-02-30”不是有效的日期，请按 1985-06-15 或 198506 的样式输入！"
                           "\n第4行：职员姓名长 500 字节，本列最多 50 字节\n第5行：职员姓名长 52 字节，本列最多 50 字节"
                           "\n第7行：任职时间“20251340”不是有效的日期，请按 1985-06-15 或 198506 的样式输入！")}
        << before + Rows{{S("E09"), S("王五")}};
    // A code that a spreadsheet program stored as a number of more than 15 digits has lost its
    // last digits: the sheet is refused, as for the exponent form, in both workbook formats. The
    // file reads, so the message names the cell and not the file.
    const QString cutCode = S("第3行[%1]列的“%2”%3，号码已不完整。请在表格中把该列设为文本，改正号码后再导入。");
    // A typed sheet stores number-like cells as numbers in both the xlsx and xls formats.
    for (const char *kind : {"xlsx", "xls"}) {
        const QString file = S("typed.") + QLatin1String(kind);
        // One bad cell refuses the whole sheet: even the valid E09 row is not stored.
        QTest::addRow("%s: an ID of 16 digits stored as a number", kind)
            << file << titles << Rows{person(S("E09"), S("王五")), person(S("6228480012345670"), S("赵七"))} << yes
            << QStringList{cutCode.arg(S("职员编号"), S("6228480012345670"), S("是超过15位的数字"))} << before;
        // An 18-digit number is read back in exponent form, and the message quotes that form.
        QTest::addRow("%s: an ID card number of 18 digits stored as a number", kind)
            << file << titles << Rows{person(S("E09"), S("王五")), with(person(S("E10"), S("赵七")), S("身份证号"), S("330102199001011234"))}
            << yes << QStringList{cutCode.arg(S("身份证号"), S("3.30102199001011e+17"), S("是科学计数法形式"))} << before;
        // A leading apostrophe makes the cell text and is not stored; numbers of 15 digits come in
        // whole.
        QTest::addRow("%s: the same digits stored as texts, and numbers of 15 digits", kind)
            << file << titles
            << Rows{with(with(with(person(S("6228480012345670"), S("赵七")), S("职员编号"), S("'6228480012345670")), S("身份证号"),
                             S("'330102199001011234")),
                        S("电话"), S("13912345678")),
                    with(person(S("622848001234567"), S("钱八")), S("银行帐号"), S("622848001234567"))}
            << yes << QStringList{inserted.arg(2)}
            << before + Rows{{S("6228480012345670"), S("赵七")}, {S("622848001234567"), S("钱八")}};
    }
    QStringList withoutRemark = titles;
    // Dropping the last title removes the 备注 heading.
    withoutRemark.removeLast();
    // The row is cut to 17 cells to match the shortened headings; %path is replaced by the native
    // path before the comparison.
    QTest::newRow("a missing heading") << S("a.xlsx") << withoutRemark << Rows{person(S("E09"), S("王五")).mid(0, 17)} << yes
                                       << QStringList{kExcelFailure + S("\n表格第一行缺少列名“备注”: %path")} << before;
    // A file that is not a workbook gets a file-level message naming the path.
    QTest::newRow("a damaged file") << S("damaged.xlsx") << titles << Rows{} << yes
                                    << QStringList{kExcelFailure + S("\n文件已损坏或不是 Excel 文件: %path")} << before;
    // In a csv file, an ID in exponent form is refused the same way as in a workbook.
    QTest::newRow("an ID in exponent form")
        << S("a.csv") << titles << Rows{person(S("E09"), S("王五")), person(S("3.30102199001011E+17"), S("赵七"))} << yes
        << QStringList{cutCode.arg(S("职员编号"), S("3.30102199001011E+17"), S("是科学计数法形式"))}
        << before;
    // MsgNo picks import-and-update, which answers that the function is disabled and stores
    // nothing.
    QTest::newRow("import and update") << S("a.xlsx") << titles << Rows{person(S("E09"), S("王五"))} << int(MsgNo)
                                       << QStringList{S("本功能暂禁用！")} << before;
    // Closing the question with the title bar still opens the file dialog, yet no message follows
    // and nothing is stored.
    QTest::newRow("title bar") << S("a.xlsx") << titles << Rows{person(S("E09"), S("王五"))} << int(MsgClosed) << QStringList{}
                               << before;
    // Only 返   回 skips the file dialog; the list is not reloaded.
    QTest::newRow("返   回") << QString() << titles << Rows{person(S("E09"), S("王五"))} << int(MsgCancel) << QStringList{} << before;
    // The file dialog gets an empty path, as when cancelled, and nothing follows.
    QTest::newRow("file dialog cancelled") << QString() << titles << Rows{} << yes << QStringList{} << before;
}

void TestEmployees::import()
{
    QFETCH(QString, file);
    QFETCH(QStringList, titles);
    QFETCH(Rows, rows);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(Rows, stored);

    EmployeeWindow fixture;
    TfrmOPerInfoEmployee *window = fixture.open();
    QTemporaryDir dir;
    QString path;
    // The file is made according to its name: a typed sheet, a ready-made xls file, damaged bytes,
    // or TableExport, whose format follows the extension. An empty name leaves path empty.
    if (file.startsWith(S("typed.")))
        test::writeTypedSheet(path = dir.filePath(file), Rows{titles} + rows);
    else if (file.endsWith(QLatin1String(".xls")))
        path = QStringLiteral(QWN_APP_TEST_DATA "/") + file;
    else if (file == S("damaged.xlsx"))
        test::writeFile(path = dir.filePath(file), QByteArray("PK\x03\x04 not a workbook"));
    else if (!file.isEmpty())
        TableExport::save(path = dir.filePath(file), titles, rows);

    // A row added elsewhere meanwhile shows once the import is over, whatever its outcome; a row
    // without an ID hides no new row from the import.
    fixture.insert(S("E03"), S("赵六"));
    // A row without an ID, inserted after the window loaded its list.
    fixture.insert(QString(), S("无编号"));
    // The question's answer is queued before the click, since the question comes first.
    m_messages->answer(answer);
    bool asked = false;
    // Every answer except Cancel leads to the file dialog, so only then is it armed.
    if (answer != MsgCancel)
        test::answerNextFileDialog(path, [&asked](QFileDialog *) { asked = true; });
    // Button3 starts the import.
    click(window, "Button3");

    // The file dialog was shown if and only if the question was not answered Cancel.
    QCOMPARE(asked, answer != MsgCancel);
    QStringList shown; // each message after the question, with its detail under "详细:"
    // The first shown message is the question, so it is skipped here.
    for (const test::ScriptedAnswerer::Shown &message : m_messages->shown().mid(1))
        shown << message.text() + (message.request.detail.isEmpty() ? QString() : S("\n详细:\n") + message.request.detail);
    // messages is modified in place, which is fine since it is a per-row copy.
    QCOMPARE(shown, messages.replaceInStrings(S("%path"), QDir::toNativeSeparators(path)));
    // Rows inserted meanwhile come before the imported ones in AutoIndex order, at positions 2 and
    // 3.
    stored.insert(2, {S("E03"), S("赵六")});
    stored.insert(3, {QString(), S("无编号")});
    QCOMPARE(fixture.stored(), stored);
    // Cancel leaves the list as it was loaded at opening; every other outcome reloads it with all
    // stored rows.
    QCOMPARE(window->list()->recordCount(), answer == MsgCancel ? 2 : stored.size());
    // More than four rows means an import stored at least one row.
    if (stored.size() > 4 && answer == MsgYes) {
        // Every column comes from the heading of its name.
        const Rows all = fixture.stored(QStringLiteral("UserID, Tech, ID, Remark"));
        // The last stored row is the last imported one; its ID ties each column's expected value
        // to its heading.
        const QString id = all.constLast().at(0);
        QCOMPARE(all.constLast(), (QStringList{id, S("技术职称") + id, S("身份证号") + id, S("备注") + id}));
    }
    // The Cancel answer must have been consumed by the question.
    if (answer == MsgCancel)
        QVERIFY(m_messages->pendingAnswers() == 0);
}

void TestEmployees::importQuestion()
{
    EmployeeWindow fixture;
    TfrmOPerInfoEmployee *window = fixture.open();
    // Cancel closes the question with no file dialog; the request it carried is inspected
    // afterwards.
    m_messages->answer(MsgCancel);
    click(window, "Button3");
    const MessageRequest asked = m_messages->last().request;
    QCOMPARE(asked.text, S("系统提示:\n       请 选 择 数 据 的 [ 导 入 方 式 ] ！      \n注澺：选择[导入数并更新数据]，则要覆盖原有消费积分！"));
    QCOMPARE(asked.caption, S("导入数据"));
    QCOMPARE(asked.buttonTexts, (QStringList{S("仅导入新的数据"), S("导入并更新数据"), S("返   回")}));
    // A three-button box with icon index 1 and a 30-second countdown.
    QCOMPARE(asked.kind, int(MsgBoxThreeButtons));
    QCOMPARE(asked.iconIndex, 1);
    QCOMPARE(asked.countdownSeconds, 30);
}

// The date columns of a workbook as openpyxl writes them: a date-time cell at midnight (the form it
// gives every date-time) is the day; with a time of day it is no date, as when typed into a text
// cell.
void TestEmployees::dateCellsOfASheet_data()
{
    QTest::addColumn<QString>("cell"); // in 出生年月, 毕业时间 and 任职时间: "=d:" a date cell, "=t:" a date-time cell
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("detail"); // the closing message's detail

    // Only 出生年月 is named in the detail although all three columns hold the same value.
    const QString noDate = S("第2行：出生年月“1985-06-15 10:30:00”不是有效的日期，请按 1985-06-15 或 198506 的样式输入！");
    // A date cell is stored as the day itself.
    QTest::newRow("date") << S("=d:1985-06-15") << S("1985-06-15") << QString();
    // A date-time cell at midnight counts as its day.
    QTest::newRow("date-time at midnight") << S("=t:1985-06-15 00:00:00") << S("1985-06-15") << QString();
    // A time of day makes the cell refused, and no row is stored.
    QTest::newRow("date-time") << S("=t:1985-06-15 10:30:00") << QString() << noDate;
    // Typed as text, the same value is refused the same way.
    QTest::newRow("a text of date and time") << S("1985-06-15 10:30:00") << QString() << noDate;
}

void TestEmployees::dateCellsOfASheet()
{
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    QFETCH(QString, detail);
    // Builds its own account set without a window; the routines are called directly.
    test::AccountSetFixture set;
    QTemporaryDir dir;
    const QString path = dir.filePath(S("职员.xlsx"));
    // The same cell goes into all three date columns.
    QStringList row = person(S("E09"), S("王五"));
    for (const QString &title : {S("出生年月"), S("毕业时间"), S("任职时间")})
        row = with(row, title, cell);
    // openpyxlWrite returns false when it cannot write the workbook, and the test is skipped.
    if (!test::openpyxlWrite(path, {sheetTitles(), row}))
        QSKIP("openpyxl is not installed (Debian package python3-openpyxl)");
    // readSheet parses the file, checked applies the column widths read from the connection, and
    // insertNew stores whatever passes.
    const ImportOutcome outcome = EmployeeList::insertNew(
        set.connection(), EmployeeList::checked(EmployeeList::readSheet(path), EmployeeList::columnWidths(set.connection())));
    // The detail is given the ID column's title and holds one line per row left out.
    QCOMPARE(outcome.detail(S("职员编号")), detail);
    const ResultSet dates = set.connection().query(kProvider, QStringLiteral("select Birthday, GraduateTime, InTime from employee"));
    // A valid cell gives one stored row; a refused one gives none.
    QCOMPARE(dates.rowCount(), stored.isEmpty() ? 0 : 1);
    // Every date column holds the same day as text.
    for (int c = 0; c < dates.columnCount() && !stored.isEmpty(); ++c)
        QCOMPARE(dates.value(0, c).toString(), stored);
}

QWN_TEST_MAIN(TestEmployees)
#include "tst_employees.moc"
