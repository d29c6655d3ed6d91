/*
 * Qt Test suite that drives the VIP card-type and member windows through the shell's window
 * registry, against an account set that MemberWindows seeds afresh for each test. A test builds a
 * MemberWindows and opens a window by its menu caption. It then scripts every modal before the
 * click that opens it, because the dialog runs inside that click: the editor via onDialog, input
 * boxes via answerNextInput, file and credential dialogs via the support helpers, and message-box
 * answers queued on m_messages. After the click it checks the recorded message texts, the window's
 * list (command text, rows, enabled buttons) and the stored rows read back with cell.
 */
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/CredentialCheck.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "masterdata/TfrmAddVIPtype.h"
#include "masterdata/TfrmBasicInfoCustomer.h"
#include "masterdata/TfrmBasicInfoViptype.h"
#include "masterdata/TfrmCustomerInf.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/ReportPreview.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUsers.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/CredentialsAnswerer.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;
using qwn::test::kLeewayMs;

namespace {

// Passed as the first argument of every execute and query this suite sends over the fixture's
// connection.
const QString kSql = QStringLiteral("UserQry");

// The shell's window registry over an account set with two card types, three members (one of
// them with its card disabled) and a cashier.
struct MemberWindows
{
    // Seeds the rows before any window opens, so lists, footers and searches see them. Then it
    // installs the credential check, prepares the login and shows the MDI area, which must become
    // the active window for focus and key tests.
    MemberWindows()
    {
        // The same connection is handed to the windows through context, so rows inserted here and
        // rows saved by the windows are read back through one connection.
        SocketConnection &c = set.connection();
        // Two types share a rate of 90, and only 银卡 uses the member price. 张三 (8001) is 金卡,
        // consumed 250, count 100, 2 points, receivable 12.5. 李四 (8002) names 铜卡, which is not in
        // viptype, and is disabled. 王五 (9001) has no type and a count of 0. Several tests depend
        // on exactly these values.
        for (const char *statement :
             {"insert into viptype (vipName,zk,isusehy,remark) values ('金卡',90,0,'九折')",
              "insert into viptype (vipName,zk,isusehy,remark) values ('银卡',90,1,'会员价')",
              "insert into Customer (PY_Code,Name,InsureID,CarID,vipname,Consume,CountPoint,ConsumePoint,DisCount,Useable,Receive) "
              "values ('ZS','张三','8001','B1','金卡',250,100,2,90,1,12.5)",
              "insert into Customer (PY_Code,Name,InsureID,CarID,vipname,Consume,CountPoint,ConsumePoint,DisCount,Useable) "
              "values ('LS','李四','8002','B2','铜卡',150,100,1,100,0)",
              "insert into Customer (PY_Code,Name,InsureID,CarID,Consume,CountPoint,ConsumePoint,DisCount,Useable) "
              "values ('WW','王五','9001','C1',80,0,0,100,1)"})
            c.execute(kSql, QString::fromUtf8(statement));
        // The cashier CASH with password cash1 is the user that settingTheDiscount expects to be
        // refused as no administrator.
        test::addUser(c, QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {1});
        // The check reads users from this connection, so the destructor clears it before the
        // connection, owned by set, is destroyed.
        setCredentialCheck(userInfoCredentialCheck(c));
        login = set.login();
        // Every one of the 74 positions of the rights string is 'Y'. The admin flag stays as
        // set.login() returned it; exportingTheList overrides it.
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        area.resize(1200, 800);
        area.show();
        area.activateWindow();
        // Without an active top-level window, key clicks and QApplication::focusWidget checks in
        // the tests would not reach the windows.
        if (!QTest::qWaitForWindowActive(&area))
            qFatal("the window did not become active");
        // Every pointer refers to a member of this struct, so a window opened with this context
        // must not outlive the fixture. The members are destroyed from registry up to set, so the
        // area and windows parented to it go before login and the connection.
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &c;
        context.modes = &modes;
        context.settings = &settings;
        // The registry opens windows by menu caption only after the shell's windows have been
        // registered here.
        registerAllWindows(registry);
    }
    // Leaves no credential check bound to this fixture's connection once it is gone.
    ~MemberWindows() { setCredentialCheck({}); }

    // Returns nullptr both when the registry reports anything but Created and when the window
    // found under the component name is not a T. A second open of a window still present therefore
    // fails, which is why f3CyclesTheSearchType deletes the first one before reopening.
    template <typename T>
    T *open(const QString &menuItem, const QString &component)
    {
        if (registry.open(menuItem, context) != WindowRegistry::Result::Created)
            return nullptr;
        return qobject_cast<T *>(ShellWindowRegistry::findWindow(&area, component));
    }
    TfrmBasicInfoCustomer *members()
    {
        // The menu caption picks the registry entry; the object name finds the created subwindow
        // in the area.
        return open<TfrmBasicInfoCustomer>(QStringLiteral("客户/会员信息设置"), QStringLiteral("frmBasicInfoCustomer"));
    }
    TfrmBasicInfoViptype *cardTypes()
    {
        return open<TfrmBasicInfoViptype>(QStringLiteral("VIP卡类型设置"), QStringLiteral("frmBasicInfoVIPType"));
    }

    // Reads the first column of the first row. An empty result gives "(no row)" and an SQL NULL
    // gives "NULL", so neither can be confused with an empty string in a comparison.
    QString cell(const QString &sql)
    {
        const ResultSet rows = set.connection().query(kSql, sql);
        if (rows.rowCount() == 0)
            return QStringLiteral("(no row)");
        return rows.isNull(0, 0) ? QStringLiteral("NULL") : rows.value(0, 0).toString();
    }

    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    ShellWindowRegistry registry;
};

// Looks the widget up by object name inside the window.
bool enabled(QWidget *window, const char *name)
{
    return child<QWidget>(window, name)->isEnabled();
}

// Collects the shown text of one field for each record in the dataset's current order, so a
// comparison sees the list as the window displays it.
QStringList column(ClientDataSet *list, const char *field)
{
    QStringList shown;
    for (int row = 0; row < list->recordCount(); ++row)
        shown << list->text(row, list->fieldIndex(QLatin1String(field)));
    return shown;
}

// Runs action on the dialog that opens next, once it is active; a dialog the action leaves open
// (a failed comparison returns early) is closed, so the test goes on.
void onDialog(std::function<void(QWidget *)> action)
{
    // onNextModal handles only the next modal dialog, so onDialog must be called before the click
    // that opens it; the click returns once the dialog is closed.
    test::onNextModal([action](QWidget *dialog) {
        // A failed QCOMPARE returns from action early. The guard then rejects a dialog still
        // visible, so the modal loop ends, the click returns and the failure is reported instead
        // of hanging.
        const auto closeLeftOpen = qScopeGuard([dialog] {
            if (dialog->isVisible())
                static_cast<QDialog *>(dialog)->done(QDialog::Rejected);
        });
        // Key clicks and focus checks inside action need the dialog, not the MDI area, to be the
        // active window.
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            qFatal("the dialog did not become active");
        action(dialog);
    });
}

// Types into the input box that opens next and presses 确定, or 取消 when cancel is set.
void answerNextInput(const QString &typed, bool cancel = false, QString *caption = nullptr, QString *prompt = nullptr)
{
    // The lambda runs later, inside the click, so it captures by value. The caption and prompt
    // pointers are written only then, so the caller's strings must live until after the click, as
    // settingTheCount's locals do.
    onDialog([=](QWidget *dialog) {
        if (caption)
            *caption = dialog->windowTitle();
        if (prompt)
            *prompt = child<QLabel>(dialog, "Prompt")->text();
        child<QLineEdit>(dialog, "Value")->setText(typed);
        // Clicks by object name; the cancel flag lets settingTheCount check what a cancelled box
        // reports.
        click(dialog, cancel ? "CancelButton" : "OKButton");
    });
}

QLineEdit *line(QWidget *editor, const char *name)
{
    return child<QLineEdit>(editor, name);
}

// Puts the focus into a box, types the text and leaves the box for the next one.
void typeAndLeave(QWidget *editor, const char *name, const QString &text)
{
    // The focus goes in first so that the Tab really leaves the box and triggers its leave
    // handling. In addingAMember, leaving a consumption of 500 with the default count of 100 shows
    // 5 points.
    QLineEdit *box = line(editor, name);
    box->setFocus();
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Tab);
}

