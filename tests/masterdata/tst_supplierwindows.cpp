/*
 * Drives the supplier list window and its add/change editor as the menu opens them, against an
 * account set seeded with three suppliers. It checks the grid, the search box, the rights-driven
 * buttons, the editor's checks, deletion, export and PDF printing. Each test builds its own
 * SupplierWindow, which seeds the data, shows an MDI area, fills a WindowContext and registers the
 * windows; open() is called only after that. Work inside the modal editor is queued with onEditor
 * before the click or double click that shows it, because the modal runs its own event loop and
 * the click does not return until it closes. The ScriptedAnswerer made in init records every
 * message box and gives the scripted answer, so a test sets answers before it triggers an action
 * and compares what was shown afterwards.
 */
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "masterdata/SupplierSaving.h"
#include "masterdata/TfrmAddSupplyer.h"
#include "masterdata/TfrmBasicInfoSupplyer.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPrinter.h"
#include "platform/sheet/SheetReader.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;
using qwn::test::kLeewayMs;

namespace {

// The supplier list as the menu opens it, over an account set holding three suppliers.
struct SupplierWindow
{
    // Seeds the suppliers through SupplierSaving rather than raw SQL, so each row is written the
    // way the application's own add writes it.
    SupplierWindow()
    {
        SocketConnection &c = set.connection();
        // The insertion order sets the rows the tests lean on under show-all: row 0 is 康达医药 with a
        // payable of 100, row 1 is 华美药业, and row 2 is 康德商贸.
        for (const auto &[name, code, pay] : {std::tuple{"康达医药", "KDYY", 100}, std::tuple{"华美药业", "HMYY", 0},
                                              std::tuple{"康德商贸", "KDSM", 30}}) {
            SupplierRecord record;
            // Every Date-kind column gets the same fixed day, so a test can read a date back
            // (L_ValidTime in changingThroughTheEditor) without depending on today.
            for (const SupplierRecord::Column &column : SupplierRecord::columns()) {
                if (column.kind == SupplierRecord::Kind::Date)
                    record.setDate(column.name, QDate(2024, 5, 3));
            }
            record.setText("Name", QString::fromUtf8(name));
            record.setText("PY_Code", QLatin1String(code));
            record.setText("Receive", QStringLiteral("0"));
            record.setText("Pay", QString::number(pay));
            record.setText("Address", QStringLiteral("东街"));
            SupplierSaving(c, set.login()).add(record);
        }
        login = set.login();
        // Sets the menu-rights string to 74 'Y' characters, so every position reads Y.
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        area.resize(1200, 800);
        area.show();
        area.activateWindow();
        // qFatal rather than a soft check, because the later focus and key-click checks mean
        // nothing in a window that never became active.
        if (!QTest::qWaitForWindowActive(&area))
            qFatal("the window did not become active");
        // The context holds raw pointers to fixture members, so no window opened through it may
        // outlive the fixture.
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &c;
        context.modes = &modes;
        context.settings = &settings;
        // Must run before open(), since open() asks the registry for the menu entry by its
        // caption.
        registerAllWindows(registry);
    }

    TfrmBasicInfoSupplyer *open()
    {
        // Any result other than Created yields nullptr, and every test checks this with QVERIFY
        // before it uses the window.
        if (registry.open(QStringLiteral("供货商设置"), context) != WindowRegistry::Result::Created)
            return nullptr;
        // The window is found by object name among the MDI area's children; qobject_cast gives
        // nullptr if that widget is of another type.
        return qobject_cast<TfrmBasicInfoSupplyer *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmBasicInfoSupplyer")));
    }

