/*
 * Drives the drug category window through the shell registry as a user would, over a fresh account
 * set. It opens the window from its menu caption, fills tables with SQL, clicks rows and buttons
 * and answers modal dialogs. It then compares the grids, edit boxes, tree and table contents with
 * what each action should leave. CategoryWindow holds the login, MDI area, context and registry
 * the window needs and wraps control lookups by object name. answerNodeDialog scripts the next
 * node dialog, and a ScriptedAnswerer created for each test records every message box and supplies
 * its answers.
 */
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowModes.h"
#include "masterdata/CategoryTreeView.h"
#include "masterdata/TfrmBasicInfoType.h"
#include "platform/grid/DataGrid.h"
#include "wire/ResultSet.h"
#include "tests/support/GuardedTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace qwn;

namespace {

// Channel for statements that change tables; column reads on UserQry instead.
const QString kCommand = QStringLiteral("CommandQry");

// The category window as the menu opens it, over a fresh account set.
struct CategoryWindow
{
    // Gives the login every menu right (74 Y flags) so the registry lets the window open, and
    // level digits 1, 2, 1 and 1, the same digits as the default rule 1211. The area is sized and
    // shown so that grid cells have real positions for clickRow. The context then points at
    // members of this struct, which must outlive the window.
    CategoryWindow()
    {
        login = set.login();
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        login.gLevelDigits1 = 1;
        login.gLevelDigits2 = 2;
        login.gLevelDigits3 = 1;
        login.gLevelDigits4 = 1;
        area.resize(1200, 800);
        area.show();
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &set.connection();
        context.modes = &modes;
        registerAllWindows(registry);
    }

    // lastResult records whether the registry created the window or brought it to the front; the
    // window itself is found by its object name in the area and is null if it is not there.
    TfrmBasicInfoType *open()
    {
        lastResult = registry.open(QStringLiteral("药品分类信息"), context);
        window = qobject_cast<TfrmBasicInfoType *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmBasicInfoType")));
        return window;
    }

    void run(const QString &statement) { set.connection().execute(kCommand, statement); }
    // Reads the first column of each row as text, in the order the statement gives.
    QStringList column(const QString &statement)
    {
        const ResultSet r = set.connection().query(QStringLiteral("UserQry"), statement);
        QStringList values;
        for (int row = 0; row < r.rowCount(); ++row)
            values << r.value(row, 0).toString();
        return values;
    }