QString pdfText(const QString &path)
{
    QProcess pdftotext;
    // The PDFTOTEXT tool path is given at build time. "-layout" keeps the columns on their lines,
    // and "-" sends the text to standard output.
    pdftotext.start(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most kLeewayMs; if the tool does not start or finish, whatever it wrote so far,
    // possibly nothing, is returned and the containment checks fail with the text printed.
    pdftotext.waitForFinished(kLeewayMs);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestMemberWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every test function and every data row, so queued answers and
    // recorded messages never carry over between rows.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void cardTypeListOpensWhole();
    void addingACardType();
    void cardTypeRefusals_data();
    void cardTypeRefusals();
    void changingACardTypeWithTheMemberPrice();
    void deletingACardType_data();
    void deletingACardType();

    void memberListOpensEmpty();
    void f3CyclesTheSearchType();
    void searchesByType_data();
    void searchesByType();
    void addingAMember();
    void changingAMember();
    void editorRefusals_data();
    void editorRefusals();
    void editorResetAndBack();
    void storedRestsOpenAsPlainFigures_data();
    void storedRestsOpenAsPlainFigures();
    void deletingAMember();
    void recalculatingPoints_data();
    void recalculatingPoints();
    void settingTheCount_data();
    void settingTheCount();
    void enablingAndDisablingAll();
    void settingTheDiscount_data();
    void settingTheDiscount();
    void printingTheList();
    void exportingTheList_data();
    void exportingTheList();
    void importAnswers_data();
    void importAnswers();

private:
    // Records every message box shown and answers each from the queue filled by answer(); tests
    // read it through shown, texts and last.
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

// ---- card types ------------------------------------------------------------------------------

void TestMemberWindows::cardTypeListOpensWhole()
{
    // Builds a new fixture per test, so every test starts from the seeded rows.
    MemberWindows w;
    TfrmBasicInfoViptype *window = w.cardTypes();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("VIP卡类型设置"));
    DataGrid *grid = window->grid();
    // The card-type list opens at once with all types, unlike the member list, which opens empty.
    QCOMPARE(window->list()->commandText(), QStringLiteral("Select * from viptype "));
    QCOMPARE(grid->visibleTitles(), (QStringList{QStringLiteral("编号"), QStringLiteral("VIP卡名称"), QStringLiteral("折扣率(%)"),
                                                 QStringLiteral("是否使用会员价"), QStringLiteral("备注")}));
    QCOMPARE(grid->footerText(0, 1), QStringLiteral("合计"));
    // The footer count 2 is the two seeded types.
    QCOMPARE(grid->footerText(0, 2), QStringLiteral("2"));
    QVERIFY(enabled(window, "bConfig") && enabled(window, "BtnSupplyerDel"));
    // A second instance built straight from the context, outside the registry, gives the golden
    // snapshot a freshly shown window unaffected by the first one's state.
    TfrmBasicInfoViptype alone(w.context);
    alone.show();
    test::compareWithGolden(test::windowSnapshot(&alone), QStringLiteral("tests/masterdata/golden/viptypes.txt"));

    // The popup's save suggests its own name and offers the types in its own order.
    QTemporaryDir dir;
    QString suggested;
    QStringList filters;
    // The handler runs when the save dialog opens during trigger(); it records the suggested file
    // name and filters, and the helper answers with a path in the temporary directory.
    test::answerNextFileDialog(dir.filePath(QStringLiteral("types")), [&](QFileDialog *dialog) {
        suggested = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        filters = dialog->nameFilters();
    });
    grid->saveAction()->trigger();
    // The suggested name is compared exactly as the window proposes it.
    QCOMPARE(suggested, QStringLiteral("Drugfile1"));
    QCOMPARE(filters.size(), 5);
    // Five filters, text first and xlsx last; exportingTheList expects xlsx first in the member
    // window's own export.
    QVERIFY(filters.first().contains(QStringLiteral("*.txt")) && filters.last().contains(QStringLiteral("*.xlsx")));
}

void TestMemberWindows::addingACardType()
{
    MemberWindows w;
    TfrmBasicInfoViptype *window = w.cardTypes();
    bool opened = false;
    // Queued before bAdd; opened proves the editor appeared at all, since a handler that never ran
    // would check nothing.
    onDialog([&](QWidget *editor) {
        opened = true;
        QCOMPARE(editor->windowTitle(), QStringLiteral("VIP卡类型"));
        test::compareWithGolden(test::windowSnapshot(editor), QStringLiteral("tests/masterdata/golden/viptypeeditor.txt"));
        QCOMPARE(child<QLabel>(editor, "lblState")->text(), QStringLiteral("添加中..."));
        auto *rate = child<QSpinBox>(editor, "edtzk");
        // A new type starts with a rate of 0.
        QCOMPARE(rate->value(), 0);
        line(editor, "EdtvipName")->setText(QStringLiteral("钻石卡"));
        rate->setValue(85);
        // The member price gives no discount of its own; taking the tick away keeps the rate.
        child<QCheckBox>(editor, "edtisusehy")->setChecked(true);
        // Ticking the member price forces the rate to 100. Unticking keeps the 100 instead of
        // restoring the 85 typed before, so the stored zk is 100.
        QCOMPARE(rate->value(), 100);
        child<QCheckBox>(editor, "edtisusehy")->setChecked(false);
        QCOMPARE(rate->value(), 100);
        // The surrounding blanks are dropped on save: the row reads back as 原价.
        line(editor, "edtremark")->setText(QStringLiteral(" 原价 "));
        click(editor, "btnSave");
        QVERIFY(!editor->isVisible());
    });
    click(window, "bAdd");
    QVERIFY(opened);
    QVERIFY(m_messages->shown().isEmpty());
    // After an add the list is reopened ordered by aID, and the current row 2 is the new third
    // type, aID 3.
    QCOMPARE(window->list()->commandText(), QStringLiteral("Select * from viptype order by aID"));
    QCOMPARE(window->grid()->currentRow(), 2);
    QCOMPARE(w.cell(QStringLiteral("select vipName||'|'||zk||'|'||isusehy||'|'||remark from viptype where aID=3")),
             QStringLiteral("钻石卡|100|0|原价"));
}

void TestMemberWindows::cardTypeRefusals_data()
{
    // change picks the button: bConfig edits the current row 0, 金卡; otherwise bAdd.
    QTest::addColumn<bool>("change");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // A name of blanks alone counts as empty.
    QTest::newRow("add without a name") << false << QStringLiteral("  ") << QStringLiteral("VIP卡名称不能为空值！");
    QTest::newRow("add a known name") << false << QStringLiteral("银卡") << QStringLiteral("此VIP卡名称已存在,请重新输入!");
    // Renaming 金卡 to the existing 银卡 is refused just as adding it is.
    QTest::newRow("rename to another type's name") << true << QStringLiteral("银卡") << QStringLiteral("此VIP卡名称已存在,请重新输入!");
}

void TestMemberWindows::cardTypeRefusals()
{
    QFETCH(bool, change);
    QFETCH(QString, name);
    QFETCH(QString, message);
    MemberWindows w;
    TfrmBasicInfoViptype *window = w.cardTypes();
    window->grid()->setCurrentRow(0);
    onDialog([&](QWidget *editor) {
        line(editor, "EdtvipName")->setText(name);
        click(editor, "btnSave");
        QCOMPARE(m_messages->texts(), QStringList{message});
        // A refusal leaves the editor open in the same mode with the focus back in the name box.
        QVERIFY(editor->isVisible());
        QCOMPARE(qobject_cast<TfrmAddVIPtype *>(editor)->mode(), change ? TfrmAddVIPtype::Mode::Change : TfrmAddVIPtype::Mode::Add);
        QCOMPARE(QApplication::focusWidget(), line(editor, "EdtvipName"));
        // The refused name is selected for retyping; a blank one leaves no selection.
        QCOMPARE(line(editor, "EdtvipName")->selectedText(), name.trimmed().isEmpty() ? QString() : name);
        click(editor, "btnBack");
    });
    click(window, change ? "bConfig" : "bAdd");
    // No refusal changed the table: both types still hold their names.
    QCOMPARE(w.cell(QStringLiteral("select group_concat(vipName) from viptype")), QStringLiteral("金卡,银卡"));
}

void TestMemberWindows::changingACardTypeWithTheMemberPrice()
{
    MemberWindows w;
    TfrmBasicInfoViptype *window = w.cardTypes();
    // Row 1 is 银卡, stored with the member price and a rate of 90.
    window->grid()->setCurrentRow(1);
    bool opened = false;
    onDialog([&](QWidget *editor) {
        opened = true;
        QCOMPARE(child<QLabel>(editor, "lblState")->text(), QStringLiteral("修改中..."));
        // Stored with the member price and a rate of 90: it opens with 100.
        QCOMPARE(child<QSpinBox>(editor, "edtzk")->value(), 100);
        QVERIFY(child<QCheckBox>(editor, "edtisusehy")->isChecked());
        QCOMPARE(line(editor, "edtremark")->text(), QStringLiteral("会员价"));
        // The inner blank is kept: the name is saved as typed.
        line(editor, "EdtvipName")->setText(QStringLiteral("银 卡"));
        click(editor, "btnSave");
    });
    // A double click on a list with rows opens the change.
    Q_EMIT window->grid()->doubleClicked(window->grid()->model()->index(1, 1));
    QVERIFY(opened);
    QVERIFY(m_messages->shown().isEmpty());
    // After the save the list stays on the changed type, aID 2.
    QCOMPARE(window->list()->fieldByName(QStringLiteral("aID")).asInteger(), 2);
    // The rate shown as 100 is what is saved, replacing the stored 90.
    QCOMPARE(w.cell(QStringLiteral("select vipName||'|'||zk from viptype where aID=2")), QStringLiteral("银 卡|100"));
}

void TestMemberWindows::deletingACardType_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("left");
    // Cancel leaves both types; Ok deletes the current one, 金卡.
    QTest::newRow("cancelled") << int(MsgCancel) << QStringLiteral("金卡,银卡");
    QTest::newRow("deleted") << int(MsgOk) << QStringLiteral("银卡");
}