    // Writes one UserOperation row for the logged-in user and this menu item; granted is pasted
    // raw as the five flag values in column order, for example "0,1,1,1,0". rights() calls it
    // before open().
    void withhold(const QString &granted)
    {
        set.connection().execute(QStringLiteral("UserQry"),
                                 QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it) "
                                                "values ('%1', '供货商信息', %2)")
                                     .arg(login.FUserID, granted));
    }

    // Members are destroyed in reverse order, so the registry, context and MDI area (and with it
    // the opened windows) go before login and the account set they point to.
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    ShellWindowRegistry registry;
};

// Reads the Name field of each record in record order, so a comparison also checks the order the
// window sorted the list in.
QStringList names(TfrmBasicInfoSupplyer *window)
{
    QStringList shown;
    ClientDataSet *list = window->list();
    for (int row = 0; row < list->recordCount(); ++row)
        shown << list->text(row, list->fieldIndex(QStringLiteral("Name")));
    return shown;
}

bool rowButtonsEnabled(TfrmBasicInfoSupplyer *window)
{
    const bool change = child<QPushButton>(window, "btnChange")->isEnabled();
    const bool remove = child<QPushButton>(window, "btnDelete")->isEnabled();
    // qFatal, because QVERIFY returns void and cannot be used in a function that returns bool.
    if (change != remove)
        qFatal("修改 and 删除 disagree");
    return change;
}

// Runs action on the editor that opens next, once it is active; an editor the action leaves open
// (a failed comparison returns early) is closed, so the test goes on.
void onEditor(std::function<void(QWidget *)> action)
{
    // Registers the handler for the next modal to open; it runs inside the modal's loop while the
    // triggering click is still on the stack.
    test::onNextModal([action](QWidget *editor) {
        // The guard runs on every exit from the handler, including the early return of a failed
        // QCOMPARE, and rejects a still-visible editor so the outer click can return.
        const auto closeLeftOpen = qScopeGuard([editor] {
            if (editor->isVisible())
                static_cast<QDialog *>(editor)->done(QDialog::Rejected);
        });
        // The editor is made active so that key clicks and focusWidget() checks refer to it.
        QApplication::setActiveWindow(editor);
        if (!QTest::qWaitForWindowActive(editor))
            qFatal("the editor did not become active");
        action(editor);
    });
}

int count(SocketConnection &c, const QString &sql)
{
    return c.query(QStringLiteral("UserQry"), sql).rowCount();
}

void typeInto(QWidget *editor, const char *column, const QString &text)
{
    // Focusing first makes this box the one that loses focus later, which is what
    // aBalanceLeftWithoutANumber needs to set off the check on leaving Pay; setText alone sends no
    // key events.
    auto *line = child<QLineEdit>(editor, column);
    line->setFocus();
    line->setText(text);
}

} // namespace

class TestSupplierWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh answerer per test keeps shown() empty at the start of each test; cleanup drops it so
    // it stops intercepting message boxes.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensEmptyAndLists();
    void searchOnEveryKey_data();
    void searchOnEveryKey();
    void rights_data();
    void rights();
    void addingThroughTheEditor();
    void changingThroughTheEditor_data();
    void changingThroughTheEditor();
    void editorRefusalsKeepItOpen_data();
    void editorRefusalsKeepItOpen();
    void aRefusedStatementKeepsTheEditorOpen();
    void aBalanceLeftWithoutANumber();
    void clearingAndGoingBack();
    void deleting_data();
    void deleting();
    void exportsReadBack();
    void previewPrintsTheList();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestSupplierWindows::opensEmptyAndLists()
{
    SupplierWindow fixture;
    TfrmBasicInfoSupplyer *window = fixture.open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("供货商信息"));
    DataGrid *grid = window->grid();
    QCOMPARE(grid->visibleTitles(),
             (QStringList{QStringLiteral("编号"), QStringLiteral("供 应 商"), QStringLiteral("地  址"), QStringLiteral("法人代表"),
                          QStringLiteral("经营范围"), QStringLiteral("经营模式"), QStringLiteral("联系人"), QStringLiteral("电话"),
                          QStringLiteral("邮编"), QStringLiteral("录入日期")}));
    // The window opens without running a query, so the grid starts empty and the row buttons are
    // off.
    QCOMPARE(grid->model()->rowCount(), 0);
    QVERIFY(!rowButtonsEnabled(window));
    QVERIFY(grid->multiSelect());

    // The supplier is marked unused directly in the database after opening, so only the reload
    // done by show-all can see the flag.
    fixture.set.connection().execute(QStringLiteral("UserQry"), QStringLiteral("update SupplyerInfo set DisUse=1 where Name='华美药业'"));
    // Text left in the search box must not narrow show-all: the box is cleared (checked below) and
    // all three suppliers are listed.
    child<QLineEdit>(window, "edtPY_Code")->setText(QStringLiteral("kd"));
    click(window, "btnShowAll");
    // A supplier no longer used is drawn grey, the others in the grid's own colour.
    const auto colour = [grid](int row) { return grid->gridModel()->data(grid->gridModel()->index(row, 1), Qt::ForegroundRole); };
    // Row 1 is 华美药业, the supplier marked DisUse=1 above.
    QCOMPARE(colour(1).value<QBrush>().color(), QColor(128, 128, 128));
    // An invalid variant means the model gives no colour and the grid's own palette is used.
    QVERIFY(!colour(0).isValid());
    QVERIFY(child<QLineEdit>(window, "edtPY_Code")->text().isEmpty());
    QCOMPARE(names(window), (QStringList{QStringLiteral("康达医药"), QStringLiteral("华美药业"), QStringLiteral("康德商贸")}));
    QVERIFY(rowButtonsEnabled(window));
    // Footer row 0 labels the Name column 合计 and puts the record count, 3, under Address.
    QCOMPARE(grid->footerText(0, grid->columnOfField(QStringLiteral("Name"))), QStringLiteral("合计"));
    QCOMPARE(grid->footerText(0, grid->columnOfField(QStringLiteral("Address"))), QStringLiteral("3"));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestSupplierWindows::searchOnEveryKey_data()
{
    QTest::addColumn<QString>("likePrefix");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("rowButtons");
    // With gLikePrefix " % " the key matches anywhere in the code: "y" is in HMYY and KDYY but not
    // in KDSM. The expected order puts 华美药业 first, which is not the key order seen under show-all.
    QTest::newRow("the like prefix finds inside, in the names' order") << QStringLiteral(" % ") << QStringLiteral("y")
                                                                       << QStringList{QStringLiteral("华美药业"), QStringLiteral("康达医药")} << true;
    // Lower-case "kd" still finds the upper-case codes KDYY and KDSM.
    QTest::newRow("prefix in small letters") << QString() << QStringLiteral("kd") << QStringList{QStringLiteral("康达医药"), QStringLiteral("康德商贸")} << true;
    QTest::newRow("narrowed on the next key") << QString() << QStringLiteral("kdy") << QStringList{QStringLiteral("康达医药")} << true;
    // With no match the list is empty and the row buttons are off.
    QTest::newRow("nothing matches") << QString() << QStringLiteral("zz") << QStringList() << false;
}

void TestSupplierWindows::searchOnEveryKey()
{
    QFETCH(QString, likePrefix);
    QFETCH(QString, keys);
    QFETCH(QStringList, shown);
    QFETCH(bool, rowButtons);
    SupplierWindow fixture;
    fixture.settings.gLikePrefix = likePrefix;
    TfrmBasicInfoSupplyer *window = fixture.open();
    auto *box = child<QLineEdit>(window, "edtPY_Code");
    box->setFocus();
    // The box takes entryFieldColor once it has focus.
    QCOMPARE(box->palette().color(QPalette::Base), entryFieldColor());
    // Blanks alone search nothing: the list stays empty.
    QTest::keyClicks(box, QStringLiteral("  "));
    // Blanks alone never run a query: the list stays inactive rather than active and empty.
    QVERIFY(!window->list()->active());
    // Clearing first keeps the two blanks from prefixing the keys typed next.
    box->clear();
    // keyClicks sends one key at a time, so the search runs after each key and the final list
    // reflects the whole text.
    QTest::keyClicks(box, keys);
    QCOMPARE(names(window), shown);
    QCOMPARE(rowButtonsEnabled(window), rowButtons);
}