    // Looks a control up by object name under the opened window, so open must have found the
    // window first; a name that is not found is logged, so the failing test names the control.
    template <typename T>
    T *child(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }
    void click(const char *button) { child<QPushButton>(button)->click(); }
    void type(const char *edit, const QString &text) { child<QLineEdit>(edit)->setText(text); }
    QString text(const char *edit) const { return child<QLineEdit>(edit)->text(); }
    void showTab(int index) { child<QTabWidget>("PageControl1")->setCurrentIndex(index); }
    // A mouse click on a grid row: the row becomes current on the press, the click follows.
    void clickRow(const char *gridName, int row)
    {
        auto *grid = child<DataGrid>(gridName);
        // The Name column is located by its field, not its position, and the click lands in the
        // middle of that cell.
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->columnOfField(QStringLiteral("Name"))));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Names as the grid model shows them, untrimmed and in display order.
    QStringList gridNames(const char *gridName) const
    {
        auto *grid = child<DataGrid>(gridName);
        QStringList names;
        const int column = grid->columnOfField(QStringLiteral("Name"));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            names << grid->model()->index(row, column).data().toString();
        return names;
    }
    QTreeWidget *tree() const { return child<QTreeWidget>("TreeView1"); }
    // Sets the tree's current item directly, without a mouse click.
    void select(const QString &key) { tree()->setCurrentItem(findCategoryNode(tree(), key)); }
    // Every node as "key caption" in tree order, indented by depth.
    QStringList treeLines() const
    {
        QStringList lines;
        // The lambda calls itself, so it is held in a std::function; two spaces per depth turn a
        // child into "  0000100001 成药".
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
            lines << QString(depth * 2, QLatin1Char(' ')) + categoryNodeKey(item) + QLatin1Char(' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            walk(tree()->topLevelItem(i), 0);
        return lines;
    }

    // Members are destroyed in reverse order, so the area and the window inside it go before the
    // set whose connection they use.
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WindowContext context;
    ShellWindowRegistry registry;
    // Null until open finds the window; child and every helper built on it need it set.
    TfrmBasicInfoType *window = nullptr;
    WindowRegistry::Result lastResult = WindowRegistry::Result::UnknownItem;
};

// Answers the next node dialog: what it shows, then the name (and number) typed and 保 存, or 取 消
// when name is null.
struct NodeDialogSeen
{
    // Whether the number box was visible when the dialog appeared.
    bool numberShown = false;
    // The number box's text before any number is typed.
    QString number;
    // The auto-code label, read after the optional number is typed.
    QString autoCode;
    QString caption;
};

// The handler fills a shared record because it runs later, inside the modal loop, after this
// function has returned; the caller reads the record once the click that opens the dialog is done.
// A null number leaves the box as the dialog filled it.
std::shared_ptr<NodeDialogSeen> answerNodeDialog(const QString &name, const QString &number = QString())
{
    auto seen = std::make_shared<NodeDialogSeen>();
    test::onNextModal([seen, name, number](QWidget *dialog) {
        seen->caption = dialog->windowTitle();
        auto *id = dialog->findChild<QLineEdit *>(QStringLiteral("selfedit"));
        seen->numberShown = id->isVisible();
        seen->number = id->text();
        if (!number.isNull())
            id->setText(number);
        seen->autoCode = dialog->findChild<QLabel *>(QStringLiteral("dispAutoCode"))->text();
        if (name.isNull()) {
            dialog->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
            return;
        }
        dialog->findChild<QLineEdit *>(QStringLiteral("nameedit"))->setText(name);
        dialog->findChild<QPushButton *>(QStringLiteral("BtnSave"))->click();
    });
    return seen;
}

// Builds expected lists from UTF-8 literals so they compare equal with the window's QStrings.
QStringList texts(std::initializer_list<const char *> values)
{
    QStringList list;
    for (const char *value : values)
        list << QString::fromUtf8(value);
    return list;
}

} // namespace

class TestBasicInfoTypeWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh answerer for each test, so its list of shown messages starts empty.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensFromTheMenuWithItsTabs();
    void categoryLevels();
    void refusedRecodeShowsTheServerError();
    void kindsUnitsAndForms();
    void treeTab();
    void nodeDialog();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestBasicInfoTypeWindow::opensFromTheMenuWithItsTabs()
{
    CategoryWindow w;
    QVERIFY(w.open());
    QCOMPARE(w.lastResult, WindowRegistry::Result::Created);
    QCOMPARE(w.window->windowTitle(), QStringLiteral("药品分类信息设置"));
    QVERIFY(qobject_cast<QMdiSubWindow *>(w.window->parentWidget()));
    auto *pages = w.child<QTabWidget>("PageControl1");
    QCOMPARE(pages->currentIndex(), 0);
    TfrmBasicInfoType *first = w.window;
    // Opening again must reuse the window: brought to the front, the same object, still one
    // subwindow.
    QVERIFY(w.open());
    QCOMPARE(w.lastResult, WindowRegistry::Result::BroughtToFront);
    QCOMPARE(w.window, first);
    QCOMPARE(w.area.subWindowList().size(), 1);
    // Opening shows no message box.
    QVERIFY(m_messages->shown().isEmpty());

    // The five tabs as text, the window taken out of the area so that it is a window of its own.
    std::unique_ptr<QWidget> alone(w.window);
    // Removing the widget from the area leaves it without a parent, so the unique_ptr deletes it
    // at the end of the test.
    w.area.removeSubWindow(alone.get());
    test::compareWithGolden(test::windowSnapshot(alone.get()), QStringLiteral("tests/masterdata/golden/basicinfotype.txt"));
}