void TestMemberWindows::deletingACardType()
{
    QFETCH(int, answer);
    QFETCH(QString, left);
    MemberWindows w;
    TfrmBasicInfoViptype *window = w.cardTypes();
    window->grid()->setCurrentRow(0);
    // The answer is queued before the click, since the question is asked inside it.
    m_messages->answer(answer);
    click(window, "BtnSupplyerDel");
    QCOMPARE(m_messages->last().text(), QStringLiteral("你真的要删除[金卡]吗？"));
    QCOMPARE(m_messages->last().caption(), QStringLiteral("警告"));
    QCOMPARE(column(window->list(), "vipName").join(QLatin1Char(',')), left);
    // Deleting a type leaves the members that name it untouched: 张三 still holds 金卡.
    QCOMPARE(w.cell(QStringLiteral("select vipname from Customer where InsureID='8001'")), QStringLiteral("金卡"));
}

// ---- the member list -------------------------------------------------------------------------

void TestMemberWindows::memberListOpensEmpty()
{
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    // The member list opens without a query: no rows, and change and delete stay disabled until
    // rows are shown.
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("客户/会员基本信息"));
    QCOMPARE(child<QTabWidget>(window, "PageControl1")->tabText(0), QStringLiteral("客户/会员列表"));
    DataGrid *grid = window->grid();
    // Twenty visible columns; the last column, 内部编号, is present but hidden, and the first two stay
    // frozen when scrolling.
    QCOMPARE(grid->visibleTitles().size(), 20);
    QCOMPARE(grid->columns().constLast().title, QStringLiteral("内部编号"));
    QVERIFY(!grid->columns().constLast().visible);
    QCOMPARE(grid->frozenColumns(), 2);
    QCOMPARE(grid->model()->rowCount(), 0);
    QVERIFY(!enabled(window, "bConfig") && !enabled(window, "BtnCusDel"));
    // The search box has the focus and the entry-field colour, ready for typing.
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(window, "edtCode"));
    QCOMPARE(child<QLineEdit>(window, "edtCode")->palette().color(QPalette::Base), entryFieldColor());
    QCOMPARE(child<QStatusBar>(window, "StatusBar1")->findChild<QLabel *>()->text(), QStringLiteral("要查看最新会员的积分,请及时<计算积分>!"));
    {
        // A scoped instance for the snapshot, destroyed before the rest of the test uses the
        // registry's window.
        TfrmBasicInfoCustomer alone(w.context);
        alone.show();
        test::compareWithGolden(test::windowSnapshot(&alone), QStringLiteral("tests/masterdata/golden/members.txt"));
    }

    // Showing all opens the plain select and enables change and delete.
    click(window, "btnShowAll");
    QCOMPARE(window->list()->commandText(), QStringLiteral("Select * from Customer"));
    QVERIFY(enabled(window, "bConfig") && enabled(window, "BtnCusDel"));
    QCOMPARE(grid->footerText(0, 0), QStringLiteral("合计"));
    QCOMPARE(grid->footerText(0, 1), QStringLiteral("3"));
    // The Receive footer sums the column to two places: 12.5 from 张三 is shown as 12.50.
    QCOMPARE(grid->footerText(0, grid->columnOfField(QStringLiteral("Receive"))), QStringLiteral("12.50"));
    // A card not in use is drawn in red.
    const auto colour = [grid](int row) { return grid->gridModel()->data(grid->gridModel()->index(row, 3), Qt::ForegroundRole); };
    QVERIFY(!colour(0).isValid());
    QCOMPARE(colour(1).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestMemberWindows::f3CyclesTheSearchType()
{
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    auto *label = child<QLabel>(window, "lblFindType");
    auto *box = child<QLineEdit>(window, "edtCode");
    box->setText(QStringLiteral("80"));
    QStringList seen{label->text()};
    // F3 is pressed with the focus elsewhere each time. Each press moves the focus back into the
    // search box and selects its text, so the next keys replace it.
    for (int k = 0; k < 4; ++k) {
        child<QPushButton>(window, "btnShowAll")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        seen << label->text();
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->selectedText(), QStringLiteral("80"));
    }
    // Four presses cycle through the four search types and back to the first.
    QCOMPARE(seen, (QStringList{QStringLiteral("会员卡号"), QStringLiteral("拼音编码"), QStringLiteral("编号"), QStringLiteral("名称"),
                                QStringLiteral("会员卡号")}));
    // One more press leaves the type at 拼音编码 before closing; the reopened window starts again at
    // 会员卡号, so the choice is not kept.
    QTest::keyClick(box, Qt::Key_F3);
    window->close();
    // Runs the pending deleteLater so the closed window is really gone before the registry is
    // asked to create it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmBasicInfoCustomer *again = w.members();
    QVERIFY(again);
    QCOMPARE(child<QLabel>(again, "lblFindType")->text(), QStringLiteral("会员卡号"));
}