void TestSupplierWindows::rights_data()
{
    QTest::addColumn<QString>("granted"); // Add_it, delete_it, config_it, print_it, exp_it
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("exports");
    // The flags are in the column order of withhold: Add_it, delete_it, config_it, print_it,
    // exp_it.
    QTest::newRow("everything") << QStringLiteral("1,1,1,1,1") << true << true << true << true << true;
    QTest::newRow("no ADD, no EXP") << QStringLiteral("0,1,1,1,0") << false << true << true << true << false;
    // In every row change and remove move together with delete_it and config_it, so these rows do
    // not tell which of those two flags drives which button.
    QTest::newRow("no CONFIG, DELETE, PRINT") << QStringLiteral("1,0,0,0,1") << true << false << false << false << true;
}

void TestSupplierWindows::rights()
{
    QFETCH(QString, granted);
    QFETCH(bool, add);
    QFETCH(bool, change);
    QFETCH(bool, remove);
    QFETCH(bool, preview);
    QFETCH(bool, exports);
    SupplierWindow fixture;
    fixture.withhold(granted);
    TfrmBasicInfoSupplyer *window = fixture.open();
    QCOMPARE(child<QPushButton>(window, "btnAdd")->isVisible(), add);
    QCOMPARE(child<QPushButton>(window, "btnChange")->isVisible(), change);
    QCOMPARE(child<QPushButton>(window, "btnDelete")->isVisible(), remove);
    QCOMPARE(window->grid()->previewAction()->isEnabled(), preview);
    QCOMPARE(child<QPushButton>(window, "btnExport")->isEnabled(), exports);
    QCOMPARE(window->grid()->saveAction()->isEnabled(), exports);
    // Opening the window writes the module rights into the shared login, so ADD appears in
    // gModuleRights only when adding is granted.
    QCOMPARE(fixture.login.gModuleRights.contains(QStringLiteral("ADD")), add);
}

void TestSupplierWindows::addingThroughTheEditor()
{
    SupplierWindow fixture;
    SocketConnection &c = fixture.set.connection();
    TfrmBasicInfoSupplyer *window = fixture.open();
    bool opened = false;
    // The handler captures locals by reference; that is only valid because it runs inside the
    // modal loop entered by the click below.
    onEditor([&](QWidget *editor) {
        opened = true;
        QCOMPARE(editor->windowTitle(), QStringLiteral("供货商信息"));
        QCOMPARE(child<QLabel>(editor, "lblState")->text(), QStringLiteral("添加中..."));
        // In add mode the editor starts with zero balances, an empty 上岗 combo and today's entry
        // date.
        QCOMPARE(child<QLineEdit>(editor, "Pay")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(editor, "Receive")->text(), QStringLiteral("0"));
        QCOMPARE(child<QComboBox>(editor, "C_ManShangGang")->currentText(), QString());
        QCOMPARE(child<QDateEdit>(editor, "lrrq")->date(), QDate::currentDate());
        // The name is typed with blanks around it; the stored and listed name is checked without
        // them.
        typeInto(editor, "Name", QStringLiteral(" 新华药房 "));
        QCOMPARE(child<QLineEdit>(editor, "Name")->palette().color(QPalette::Base), entryFieldColor());
        // Enter moves on to the next box, and leaving the name sets its pinyin code.
        QTest::keyClick(child<QLineEdit>(editor, "Name"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(editor, "PY_Code"));
        QCOMPARE(child<QLineEdit>(editor, "PY_Code")->text(), QStringLiteral("XHYF"));
        typeInto(editor, "Pay", QStringLiteral("88.5"));
        child<QComboBox>(editor, "C_ManWeiTuo")->setCurrentText(QStringLiteral("有"));
        child<QCheckBox>(editor, "isSyqy")->setChecked(true);
        click(editor, "btnSave");
        // A successful save hides the editor.
        QVERIFY(!editor->isVisible());
    });
    click(window, "btnAdd");
    QVERIFY(opened);
    QVERIFY(m_messages->shown().isEmpty());
    // The list shows every supplier by key and stands on the new one.
    QCOMPARE(window->list()->commandText(), QStringLiteral("Select * from SupplyerInfo order by Supplyer_ID"));
    QCOMPARE(window->list()->fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("新华药房"));
    QCOMPARE(window->grid()->currentRow(), 3);
    QVERIFY(rowButtonsEnabled(window));
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo where Name='新华药房' and PY_Code='XHYF' and Pay=88.5 "
                                     "and C_ManWeiTuo='有' and isSyqy=1")),
             1);
    // Adding also books the opening payable in SupplyerDetail as a 建帐 row carrying the typed 88.5.
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerDetail where Pay_Type='建帐' and Pay=88.5")), 1);
}