void TestBasicInfoTypeWindow::categoryLevels()
{
    CategoryWindow w;
    // Codes are inserted out of order and one name has a trailing blank: the grid lists rows by
    // code and shows the name untrimmed.
    w.run(QStringLiteral("insert into DrugType (CodeID,Name) values ('02','中药 ')"));
    w.run(QStringLiteral("insert into DrugType (CodeID,Name) values ('01','西药')"));
    w.run(QStringLiteral("insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) values ('01',2,'抗生素','01')"));
    w.run(QStringLiteral("insert into DrugType2 (CodeID,parent_CodeID,Son_CodeID,Parent,Name) values ('01','01','01',1,'青霉素')"));
    w.open();
    QCOMPARE(w.gridNames("DBGrid1"), texts({"西药", "中药 "}));
    QCOMPARE(w.gridNames("DBGrid2"), texts({"抗生素"}));
    QCOMPARE(w.gridNames("DBGrid3"), texts({"青霉素"}));

    // A click copies the trimmed name and code; another level-1 row empties every box.
    w.clickRow("DBGrid3", 0);
    QCOMPARE(w.text("edtName3"), QStringLiteral("青霉素"));
    // Row 1 is code 02, which has no level-2 rows, so the second grid empties and the level-3 name
    // box is cleared.
    w.clickRow("DBGrid1", 1);
    QCOMPARE(w.text("edtName1"), QStringLiteral("中药"));
    QCOMPARE(w.text("edtCode1"), QStringLiteral("02"));
    QCOMPARE(w.text("edtName3"), QString());
    QCOMPARE(w.gridNames("DBGrid2"), QStringList());

    // Refusals name the box to fill and write nothing.
    w.type("edtCode1", QStringLiteral("   "));
    w.click("btnAdd1");
    QCOMPARE(m_messages->texts(), texts({"编号："}));
    QCOMPARE(w.window->focusWidget(), w.child<QLineEdit>("edtCode1"));
    // The new level-2 row goes under the selected code 02, and the name box is then cleared for
    // the next entry.
    w.type("edtName2", QStringLiteral("丸剂"));
    w.type("edtCode2", QStringLiteral("01"));
    w.click("btnAdd2");
    QCOMPARE(w.gridNames("DBGrid2"), texts({"丸剂"}));
    QCOMPARE(w.text("edtName2"), QString());
    // With nothing typed at level 3, the add stops at the code box as well.
    w.click("btnAdd3");
    QCOMPARE(m_messages->texts().constLast(), QStringLiteral("编号："));

    // Deleting a level-1 row with rows below: asked, then refused.
    m_messages->clear();
    m_messages->answer(MsgOk);
    w.click("btnDelete1");
    QCOMPARE(m_messages->texts(), texts({"你真的要删除[中药 ]吗？", "此父类下有子类，不能删除；只有删除其下所有内容，才能删除本项！"}));
    // The question is a warning with two buttons; the refusal follows after the Ok answer.
    QCOMPARE(m_messages->shown().constFirst().caption(), QStringLiteral("警告"));
    QCOMPARE(m_messages->shown().constFirst().buttons().size(), 2);
    // Level 2 is deleted only while its name box holds something.
    m_messages->clear();
    // Clicking the level-1 row again leaves the level-2 name box empty, so the delete does nothing
    // and shows nothing.
    w.clickRow("DBGrid1", 1);
    w.click("btnDelete2");
    QVERIFY(m_messages->shown().isEmpty());
    w.clickRow("DBGrid2", 0);
    m_messages->answer(MsgOk);
    w.click("btnDelete2");
    QCOMPARE(m_messages->texts(), texts({"你真的要删除[丸剂]吗？"}));
    QCOMPARE(w.gridNames("DBGrid2"), QStringList());
    // Only the row under code 02 was removed from DrugType1.
    QCOMPARE(w.column(QStringLiteral("select Name from DrugType1 order by Type_ID")), texts({"抗生素"}));
}