void TestMemberWindows::searchesByType_data()
{
    // f3 is how many presses choose the type: 0 card number, 1 pinyin code, 2 number, 3 name.
    QTest::addColumn<int>("f3");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("searchedBeforeEnter");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("card number on Enter") << 0 << QStringLiteral("80") << false << QStringList{QStringLiteral("8001"), QStringLiteral("8002")};
    // Only the pinyin search runs on each key, so the list is already active before Enter.
    QTest::newRow("pinyin code on every key") << 1 << QStringLiteral("zs") << true << QStringList{QStringLiteral("8001")};
    QTest::newRow("number on Enter") << 2 << QStringLiteral("b") << false << QStringList{QStringLiteral("8001"), QStringLiteral("8002")};
    QTest::newRow("name on Enter") << 3 << QStringLiteral("王") << false << QStringList{QStringLiteral("9001")};
    // A card prefix nothing matches leaves an empty list, with change and delete disabled.
    QTest::newRow("nothing found") << 0 << QStringLiteral("7") << false << QStringList();
}

void TestMemberWindows::searchesByType()
{
    QFETCH(int, f3);
    QFETCH(QString, keys);
    QFETCH(bool, searchedBeforeEnter);
    QFETCH(QStringList, cards);
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    auto *box = child<QLineEdit>(window, "edtCode");
    for (int k = 0; k < f3; ++k)
        QTest::keyClick(box, Qt::Key_F3);
    // Blanks alone search nothing, Enter or not.
    test::typeText(box, QStringLiteral("  "));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!window->list()->active());
    box->clear();
    test::typeText(box, keys);
    QCOMPARE(window->list()->active(), searchedBeforeEnter);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(column(window->list(), "InsureID"), cards);
    QCOMPARE(enabled(window, "bConfig"), !cards.isEmpty());
    QCOMPARE(enabled(window, "BtnCusDel"), !cards.isEmpty());
}

void TestMemberWindows::addingAMember()
{
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    bool opened = false;
    onDialog([&](QWidget *editor) {
        opened = true;
        QCOMPARE(editor->windowTitle(), QStringLiteral("会员基本信息"));
        test::compareWithGolden(test::windowSnapshot(editor), QStringLiteral("tests/masterdata/golden/membereditor.txt"));
        QCOMPARE(child<QLabel>(editor, "lblState")->text(), QStringLiteral("添加中..."));
        QCOMPARE(QApplication::focusWidget(), line(editor, "EdtCusName"));
        // Both seeded types are offered, and none is chosen for a new member.
        QCOMPARE(child<QComboBox>(editor, "edtvipname")->count(), 2);
        QCOMPARE(child<QComboBox>(editor, "edtvipname")->currentIndex(), -1);
        // On an add the receivable and payable boxes are disabled and the points box is read-only.
        QVERIFY(!line(editor, "EdtCusReceive")->isEnabled() && !line(editor, "EdtCusPay")->isEnabled());
        QVERIFY(line(editor, "edtConsumePoint")->isReadOnly());
        QVERIFY(!child<QCheckBox>(editor, "ck100")->isEnabled() && !child<QCheckBox>(editor, "ck100")->isChecked());
        test::typeText(line(editor, "EdtCusName"), QStringLiteral("赵六"));
        // Return after the name fills in its pinyin code, ZL for 赵六.
        QTest::keyClick(line(editor, "EdtCusName"), Qt::Key_Return);
        QCOMPARE(line(editor, "EdtCusPY_Code")->text(), QStringLiteral("ZL"));
        // 23 characters are typed and only the first 20, ZHAOLIUZHAOLIUZHAOLI, are stored.
        line(editor, "EdtCusPY_Code")->setText(QStringLiteral("ZHAOLIUZHAOLIUZHAOLIUZH"));
        line(editor, "EdtCusInsureID")->setText(QStringLiteral("8100"));
        // Choosing a card type sets the rate: the member price gives 100, a discount its rate.
        auto *type = child<QComboBox>(editor, "edtvipname");
        type->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, so the signal a user's choice gives is
        // emitted by hand. 金卡 gives its rate of 90, and 银卡, which uses the member price, gives
        // 100.
        Q_EMIT type->activated(0);
        QCOMPARE(line(editor, "EdtCusDisCount")->text(), QStringLiteral("90"));
        type->setCurrentIndex(1);
        Q_EMIT type->activated(1);
        QCOMPARE(line(editor, "EdtCusDisCount")->text(), QStringLiteral("100"));
        typeAndLeave(editor, "edtConsumes", QStringLiteral("500"));
        QCOMPARE(line(editor, "edtConsumePoint")->text(), QStringLiteral("5"));
        // Leaving a count of 0 leaves the points at 5 rather than recomputing them.
        typeAndLeave(editor, "edtCountPoint", QStringLiteral("0"));
        QCOMPARE(line(editor, "edtConsumePoint")->text(), QStringLiteral("5"));
        line(editor, "edtCountPoint")->setFocus();
        line(editor, "edtCountPoint")->setText(QStringLiteral("100"));
        // Return in the count box moves the focus on to the save button.
        QTest::keyClick(line(editor, "edtCountPoint"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(editor, "btnSave"));
        child<QComboBox>(editor, "edtUseable")->setCurrentIndex(1);
        click(editor, "btnSave");
        QVERIFY(!editor->isVisible());
    });
    click(window, "bAdd");
    QVERIFY(opened);
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(window->list()->commandText(), QStringLiteral("Select * from Customer order by Customer_ID"));
    // The list reopens ordered by Customer_ID, and the new member is current as row 3.
    QCOMPARE(window->grid()->currentRow(), 3);
    QVERIFY(enabled(window, "bConfig"));
    // The stored row has Consume 0.0 and ConsumePoint 0 despite the 500 typed, the rate 100.0 from
    // 银卡, Useable 1 from the second choice and the sex 男 left at its default.
    QCOMPARE(w.cell(QStringLiteral("select PY_Code||'|'||Consume||'|'||ConsumePoint||'|'||DisCount||'|'||vipname||'|'||Useable||'|'||sex "
                                   "from Customer where InsureID='8100'")),
             QStringLiteral("ZHAOLIUZHAOLIUZHAOLI|0.0|0|100.0|银卡|1|男"));
}

void TestMemberWindows::changingAMember()
{
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    click(window, "btnShowAll");
    // Row 1 is 李四, whose type 铜卡 is not a card type and whose card is disabled.
    window->grid()->setCurrentRow(1);
    bool opened = false;
    onDialog([&](QWidget *editor) {
        opened = true;
        QCOMPARE(child<QLabel>(editor, "lblState")->text(), QStringLiteral("修改中..."));
        QCOMPARE(line(editor, "EdtCusName")->text(), QStringLiteral("李四"));
        // A type no longer kept is shown as none; the member keeps its own rate.
        QCOMPARE(child<QComboBox>(editor, "edtvipname")->currentIndex(), -1);
        QCOMPARE(line(editor, "EdtCusDisCount")->text(), QStringLiteral("100"));
        QCOMPARE(child<QComboBox>(editor, "edtUseable")->currentText(), QStringLiteral("禁用"));
        QCOMPARE(line(editor, "edtConsumePoint")->text(), QStringLiteral("1"));
        // A sale is booked at a till meanwhile.
        w.set.connection().execute(kSql, QStringLiteral("update Customer set Consume=Consume+50 where InsureID='8002'"));
        line(editor, "EdtCusTel")->setText(QStringLiteral("020-8"));
        click(editor, "btnSave");
    });
    click(window, "bConfig");
    QVERIFY(opened);
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(window->list()->commandText(), QStringLiteral("Select * from Customer"));
    QCOMPARE(window->list()->fieldByName(QStringLiteral("InsureID")).asString(), QStringLiteral("8002"));
    // The save leaves the concurrent 200.0 in place rather than writing back the 150 the editor
    // opened with, and the unknown type is not kept: vipname reads back as null or empty.
    QCOMPARE(w.cell(QStringLiteral("select Tel||'|'||Consume||'|'||IsNull(vipname,'') from Customer where InsureID='8002'")),
             QStringLiteral("020-8|200.0|"));
}

void TestMemberWindows::editorRefusals_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("selected");
    // selected says whether the refused text is selected; an empty name has nothing to select.
    QTest::newRow("a known card") << QStringLiteral("EdtCusInsureID") << QStringLiteral("9001") << QStringLiteral("此卡号已存在，请更换卡号！") << true;
    QTest::newRow("no name") << QStringLiteral("EdtCusName") << QString() << QStringLiteral("客户名称不能为空值！") << false;
    // 100.5 lies above the allowed rate range.
    QTest::newRow("discount out of range") << QStringLiteral("EdtCusDisCount") << QStringLiteral("100.5") << QStringLiteral("折扣率数值应为：1~100 ")
                                           << true;
    // A figure the save finds no number of its kind is named by its box.
    QTest::newRow("an empty credit") << QStringLiteral("EdtCusCredit") << QString() << QStringLiteral("信用额度:输入的不是一个有效数量，请重输！")
                                     << true;
    // A count must be a whole number, so 2.5 is refused and named by its label 计数.
    QTest::newRow("a count with a fraction") << QStringLiteral("edtCountPoint") << QStringLiteral("2.5")
                                             << QStringLiteral("计数:输入的不是一个有效数量，请重输！") << true;
}