void TestSupplierWindows::changingThroughTheEditor_data()
{
    QTest::addColumn<QString>("stored"); // the payable before the change
    QTest::addColumn<QString>("typed");  // the payable typed; empty: left as shown
    QTest::addColumn<double>("payable"); // afterwards
    // Stored 30, typed 250: the payable becomes 250 and one 更改帐款 row of 250 is booked.
    QTest::newRow("the payable and the contact") << "30" << "250" << 250.0;
    // A payable adds up stock-ins of four places; a save of the contact alone keeps it whole and
    // books no change nobody typed.
    QTest::newRow("the contact alone, a payable of four places") << "1234.5678" << "" << 1234.5678;
}

void TestSupplierWindows::changingThroughTheEditor()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(double, payable);
    SupplierWindow fixture;
    SocketConnection &c = fixture.set.connection();
    // The stored value is pasted into the statement as a bare number, so the four-place case is
    // stored exactly.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("update SupplyerInfo set Pay=%1 where Name='康德商贸'").arg(stored));
    TfrmBasicInfoSupplyer *window = fixture.open();
    click(window, "btnShowAll");
    // Row 2 is 康德商贸.
    window->grid()->setCurrentRow(2);
    // The key is kept to check that after the save the list stands on the same supplier again.
    const qint64 id = window->list()->fieldByName(QStringLiteral("Supplyer_ID")).asInteger();
    bool opened = false;
    onEditor([&](QWidget *editor) {
        opened = true;
        QCOMPARE(child<QLabel>(editor, "lblState")->text(), QStringLiteral("修改中..."));
        QCOMPARE(child<QLineEdit>(editor, "Name")->text(), QStringLiteral("康德商贸"));
        QCOMPARE(child<QLineEdit>(editor, "Pay")->text(), stored);
        QCOMPARE(child<QDateEdit>(editor, "L_ValidTime")->date(), QDate(2024, 5, 3));
        if (!typed.isEmpty())
            typeInto(editor, "Pay", typed);
        typeInto(editor, "C_Man", QStringLiteral("王五"));
        click(editor, "btnSave");
    });
    // A double click on a list with rows opens the change.
    Q_EMIT window->grid()->doubleClicked(window->grid()->model()->index(2, 1));
    QVERIFY(opened);
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(window->list()->fieldByName(QStringLiteral("Supplyer_ID")).asInteger(), id);
    QCOMPARE(window->list()->fieldByName(QStringLiteral("C_Man")).asString(), QStringLiteral("王五"));
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select Pay from SupplyerInfo where Supplyer_ID=%1").arg(id)).value(0, 0).toDouble(),
             payable);
    // The ledger books a change only where the payable was typed, at what was typed.
    const ResultSet changes = c.query(QStringLiteral("UserQry"),
                                      QStringLiteral("select Pay from SupplyerDetail where Pay_Type='更改帐款' and Supplyer_ID=%1").arg(id));
    // The second data row typed no payable, so no ledger row is expected at all.
    QCOMPARE(changes.rowCount(), typed.isEmpty() ? 0 : 1);
    if (!typed.isEmpty())
        QCOMPARE(changes.value(0, 0).toDouble(), payable);
}