void TestBasicInfoTypeWindow::refusedRecodeShowsTheServerError()
{
    CategoryWindow w;
    w.run(QStringLiteral("insert into DrugType (CodeID,Name) values ('01','西药')"));
    w.run(QStringLiteral("insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) values ('01',1,'抗生素','01')"));
    w.open();
    // Dropping the table after the window has loaded makes the recode of a level-1 code fail on
    // the server.
    w.run(QStringLiteral("drop table DrugType2"));
    w.clickRow("DBGrid1", 0);
    w.type("edtCode1", QStringLiteral("09"));
    w.click("btnChange1");
    // Exactly one message appears: an error carrying the server's text, which names the dropped
    // table.
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->last().caption(), QStringLiteral("错误"));
    QVERIFY2(m_messages->last().text().contains(QStringLiteral("DrugType2"), Qt::CaseInsensitive), qPrintable(m_messages->last().text()));
    // Neither the level-1 code nor the level-2 link changed, so no part of the recode remained.
    QCOMPARE(w.column(QStringLiteral("select CodeID from DrugType")), texts({"01"}));
    QCOMPARE(w.column(QStringLiteral("select parent_CodeID from DrugType1")), texts({"01"}));
    // The window goes on working.
    w.type("edtName1", QStringLiteral("中药"));
    w.type("edtCode1", QStringLiteral("02"));
    w.click("btnAdd1");
    QCOMPARE(w.gridNames("DBGrid1"), texts({"西药", "中药"}));
}

void TestBasicInfoTypeWindow::kindsUnitsAndForms()
{
    CategoryWindow w;
    w.run(QStringLiteral("insert into DrugKind (Name,ChangeSale) values ('处方药','是')"));
    w.run(QStringLiteral("insert into DrugUnit (Name) values ('盒')"));
    w.open();
    // The combo starts at 否; clicking a kind row copies that row's ChangeSale into it.
    auto *changeSale = w.child<QComboBox>("cbChangeSale");
    w.showTab(TfrmBasicInfoType::KindTab);
    QCOMPARE(w.gridNames("DBGrid4"), texts({"处方药"}));
    QCOMPARE(changeSale->currentText(), QStringLiteral("否"));
    w.clickRow("DBGrid4", 0);
    QCOMPARE(w.text("edtKindName"), QStringLiteral("处方药"));
    QCOMPARE(changeSale->currentText(), QStringLiteral("是"));
    w.type("edtKindName", QStringLiteral("非处方药"));
    // The add takes the combo's value left by the clicked row, 是, then resets the combo to 否 and
    // clears the name.
    w.click("btnKindAdd");
    QCOMPARE(w.gridNames("DBGrid4"), texts({"处方药", "非处方药"}));
    QCOMPARE(w.column(QStringLiteral("select ChangeSale from DrugKind order by Type_ID")), texts({"是", "是"}));
    QCOMPARE(changeSale->currentText(), QStringLiteral("否"));
    QCOMPARE(w.text("edtKindName"), QString());

    // The units tab shows the same list with the units.
    w.showTab(TfrmBasicInfoType::UnitTab);
    QCOMPARE(w.gridNames("DBGrid5"), texts({"盒"}));
    // The typed name is trimmed before the duplicate check, so a padded copy of an existing unit
    // is refused.
    w.type("edtUnitName", QStringLiteral(" 盒 "));
    w.click("btnUnitAdd");
    QCOMPARE(m_messages->texts(), texts({"[盒]已经存在！"}));
    // A delete asks; the list is read again whatever the answer.
    m_messages->clear();
    w.clickRow("DBGrid5", 0);
    // Cancel keeps the row, yet the name box is cleared and the list is read again.
    m_messages->answer(MsgCancel);
    w.click("btnUnitDelete");
    QCOMPARE(w.text("edtUnitName"), QString());
    QCOMPARE(w.gridNames("DBGrid5"), texts({"盒"}));
    w.clickRow("DBGrid5", 0);
    m_messages->answer(MsgOk);
    w.click("btnUnitDelete");
    QCOMPARE(m_messages->texts(), texts({"你真的要删除[盒]吗？", "你真的要删除[盒]吗？"}));
    QCOMPARE(w.gridNames("DBGrid5"), QStringList());
    // With no row selected and the box empty, the delete asks nothing: still two messages.
    w.click("btnUnitDelete");
    QCOMPARE(m_messages->shown().size(), 2);

    w.showTab(TfrmBasicInfoType::DosageFormTab);
    w.type("edtFormName", QStringLiteral("片剂"));
    w.click("btnFormAdd");
    // Selecting the new row and typing a new name renames the row in place.
    w.clickRow("DBGrid6", 0);
    w.type("edtFormName", QStringLiteral("胶囊"));
    w.click("btnFormChange");
    QCOMPARE(w.gridNames("DBGrid6"), texts({"胶囊"}));
}