void TestMemberWindows::editorRefusals()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, selected);
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    onDialog([&](QWidget *editor) {
        line(editor, "EdtCusName")->setText(QStringLiteral("新会员"));
        line(editor, "EdtCusPY_Code")->setText(QStringLiteral("XHY"));
        line(editor, "EdtCusInsureID")->setText(QStringLiteral("8500"));
        // The box under test is set last, so its value overrides the valid ones typed before it.
        line(editor, box.toLatin1().constData())->setText(typed);
        click(editor, "btnSave");
        QCOMPARE(m_messages->texts().constLast(), message);
        QVERIFY(editor->isVisible());
        QCOMPARE(qobject_cast<TfrmCustomerInf *>(editor)->mode(), TfrmCustomerInf::Mode::Add);
        // The focus goes to the box the message names.
        QCOMPARE(QApplication::focusWidget()->objectName(), box);
        if (selected)
            QCOMPARE(line(editor, box.toLatin1().constData())->selectedText(), typed);
        // The refused box holds a figure again, so that leaving it says nothing of its own.
        line(editor, box.toLatin1().constData())->setText(QStringLiteral("0"));
        // A count left without a whole number, or an amount in exponent form (no amount, as in
        // the tills), is named at once, and the box keeps the focus.
        for (const auto &[left, text] : {std::pair{"edtCountPoint", "1.5"}, std::pair{"EdtCusCredit", "1e3"}}) {
            m_messages->clear();
            line(editor, left)->setFocus();
            line(editor, left)->setText(QLatin1String(text));
            line(editor, "edtLowPoint")->setFocus();
            QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("输入的不是一个有效数量，请重输！")});
            QCOMPARE(QApplication::focusWidget(), line(editor, left));
            line(editor, left)->setText(QStringLiteral("0"));
        }
        click(editor, "btnBack");
    });
    click(window, "bAdd");
    // Nothing was saved: still the three seeded members.
    QCOMPARE(w.cell(QStringLiteral("select count(*) from Customer")), QStringLiteral("3"));
}

void TestMemberWindows::storedRestsOpenAsPlainFigures_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const QString zero = QStringLiteral("0");
    // Each row stores a value into one column of 李四 and names the box expected to show it.
    // (10.1+20.2)-30.3 leaves a tiny non-zero rest in floating point, which the check at the start
    // of the test confirms.
    QTest::newRow("what sales of 10.1 and 20.2 and their return leave") << QStringLiteral("Consume") << QStringLiteral("edtConsumes")
                                                                       << QStringLiteral("(10.1+20.2)-30.3") << zero;
    QTest::newRow("a credit below 0.0001") << QStringLiteral("Credit") << QStringLiteral("EdtCusCredit") << QStringLiteral("0.00001") << zero;
    QTest::newRow("a receivable below a cent") << QStringLiteral("Receive") << QStringLiteral("EdtCusReceive") << QStringLiteral("-0.004") << zero;
    // The rate is no money: it keeps its places.
    QTest::newRow("a rate finer than the cent") << QStringLiteral("DisCount") << QStringLiteral("EdtCusDisCount") << QStringLiteral("92.125")
                                                << QStringLiteral("92.125");
    // Figures an older import left empty open as the columns' defaults.
    QTest::newRow("an empty credit") << QStringLiteral("Credit") << QStringLiteral("EdtCusCredit") << QStringLiteral("NULL") << zero;
    // An empty rate or count opens as 100 and an empty credit as 0.
    QTest::newRow("an empty rate") << QStringLiteral("DisCount") << QStringLiteral("EdtCusDisCount") << QStringLiteral("NULL")
                                   << QStringLiteral("100");
    QTest::newRow("an empty count") << QStringLiteral("CountPoint") << QStringLiteral("edtCountPoint") << QStringLiteral("NULL")
                                    << QStringLiteral("100");
}

// A balance opens to the cent, so a rest below it as 0, the rate as finely as it is stored, and a
// figure stored empty as its column's default; leaving the box and saving take what it shows.
void TestMemberWindows::storedRestsOpenAsPlainFigures()
{
    QFETCH(QString, column);
    QFETCH(QString, box);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    MemberWindows w;
    // %1 is the column and %2 is inserted as a raw SQL expression, so NULL and the arithmetic row
    // are evaluated by the database.
    w.set.connection().execute(kSql, QStringLiteral("update Customer set %1=%2 where InsureID='8002'").arg(column, stored));
    // Guards each row: the stored value must really be null or non-zero, or the row would test
    // nothing.
    QVERIFY(w.cell(QStringLiteral("select %1 is null or %1<>0 from Customer where InsureID='8002'").arg(column)) == QStringLiteral("1"));
    TfrmBasicInfoCustomer *window = w.members();
    click(window, "btnShowAll");
    window->grid()->setCurrentRow(1);
    onDialog([&](QWidget *editor) {
        QCOMPARE(line(editor, box.toLatin1().constData())->text(), shown);
        // Leaving the consumption, which recomputes the points, holds no focus.
        line(editor, "edtConsumes")->setFocus();
        line(editor, "edtCountPoint")->setFocus();
        QCOMPARE(QApplication::focusWidget(), line(editor, "edtCountPoint"));
        line(editor, "EdtCusTel")->setText(QStringLiteral("020-8"));
        click(editor, "btnSave");
        QVERIFY(!editor->isVisible());
    });
    click(window, "bConfig");
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(w.cell(QStringLiteral("select Tel from Customer where InsureID='8002'")), QStringLiteral("020-8"));
    // The saved value must be within 0.005 of what was shown: 0.00001 is saved as 0, while 92.125
    // stays 92.125.
    QCOMPARE(w.cell(QStringLiteral("select abs(%1-%2)<0.005 from Customer where InsureID='8002'").arg(column, shown)), QStringLiteral("1"));
}