void TestSupplierWindows::editorRefusalsKeepItOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("receive");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    // A name of one blank counts as empty, and focus goes back to Name.
    QTest::newRow("no name") << QStringLiteral(" ") << QStringLiteral("0") << QStringLiteral("供应商不能为空值！") << QStringLiteral("Name");
    // The receivable left empty is refused; where focus goes is not checked for this case.
    QTest::newRow("no receivable") << QStringLiteral("新") << QString() << QStringLiteral("当前应收不能为空值！") << QString();
    // 华美药业 is one of the seeded suppliers.
    QTest::newRow("a known name") << QStringLiteral("华美药业") << QStringLiteral("0") << QStringLiteral("此供应商已存在,请重新输入!")
                                  << QStringLiteral("Name");
}

void TestSupplierWindows::editorRefusalsKeepItOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, receive);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    SupplierWindow fixture;
    TfrmBasicInfoSupplyer *window = fixture.open();
    onEditor([&](QWidget *editor) {
        auto *dialog = qobject_cast<TfrmAddSupplyer *>(editor);
        typeInto(editor, "Name", name);
        // Set without focusing, so no focus-leave check runs on Receive.
        child<QLineEdit>(editor, "Receive")->setText(receive);
        click(editor, "btnSave");
        // Exactly one message: a refusal shows one box and no follow-up.
        QCOMPARE(m_messages->texts(), QStringList{message});
        QVERIFY(editor->isVisible());
        // A refusal leaves the editor in add mode, so a corrected save still adds.
        QCOMPARE(dialog->mode(), TfrmAddSupplyer::Mode::Add);
        if (!focused.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        click(editor, "btnBack");
    });
    click(window, "btnAdd");
    // Still three rows: no refusal wrote anything.
    QCOMPARE(count(fixture.set.connection(), QStringLiteral("select * from SupplyerInfo")), 3);
}

void TestSupplierWindows::aRefusedStatementKeepsTheEditorOpen()
{
    SupplierWindow fixture;
    SocketConnection &c = fixture.set.connection();
    // Dropping the ledger table makes the save's ledger write fail.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("drop table SupplyerDetail"));
    TfrmBasicInfoSupplyer *window = fixture.open();
    onEditor([&](QWidget *editor) {
        typeInto(editor, "Name", QStringLiteral("新华药房"));
        click(editor, "btnSave");
        QCOMPARE(m_messages->shown().size(), 1);
        QCOMPARE(m_messages->last().caption(), QStringLiteral("错误"));
        QVERIFY(editor->isVisible());
        QCOMPARE(qobject_cast<TfrmAddSupplyer *>(editor)->mode(), TfrmAddSupplyer::Mode::Add);
        QCOMPARE(child<QLabel>(editor, "lblState")->text(), QStringLiteral("添加中..."));
        click(editor, "btnBack");
    });
    click(window, "btnAdd");
    // No supplier row survives the failed save, even though the SupplyerInfo insert is not the
    // statement that touches the dropped table.
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo where Name='新华药房'")), 0);
}