void TestBasicInfoTypeWindow::treeTab()
{
    CategoryWindow w;
    w.open();
    w.showTab(TfrmBasicInfoType::TreeTab);
    // The number box starts with its own object name as text, and the panel is hidden.
    QCOMPARE(w.text("pedit"), QStringLiteral("pedit"));
    QVERIFY(w.child<QWidget>("Panel1")->isHidden());

    // The first node of an empty table.
    auto seen = answerNodeDialog(QStringLiteral("中药"));
    w.click("btnAddNode");
    // For the first node of an empty table the number box stays hidden, and the key 00001 is
    // given.
    QVERIFY(!seen->numberShown);
    QCOMPARE(w.treeLines(), texts({"00001 中药"}));
    // Before a node is selected, both adds fail and write nothing.
    for (const char *button : {"btnAddNode", "btnAddChild"}) {
        answerNodeDialog(QStringLiteral("西药"));
        w.click(button);
    }
    QCOMPARE(m_messages->texts(), texts({"记录添加失败！！！", "记录添加失败！！！"}));
    QCOMPARE(m_messages->last().caption(), QStringLiteral("提示信息"));
    // Both failures left the table with its single row.
    QCOMPARE(w.column(QStringLiteral("select id from wpflset")), texts({"00001"}));

    // Selecting reads the node; adds go beside and below it.
    m_messages->clear();
    w.select(QStringLiteral("00001"));
    // A selected root reads as level 0 with auto code 1.
    QCOMPARE(w.text("LeveEdit"), QStringLiteral("0"));
    QCOMPARE(w.child<QLabel>("dispAutoCode")->text(), QStringLiteral("1"));
    answerNodeDialog(QStringLiteral("西药"));
    w.click("btnAddNode");
    w.select(QStringLiteral("00001"));
    answerNodeDialog(QStringLiteral("成药"));
    // The child is added through the action rather than the button, and it becomes the current
    // item.
    w.child<QAction>("actAddChild")->trigger();
    QCOMPARE(w.tree()->currentItem()->text(0), QStringLiteral("成药"));
    QCOMPARE(w.treeLines(), texts({"00001 中药", "  0000100001 成药", "00002 西药"}));

    // Renumbering: the refusals put the old number back; a change carries the children along.
    w.select(QStringLiteral("0000100001"));
    // Three refused numbers: one under another parent, one a level too deep below the node, one
    // with a letter; each refusal message is checked.
    const struct
    {
        const char *number;
        const char *message;
    } refusals[] = {{"0000200001", "分类编号设置有误！"},
                    {"000010000100001", "分类编号设置有误！"},
                    {"00001000a1", "分类编号有误，请查看分类编号规则！"}};
    for (const auto &refusal : refusals) {
        answerNodeDialog(QStringLiteral("成药"), QString::fromLatin1(refusal.number));
        w.click("btnChangeNode");
        QCOMPARE(m_messages->texts().constLast(), QString::fromUtf8(refusal.message));
        // The number with a letter may stay in the box, so only the other two cases check that the
        // old number is back.
        if (w.text("selfedit") != QLatin1String("00001000a1"))
            QCOMPARE(w.text("selfedit"), QStringLiteral("0000100001"));
    }
    // None of the refusals wrote to the table.
    QCOMPARE(w.column(QStringLiteral("select id from wpflset order by id")), texts({"00001", "0000100001", "00002"}));
    m_messages->clear();
    w.select(QStringLiteral("00001"));
    seen = answerNodeDialog(QStringLiteral("中药材"), QStringLiteral("00002"));
    w.click("btnChangeNode");
    // A change shows the number box filled with the current key; a key already in use is refused,
    // and the box goes back to 00001.
    QVERIFY(seen->numberShown);
    QCOMPARE(seen->number, QStringLiteral("00001"));
    QCOMPARE(m_messages->texts(), texts({"此编号已存在请更改！"}));
    QCOMPARE(w.text("selfedit"), QStringLiteral("00001"));
    w.select(QStringLiteral("00001"));
    answerNodeDialog(QStringLiteral("中药材"), QStringLiteral("00005"));
    w.click("btnChangeNode");
    // Renumbering 00001 to 00005 also renumbers its child to 0000500001; the tree keeps the node
    // where it was instead of resorting, and the node stays current.
    QCOMPARE(w.treeLines(), texts({"00005 中药材", "  0000500001 成药", "00002 西药"}));
    QCOMPARE(categoryNodeKey(w.tree()->currentItem()), QStringLiteral("00005"));
    QCOMPARE(w.text("selfedit"), QStringLiteral("00005"));

    // A node with a child is not deleted; a leaf goes without a question.
    m_messages->clear();
    // The node still current has a child, so the delete is refused.
    w.click("btnDeleteNode");
    QCOMPARE(m_messages->texts(), texts({"其下有子目录,不能删除,若确实要删除,请先删除其下所有子目录!"}));
    w.select(QStringLiteral("0000500001"));
    w.child<QAction>("actDeleteNode")->trigger();
    // The leaf's delete added no message to the single refusal.
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(w.column(QStringLiteral("select id from wpflset order by id")), texts({"00002", "00005"}));

    // Entering the tab again reads the tree from the table, as it now stands.
    w.showTab(TfrmBasicInfoType::TypeTab);
    w.showTab(TfrmBasicInfoType::TreeTab);
    // Read again from the table, the roots are listed 00002 before 00005 and no node is selected,
    // so the number box is empty.
    QCOMPARE(w.treeLines(), texts({"00002 西药", "00005 中药材"}));
    QCOMPARE(w.text("selfedit"), QString());
    // A delete with nothing selected removes no row.
    w.click("btnDeleteNode");
    QCOMPARE(w.column(QStringLiteral("select id from wpflset order by id")), texts({"00002", "00005"}));
}