void TestMemberWindows::editorResetAndBack()
{
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    click(window, "btnShowAll");
    onDialog([&](QWidget *editor) {
        // Sex, ID and remark are changed before the reset to see which of them it keeps.
        child<QComboBox>(editor, "EdtSex")->setCurrentText(QStringLiteral("女"));
        line(editor, "edtID")->setText(QStringLiteral("44010"));
        child<QPlainTextEdit>(editor, "edtRemark")->setPlainText(QStringLiteral("备"));
        click(editor, "btnReset");
        QStringList shown;
        for (const char *name : {"EdtCusPY_Code", "EdtCusName", "EdtCusInsureID", "EdtCusTel", "EdtCusAddress", "edtCarID", "EdtCusReceive",
                                 "EdtCusPay", "EdtCusCredit", "EdtCusDisCount", "edtConsumes", "edtLowPoint", "edtCountPoint",
                                 "edtConsumePoint", "edtID"})
            shown << line(editor, name)->text();
        // After the reset the text boxes are empty, the figures hold their defaults (rate and
        // count 100), and the ID 44010 typed before is kept; the remark is cleared while the sex
        // stays 女.
        QCOMPARE(shown.join(QLatin1Char('|')), QStringLiteral("||||||0|0|0|100|0|0|100|0|44010"));
        QVERIFY(child<QPlainTextEdit>(editor, "edtRemark")->toPlainText().isEmpty());
        QCOMPARE(child<QComboBox>(editor, "edtUseable")->currentText(), QStringLiteral("禁用"));
        QCOMPARE(child<QComboBox>(editor, "EdtSex")->currentText(), QStringLiteral("女"));
        QCOMPARE(child<QComboBox>(editor, "edtvipname")->currentText(), QStringLiteral("金卡"));
        // Escape closes the editor and leaves it with no mode, save disabled and an empty state
        // label.
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QCOMPARE(qobject_cast<TfrmCustomerInf *>(editor)->mode(), TfrmCustomerInf::Mode::None);
        QVERIFY(!enabled(editor, "btnSave"));
        QVERIFY(child<QLabel>(editor, "lblState")->text().isEmpty());
    });
    click(window, "bConfig");
    // Nothing was saved: 张三 keeps the name.
    QCOMPARE(w.cell(QStringLiteral("select Name from Customer where InsureID='8001'")), QStringLiteral("张三"));
}

void TestMemberWindows::deletingAMember()
{
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    click(window, "btnShowAll");
    // Row 2 is 王五, whose name appears in the confirmation.
    window->grid()->setCurrentRow(2);
    m_messages->answer(MsgOk);
    click(window, "BtnCusDel");
    QCOMPARE(m_messages->last().text(), QStringLiteral("你真的要删除[王五]吗？"));
    QCOMPARE(m_messages->last().caption(), QStringLiteral("警告"));
    QCOMPARE(column(window->list(), "InsureID"), (QStringList{QStringLiteral("8001"), QStringLiteral("8002")}));
}

void TestMemberWindows::recalculatingPoints_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QStringList>("after");
    // Points are consumption divided by count, rounded: 250/100=2.5 gives 3 and 150/100=1.5 gives
    // 2. 王五, with a count of 0, is skipped and counted in the message. Answering no leaves the
    // seeded 2,1,0.
    QTest::newRow("no") << int(MsgNo) << QStringLiteral("2,1,0") << QStringList();
    QTest::newRow("yes: rounded, a count of 0 skipped and said") << int(MsgYes) << QStringLiteral("3,2,0")
                                                                 << QStringList{QStringLiteral("有1个会员的计数为0，未计算其积分！")};
}

void TestMemberWindows::recalculatingPoints()
{
    QFETCH(int, answer);
    QFETCH(QString, points);
    QFETCH(QStringList, after);
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    click(window, "btnShowAll");
    m_messages->answer(answer);
    click(window, "btnCalcPoints");
    QCOMPARE(m_messages->shown().first().text(), QStringLiteral("的确要计算所有会员积分?(积分=总消费 ÷计数)"));
    QCOMPARE(m_messages->shown().first().caption(), QStringLiteral("提示"));
    // mid(1) skips the question, leaving only what follows it.
    QCOMPARE(m_messages->texts().mid(1), after);
    QCOMPARE(w.cell(QStringLiteral("select group_concat(ConsumePoint) from Customer")), points);
    // The list shows the points as they are now.
    QCOMPARE(column(window->list(), "ConsumePoint").join(QLatin1Char(',')), points);
}

void TestMemberWindows::settingTheCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("cancel");
    // The comment is the column's own: messages excludes the first question.
    QTest::addColumn<QStringList>("messages"); // after the first question
    QTest::addColumn<QString>("counts");
    const QString saved = QStringLiteral("计数值已变,请重新刷新记录,进行重新<计算积分>!");
    // " 50 " is taken as 50 after trimming, and 2.5 is accepted as a count. Both need the second
    // yes for the confirmation, then report that the points must be recalculated.
    QTest::newRow("50") << QStringLiteral(" 50 ") << false << QStringList{QStringLiteral("的确要设定所有会员的计数值为:50"), saved}
                        << QStringLiteral("50,50,50");
    QTest::newRow("2.5") << QStringLiteral("2.5") << false << QStringList{QStringLiteral("的确要设定所有会员的计数值为:2.5"), saved}
                         << QStringLiteral("2.5,2.5,2.5");
    // Zero and negative counts are refused; text, or a cancelled box, is reported as not a valid
    // number. The counts stay at the seeded 100,100,0.
    QTest::newRow("0") << QStringLiteral("0") << false << QStringList{QStringLiteral("计数值应大于零的数!")} << QStringLiteral("100,100,0");
    QTest::newRow("-5") << QStringLiteral("-5") << false << QStringList{QStringLiteral("计数值应大于零的数!")} << QStringLiteral("100,100,0");
    QTest::newRow("abc") << QStringLiteral("abc") << false << QStringList{QStringLiteral("输入的计数值不是一个有效的数!")}
                         << QStringLiteral("100,100,0");
    QTest::newRow("a cancelled box") << QStringLiteral("50") << true << QStringList{QStringLiteral("输入的计数值不是一个有效的数!")}
                                     << QStringLiteral("100,100,0");
}

void TestMemberWindows::settingTheCount()
{
    QFETCH(QString, typed);
    QFETCH(bool, cancel);
    QFETCH(QStringList, messages);
    QFETCH(QString, counts);
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    click(window, "btnShowAll");
    // Two yes answers: one for the question before the input box, one for the confirmation after
    // it.
    m_messages->answer(MsgYes);
    m_messages->answer(MsgYes);
    QString caption;
    QString prompt;
    // The input box opens after the first question, inside the same click, so its handler is
    // registered before the click.
    answerNextInput(typed, cancel, &caption, &prompt);
    click(window, "btnSetCount");
    QCOMPARE(m_messages->shown().first().text(), QStringLiteral("确定要设定所有会员的计数值?(积分=总消费 ÷计数)"));
    QCOMPARE(caption, QStringLiteral("计数值(积分=总消费 ÷计数)"));
    QCOMPARE(prompt, QStringLiteral("请输入计数值  :"));
    QCOMPARE(m_messages->texts().mid(1), messages);
    QCOMPARE(w.cell(QStringLiteral("select group_concat(CountPoint) from Customer")), counts);
    QCOMPARE(column(window->list(), "CountPoint").join(QLatin1Char(',')), counts);
}