void TestSupplierWindows::aBalanceLeftWithoutANumber()
{
    SupplierWindow fixture;
    TfrmBasicInfoSupplyer *window = fixture.open();
    onEditor([&](QWidget *editor) {
        // "12a" is not a number; moving focus to C_Man sets off the check on leaving Pay.
        typeInto(editor, "Pay", QStringLiteral("12a"));
        child<QLineEdit>(editor, "C_Man")->setFocus();
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("输入的不是一个有效数量，请重输！")});
        // After the message, focus is put back on Pay.
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(editor, "Pay"));
        click(editor, "btnBack");
    });
    click(window, "btnAdd");
}

void TestSupplierWindows::clearingAndGoingBack()
{
    SupplierWindow fixture;
    TfrmBasicInfoSupplyer *window = fixture.open();
    // Show-all leaves row 0, 康达医药 with payable 100, current, so btnChange opens the editor on it.
    click(window, "btnShowAll");
    onEditor([&](QWidget *editor) {
        auto *dialog = qobject_cast<TfrmAddSupplyer *>(editor);
        child<QCheckBox>(editor, "isSyqy")->setChecked(true);
        child<QComboBox>(editor, "L_BusisCope")->setCurrentText(QStringLiteral("药品"));
        // Clear resets every box to the add-mode defaults even though the editor was opened to
        // change a record.
        click(editor, "btnClear");
        QVERIFY(child<QLineEdit>(editor, "Name")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(editor, "Pay")->text(), QStringLiteral("0"));
        QCOMPARE(child<QComboBox>(editor, "C_ManShangGang")->currentText(), QString());
        QCOMPARE(child<QDateEdit>(editor, "Gys_htjsrq")->date(), QDate::currentDate());
        QVERIFY(!child<QCheckBox>(editor, "isSyqy")->isChecked());
        click(editor, "btnBack");
        QVERIFY(!editor->isVisible());
        // Going back hides the editor, sets the mode to None, blanks the state label and disables
        // Save.
        QCOMPARE(dialog->mode(), TfrmAddSupplyer::Mode::None);
        QVERIFY(child<QLabel>(editor, "lblState")->text().isEmpty());
        QVERIFY(!child<QPushButton>(editor, "btnSave")->isEnabled());
    });
    click(window, "btnChange");
    // The payable of 100 is still stored: clearing and going back saved nothing.
    QCOMPARE(count(fixture.set.connection(), QStringLiteral("select * from SupplyerInfo where Pay=100")), 1);
}