void TestBasicInfoTypeWindow::nodeDialog()
{
    CategoryWindow w;
    w.run(QStringLiteral("insert into wpflset (id,pid,name,Leve) values ('00001','00000','中药',0)"));
    // Its parent key is not in the table, so the loaded tree does not contain this fifth-level
    // node.
    w.run(QStringLiteral("insert into wpflset (id,pid,name,Leve) values ('0000100001000010000100001','00001000010000100001','末级',4)"));
    w.open();
    w.showTab(TfrmBasicInfoType::TreeTab);
    w.select(QStringLiteral("00001"));

    // The dialog shows the code of the number as it is typed.
    auto seen = std::make_shared<QStringList>();
    // Records the caption and the auto code for the current key, then for 0000100012 and for the
    // seven-character 0000100, and then cancels.
    test::onNextModal([seen](QWidget *dialog) {
        *seen << dialog->windowTitle();
        auto *number = dialog->findChild<QLineEdit *>(QStringLiteral("selfedit"));
        auto *code = dialog->findChild<QLabel *>(QStringLiteral("dispAutoCode"));
        *seen << code->text();
        number->setText(QStringLiteral("0000100012"));
        *seen << code->text();
        number->setText(QStringLiteral("0000100"));
        *seen << code->text();
        dialog->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
    });
    w.click("btnChangeNode");
    // The expected codes: 00001 gives 1, 0000100012 gives 112 and 0000100 gives nothing.
    QCOMPARE(*seen, texts({"分类设置", "1", "112", ""}));
    // Cancelled: nothing changed, nothing said.
    answerNodeDialog(QString());
    w.click("btnAddChild");
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(w.column(QStringLiteral("select name from wpflset order by id")), texts({"中药", "末级"}));

    // The deepest level takes no child. The node sits outside the loaded tree, so it is read by its key.
    w.tree()->clearSelection();
    // Added by hand as a top-level node with the deep key, then made current.
    auto *deep = addCategoryNode(w.tree(), nullptr, QStringLiteral("末级"), QStringLiteral("0000100001000010000100001"));
    w.tree()->setCurrentItem(deep);
    answerNodeDialog(QStringLiteral("更细"));
    w.click("btnAddChild");
    QCOMPARE(m_messages->texts(), texts({"对不起,以下不能再细分了!"}));
    // The refusal came before any insert: still two rows.
    QCOMPARE(w.column(QStringLiteral("select count(*) from wpflset")), texts({"2"}));
}

QWN_TEST_MAIN(TestBasicInfoTypeWindow)
#include "tst_basicinfotypewindow.moc"