void TestMemberWindows::enablingAndDisablingAll()
{
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    // The list was not open; enabling all opens it with the plain select, and every card reads 1.
    m_messages->answer(MsgYes);
    click(window, "btnEnableAll");
    QCOMPARE(m_messages->texts(), (QStringList{QStringLiteral("你真的要开启所有会员功能？"), QStringLiteral("开启成功！")}));
    QCOMPARE(window->list()->commandText(), QStringLiteral("Select * from Customer"));
    QCOMPARE(column(window->list(), "Useable").join(QLatin1Char(',')), QStringLiteral("1,1,1"));
    m_messages->clear();
    // No leaves the cards as they were with only the question shown; the next yes disables all of
    // them.
    m_messages->answer(MsgNo);
    click(window, "btnDisableAll");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("你真的要禁用所有会员功能？")});
    m_messages->answer(MsgYes);
    click(window, "btnDisableAll");
    QCOMPARE(m_messages->last().text(), QStringLiteral("禁用成功！"));
    QCOMPARE(column(window->list(), "Useable").join(QLatin1Char(',')), QStringLiteral("0,0,0"));
}

void TestMemberWindows::settingTheDiscount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("rates");
    const QString before = QStringLiteral("90.0,100.0,100.0");
    // The cashier gives its own correct password and is still refused as no administrator. User
    // 741 with a wrong password is refused for the password, and the remaining rows pass the
    // credentials.
    QTest::newRow("a cashier") << QStringLiteral("CASH") << QStringLiteral("cash1") << QString()
                               << QStringList{QStringLiteral("此用户不是管理员不能进行此操作！")} << before;
    QTest::newRow("a wrong password") << QStringLiteral("741") << QStringLiteral("x") << QString() << QStringList{QStringLiteral("密码不正确！")}
                                      << before;
    QTest::newRow("0.5") << QStringLiteral("741") << QStringLiteral("741") << QStringLiteral("0.5")
                         << QStringList{QStringLiteral("的确要设定所有会员的折扣率为:0.5")} << QStringLiteral("0.5,0.5,0.5");
    QTest::newRow("100") << QStringLiteral("741") << QStringLiteral("741") << QStringLiteral("100")
                         << QStringList{QStringLiteral("的确要设定所有会员的折扣率为:100")} << QStringLiteral("100.0,100.0,100.0");
    QTest::newRow("100.5") << QStringLiteral("741") << QStringLiteral("741") << QStringLiteral("100.5")
                           << QStringList{QStringLiteral("折扣率数值应为：1~100 ")} << before;
    QTest::newRow("empty") << QStringLiteral("741") << QStringLiteral("741") << QString()
                           << QStringList{QStringLiteral("输入的折扣率不是一个有效的数!")} << before;
}

void TestMemberWindows::settingTheDiscount()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, rates);
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    click(window, "btnShowAll");
    // The input box follows the credentials only for an administrator with the right password.
    const bool passes = password == QLatin1String("741");
    QString caption;
    // The input box's handler is registered inside the credentials handler, once that dialog is
    // open. Registered earlier, it would be taken by the credentials dialog, the next modal.
    test::answerNextCredentials(user, password, true, [&](QWidget *dialog) {
        caption = dialog->windowTitle();
        if (passes)
            answerNextInput(typed);
    });
    if (passes)
        m_messages->answer(MsgYes);
    // The command lives in the grid's popup menu and is found there by its object name N1 and
    // triggered directly.
    QAction *action = window->grid()->popupMenu()->findChild<QAction *>(QStringLiteral("N1"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("设定统一折扣率"));
    action->trigger();
    QCOMPARE(caption, QStringLiteral("请输入"));
    QCOMPARE(m_messages->texts(), messages);
    // Refused rows leave the rates stored from the seed, 90.0,100.0,100.0. 100 is stored as 100.0.
    QCOMPARE(w.cell(QStringLiteral("select group_concat(DisCount) from Customer")), rates);
}

void TestMemberWindows::printingTheList()
{
    MemberWindows w;
    // The window looks for its report under the account set's home, so the report file is copied
    // there before the window opens.
    const QString reports = w.set.home().path() + QStringLiteral("Reports/");
    QDir().mkpath(reports);
    QVERIFY(QFile::copy(QStringLiteral(QWN6100_SOURCE_DIR "/Reports/会员清单.frf"), reports + QStringLiteral("会员清单.frf")));
    TfrmBasicInfoCustomer *window = w.members();
    click(window, "btnShowAll");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("members.pdf"));
    bool previewed = false;
    // The print opens a preview dialog; the handler saves its report as PDF and records whether
    // that worked.
    onDialog([&](QWidget *dialog) {
        auto *preview = dialog->findChild<ReportPreview *>();
        QVERIFY(preview);
        previewed = preview->saveAsPdf(pdf);
    });
    click(window, "btnPrint");
    // On failure the recorded message texts are printed, since a message box may have replaced the
    // preview.
    QVERIFY2(previewed, qPrintable(m_messages->texts().join(QLatin1Char('|'))));
    QVERIFY(m_messages->shown().isEmpty());
    const QString text = pdfText(pdf);
    // The report totals 3 members and lists 王五.
    QVERIFY2(text.contains(QStringLiteral("合计: 3 人")) && text.contains(QStringLiteral("王五")), qPrintable(text));

    // The grid's own preview carries its header and the workstation's date.
    QVERIFY(window->grid()->printer()->savePdf(window->grid(), pdf));
    const QString grid = pdfText(pdf);
    QVERIFY2(grid.contains(QStringLiteral("客户/会员资本信息")) && grid.contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
             qPrintable(grid));
}

void TestMemberWindows::exportingTheList_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::newRow("an administrator") << true;
    QTest::newRow("anybody else") << false;
}

void TestMemberWindows::exportingTheList()
{
    QFETCH(bool, administrator);
    MemberWindows w;
    // The admin flag is changed before the window opens, and only an administrator may export.
    w.login.FIsAdmin = administrator;
    TfrmBasicInfoCustomer *window = w.members();
    click(window, "btnShowAll");
    // Row 1 is made current, and the export must still write all rows and leave no selection
    // behind.
    window->grid()->setCurrentRow(1);
    QTemporaryDir dir;
    QString suggested;
    QStringList filters;
    // The file dialog is scripted only for the administrator; for anyone else none may appear.
    if (administrator) {
        test::answerNextFileDialog(dir.filePath(QStringLiteral("all")), [&](QFileDialog *dialog) {
            suggested = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            filters = dialog->nameFilters();
        });
    }
    click(window, "btnExport");
    if (!administrator) {
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("对不起！权限不够，不能执行本操作")});
        // A refused export writes nothing into the directory.
        QVERIFY(QDir(dir.path()).isEmpty());
        return;
    }
    QCOMPARE(suggested, QStringLiteral("会员基本信息"));
    QVERIFY(filters.first().contains(QStringLiteral("*.xlsx")));
    QVERIFY(window->grid()->selectedRows().isEmpty());
    // The path was answered without an extension; the export writes all.xlsx.
    const QList<QStringList> sheet = SheetReader::read(dir.filePath(QStringLiteral("all.xlsx")));
    // One heading row and three members: column 1 of the heading is 会员卡号, and row 3, column 3
    // holds 王五.
    QCOMPARE(sheet.size(), 4);
    QCOMPARE(sheet.at(0).at(1), QStringLiteral("会员卡号"));
    QCOMPARE(sheet.at(3).at(3), QStringLiteral("王五"));
}