void TestSupplierWindows::deleting_data()
{
    QTest::addColumn<bool>("stocked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("refusal");
    const QStringList all = {QStringLiteral("康达医药"), QStringLiteral("华美药业"), QStringLiteral("康德商贸")};
    // The answer is given to the confirmation box; MsgCancel stops the deletion before any check.
    QTest::newRow("cancelled") << false << int(MsgCancel) << all << QString();
    // A Stock row naming the supplier makes the window refuse after the confirmation, with a
    // second message.
    QTest::newRow("named by a stock batch") << true << int(MsgOk) << all << QStringLiteral("库存中有(或相关)此供货商的商品，不能删除?");
    QTest::newRow("deleted") << false << int(MsgOk) << QStringList{QStringLiteral("康达医药"), QStringLiteral("康德商贸")} << QString();
}

void TestSupplierWindows::deleting()
{
    QFETCH(bool, stocked);
    QFETCH(int, answer);
    QFETCH(QStringList, after);
    QFETCH(QString, refusal);
    SupplierWindow fixture;
    SocketConnection &c = fixture.set.connection();
    TfrmBasicInfoSupplyer *window = fixture.open();
    click(window, "btnShowAll");
    // Row 1 is 华美药业, the name expected in the confirmation text.
    window->grid()->setCurrentRow(1);
    if (stocked) {
        // The stock row is inserted with the current record's Supplyer_ID, read back as text from
        // the list.
        c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Stock (Stock_ID, Supplyer_ID) values (1, ")
                                                 + window->list()->fieldByName(QStringLiteral("Supplyer_ID")).asString() + QLatin1Char(')'));
    }
    m_messages->answer(answer);
    click(window, "btnDelete");
    QCOMPARE(m_messages->shown().first().text(), QStringLiteral("提醒:\n你真的要删除[华美药业]吗？"));
    QCOMPARE(m_messages->shown().first().caption(), QStringLiteral("警告"));
    // Messages after the confirmation: none when cancelled or deleted, the refusal text when stock
    // refers to the supplier.
    QCOMPARE(m_messages->texts().mid(1), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(names(window), after);
    // Even a completed deletion leaves the three ledger rows booked when the suppliers were
    // seeded.
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerDetail")), 3); // the ledger keeps every row
}

void TestSupplierWindows::exportsReadBack()
{
    SupplierWindow fixture;
    TfrmBasicInfoSupplyer *window = fixture.open();
    click(window, "btnShowAll");
    QTemporaryDir dir;

    // The popup's save: the selected rows, the type's extension added to the typed name.
    DataGrid *grid = window->grid();
    // Rows 0 and 2 are selected, so the popup save writes a header row and two supplier rows.
    grid->selectionModel()->clearSelection();
    grid->selectRow(0);
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString suggested;
    QStringList filters;
    // The dialog is answered with a name that has no extension; choosing the last filter makes the
    // save append .xlsx, which is the file read below.
    test::answerNextFileDialog(dir.filePath(QStringLiteral("selected")), [&](QFileDialog *dialog) {
        suggested = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        filters = dialog->nameFilters();
        dialog->selectNameFilter(filters.last());
    });
    grid->saveAction()->trigger();
    // The dialog suggests Drugfile1 and offers five filters, the last one for xlsx.
    QCOMPARE(suggested, QStringLiteral("Drugfile1"));
    QCOMPARE(filters.size(), 5);
    QVERIFY(filters.last().contains(QStringLiteral("*.xlsx")));
    const QList<QStringList> saved = SheetReader::read(dir.filePath(QStringLiteral("selected.xlsx")));
    QCOMPARE(saved.size(), 3);
    // Column 1 holds the grid's titles and names: the header 供 应 商, then the two selected
    // suppliers in row order.
    QCOMPARE(saved.at(0).at(1), QStringLiteral("供 应 商"));
    QCOMPARE(saved.at(1).at(1), QStringLiteral("康达医药"));
    QCOMPARE(saved.at(2).at(1), QStringLiteral("康德商贸"));

    // 输出Execl: the whole list under its field names, the title in row 1.
    test::answerNextFileDialog(dir.filePath(QStringLiteral("list")));
    click(window, "btnExport");
    const QList<QStringList> sheet = SheetReader::read(dir.filePath(QStringLiteral("list.xlsx")));
    QCOMPARE(sheet.at(0).at(1), QStringLiteral("Title"));
    QVERIFY(sheet.at(2).contains(QStringLiteral("Supplyer_ID")));
    // Six rows: the title in row 0 and the field names in row 2, with the three suppliers after
    // them.
    QCOMPARE(sheet.size(), 6);
    QVERIFY(m_messages->last().text().startsWith(QStringLiteral("数据成功导出")));
}

void TestSupplierWindows::previewPrintsTheList()
{
    SupplierWindow fixture;
    TfrmBasicInfoSupplyer *window = fixture.open();
    click(window, "btnShowAll");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    // The grid's printer writes the list straight to a PDF file, with no preview window shown.
    QVERIFY(window->grid()->printer()->savePdf(window->grid(), path));
    QProcess pdftotext;
    // pdftotext from the build-time PDFTOTEXT path writes the page text to stdout ("-"), and
    // -layout keeps the columns on their lines.
    pdftotext.start(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(kLeewayMs));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // The printout carries today's date as yyyy-MM-dd; on failure the extracted text is printed to
    // show what came out.
    QVERIFY2(text.contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("康德商贸")));
}

QWN_TEST_MAIN(TestSupplierWindows)
#include "tst_supplierwindows.moc"