namespace {

// Presses the cancel button of a progress dialog as soon as it shows.
class CancelOnShow : public QObject
{
public:
    // Installed on the application, it sees the Show event of every object. For a progress dialog
    // it clicks each push button in it, and returning false lets the show go on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QProgressDialog *>(watched)) {
                for (QPushButton *button : dialog->findChildren<QPushButton *>())
                    button->click();
            }
        }
        return false;
    }
};

} // namespace

void TestMemberWindows::importAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asksForAFile");
    // "good", "bad" (积分 "abc"), "card" (a 16-digit card number stored as a number), "large" (5000
    // members, cancelled while read) or "missing"
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("members");
    const QString failed = QStringLiteral("不能正确操作Excel文件！可能是该文件已被其他程序打开,或系统错误,或Excel表字段名被更改,系统不识别！");
    // Yes picks the first button, importing only new rows: the good sheet's one member, card 8600,
    // makes 4.
    QTest::newRow("only new ones") << int(MsgYes) << true << QStringLiteral("good")
                                   << QStringList{QStringLiteral("新的数据导入成功！共导入 1 条记录。")} << 4;
    // No picks import-and-update, which reads the sheet and is then refused; a bad sheet is
    // refused for its cell before that.
    QTest::newRow("update: read, then refused") << int(MsgNo) << true << QStringLiteral("good") << QStringList{QStringLiteral("本功能暂禁用！")}
                                                << 3;
    // A sheet refused for a cell names the cell; a file that does not read is the file's fault.
    const QString notANumber = QStringLiteral("第2行[积分]列的“abc”不是有效的数");
    QTest::newRow("update of a sheet refused") << int(MsgNo) << true << QStringLiteral("bad") << QStringList{notANumber} << 3;
    QTest::newRow("a value that does not convert") << int(MsgYes) << true << QStringLiteral("bad") << QStringList{notANumber} << 3;
    QTest::newRow("a card number a spreadsheet program cut")
        << int(MsgYes) << true << QStringLiteral("card")
        << QStringList{QStringLiteral("第2行[会员卡号]列的“6228480012345678”是超过15位的数字，号码已不完整。请在表格中把该列设为文本，改正号码后再导入。")}
        << 3;
    // %path is replaced by the file's native path in the test.
    QTest::newRow("a file that is no workbook") << int(MsgYes) << true << QStringLiteral("missing")
                                                << QStringList{failed + QStringLiteral("\n详细:\n文件已损坏或不是 Excel 文件: %path")} << 3;
    QTest::newRow("cancelled while the sheet is read") << int(MsgYes) << true << QStringLiteral("large") << QStringList() << 3;
    // Cancel, or closing the question, ends the import before any file dialog.
    QTest::newRow("back") << int(MsgCancel) << false << QString() << QStringList() << 3;
    QTest::newRow("closed by its title bar") << int(MsgClosed) << false << QString() << QStringList() << 3;
}

void TestMemberWindows::importAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, asksForAFile);
    QFETCH(QString, sheet);
    QFETCH(QStringList, messages);
    QFETCH(int, members);
    MemberWindows w;
    TfrmBasicInfoCustomer *window = w.members();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.xlsx"));
    // The missing case writes plain text under an xlsx name, so the file exists but is no
    // workbook.
    if (sheet == QLatin1String("missing")) {
        test::writeFile(path, "not a workbook");
    } else {
        XlsxWriter writer;
        const QStringList headings = {QStringLiteral("客户名称"), QStringLiteral("会员卡号"), QStringLiteral("编号"), QStringLiteral("卡类型"),
                                      QStringLiteral("备注"), QStringLiteral("折扣率"), QStringLiteral("性别"), QStringLiteral("身份证"),
                                      QStringLiteral("地址"), QStringLiteral("电话"), QStringLiteral("拼音编码"), QStringLiteral("应收款项"),
                                      QStringLiteral("应付款项"), QStringLiteral("信用额度"), QStringLiteral("总消费"), QStringLiteral("低分"),
                                      QStringLiteral("计数"), QStringLiteral("积分"), QStringLiteral("使用")};
        // Row 0 holds the headings in this order; index 17 is 积分.
        for (int c = 0; c < headings.size(); ++c)
            writer.setText(0, c, headings.at(c));
        // The large sheet has 5000 rows, so the reading lasts long enough for its progress dialog
        // to show.
        const int rows = sheet == QLatin1String("large") ? 5000 : 1;
        for (int r = 1; r <= rows; ++r) {
            writer.setText(r, 0, QStringLiteral("新会员"));
            if (sheet == QLatin1String("card"))
                writer.setNumber(r, 1, 6228480012345678.0);
            else
                writer.setText(r, 1, QString::number(8599 + r));
            // Every row has 积分 4, except the bad sheet, whose "abc" cannot convert.
            writer.setText(r, 17, sheet == QLatin1String("bad") ? QStringLiteral("abc") : QStringLiteral("4"));
        }
        writer.save(path);
    }
    // The user cancels the reading as soon as its progress shows.
    CancelOnShow canceller;
    // Installed only for the large sheet, because the filter cancels every progress dialog; it
    // stays installed until canceller is destroyed at the end of the test.
    if (sheet == QLatin1String("large"))
        qApp->installEventFilter(&canceller);
    bool asked = false;
    if (asksForAFile) {
        // A file dialog is scripted only for answers that lead to one; asked then shows whether it
        // appeared.
        test::answerNextFileDialog(path, [&](QFileDialog *) { asked = true; });
    }
    m_messages->answer(answer);
    click(window, "btnImport");
    // The first message is always the question of how to import: three buttons, a 30-second
    // countdown and icon index 1.
    const test::ScriptedAnswerer::Shown question = m_messages->shown().first();
    QCOMPARE(question.caption(), QStringLiteral("导入数据"));
    QCOMPARE(question.text(), QStringLiteral("系统提示:\n       请 选 择 数 据 的 [ 导 入 方 式 ] ！      \n"
                                             "注澺：选择[导入数并更新数据]，则要覆盖原有消费积分！"));
    QCOMPARE(question.buttons(), (QStringList{QStringLiteral("仅导入新的数据"), QStringLiteral("导入并更新数据"), QStringLiteral("返   回")}));
    QCOMPARE(question.request.countdownSeconds, 30);
    QCOMPARE(question.request.iconIndex, 1);
    QCOMPARE(asked, asksForAFile);
    // Each later message's detail is appended after "详细:", so text and detail are compared as one
    // string.
    QStringList shown; // each message after the question, with its detail under "详细:"
    for (const test::ScriptedAnswerer::Shown &message : m_messages->shown().mid(1))
        shown << message.text() + (message.request.detail.isEmpty() ? QString() : QStringLiteral("\n详细:\n") + message.request.detail);
    QCOMPARE(shown, messages.replaceInStrings(QStringLiteral("%path"), QDir::toNativeSeparators(path)));
    QCOMPARE(w.cell(QStringLiteral("select count(*) from Customer")), QString::number(members));
    // The list is left as it was.
    QVERIFY(!window->list()->active());
}

QWN_TEST_MAIN(TestMemberWindows)
#include "tst_memberwindows.moc"
