/*
 * Drives the drug dictionary window and its editor dialog through their widgets, over an account
 * set that the DrugWindow fixture fills with categories, a two-level numbering tree, list tables
 * and three drugs. Each test builds a fixture, opens the window through the shell registry by its
 * menu title, then clicks, types and reads controls by object name. A modal dialog is handled by
 * an action registered with onDialog before the click that opens it; that action runs while the
 * click is still in progress, and its flag is checked right after. Messages the window would show
 * go to the ScriptedAnswerer created in init, which records their texts and returns answers queued
 * with answer(). Results are checked in the widgets and in the DrugInfo table.
 */
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/IniFile.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/DrugDictionary.h"
#include "masterdata/PickerDrugEditor.h"
#include "masterdata/TfrmAddDrugInfo.h"
#include "masterdata/TfrmDrugInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QToolButton>
#include <QTreeWidget>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;

namespace {

// Provider name for every statement the fixture and the tests send directly.
const QString kProvider = QStringLiteral("UserQry");

// The drug dictionary as the menu opens it, over an account set with categories, a numbering
// tree and three drugs.
struct DrugWindow
{
    // An empty ini leaves no DrugInfo section, so the window reads default options. The data:
    // categories 01 and 02, sub-category 03 under 01 (which the window combines into 0103), tree
    // node 00003 with child 0000300012, one unit, kind and zone, and three drugs. 3120001 is
    // approved, insured, in use and under the child node; 3120002 awaits approval; 0201 is
    // approved but no longer used, with a null insurance flag.
    explicit DrugWindow(const QString &ini = QString())
    {
        test::writeIni(ini);
        SocketConnection &c = set.connection();
        for (const char *sql :
             {"insert into DrugType (CodeID, Name) values ('01', '西药')", "insert into DrugType (CodeID, Name) values ('02', '中药')",
              "insert into DrugType1 (CodeID, parent_CodeID, Name) values ('03', '01', '抗生素')",
              "insert into wpflset (id, pid, name, Leve) values ('00003', '00000', '西药', 0)",
              "insert into wpflset (id, pid, name, Leve) values ('0000300012', '00003', '抗生素', 1)",
              "insert into DrugUnit (Name) values ('盒')", "insert into DrugKind (Name) values ('西药')",
              "insert into QuYu (Name) values ('一区')",
              "insert into DrugInfo (DrugNo, DrugName, PY_Code, Item_Code, DrugSpec, Manufacturer, isChecked, DisUse, ybflag, lrrq, "
              "TypeID, id, pid, Leve, isTj, yplb, cflb, yhfs, gspys, RetailMoney, zfbl) values "
              "('3120001', '阿莫西林胶囊', 'AMXLJN', '6901', '0.25g', '白云山', '1', 0, '1', '2024-05-01', '0103', '0000300012', "
              "'00003', 1, 1, 1, 2, '1', '3', 12.5, 0.2)",
              "insert into DrugInfo (DrugNo, DrugName, PY_Code, Item_Code, isChecked, DisUse, ybflag, lrrq, TypeID) values "
              "('3120002', '阿莫西林片', 'AMXLP', '6902', '0', 0, '0', '2024-05-02', '0103')",
              "insert into DrugInfo (DrugNo, DrugName, PY_Code, Item_Code, isChecked, DisUse, ybflag, lrrq, TypeID) values "
              "('0201', '板蓝根颗粒', 'BLGKL', '6903', '1', 1, NULL, '2024-05-03', '02')"})
            c.execute(kProvider, QString::fromUtf8(sql));
        login = set.login();
        // Fills the user's menu-rights string with 'Y' at each of its 74 positions, so no menu is
        // refused.
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        // Digit widths of the numbering levels; the auto code and the generated drug numbers in
        // categoriesAndTree and numbersFromTheTree depend on them.
        login.gLevelDigits1 = 1;
        login.gLevelDigits2 = 2;
        login.gLevelDigits3 = 1;
        login.gLevelDigits4 = 1;
        area.resize(1280, 800);
        area.show();
        area.activateWindow();
        // Key clicks, focus and accelerators below need an active window, so the run stops here if
        // the area never becomes one.
        if (!QTest::qWaitForWindowActive(&area))
            qFatal("the window did not become active");
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &c;
        context.modes = &modes;
        context.settings = &settings;
        // Registers every window, so open() can create the dictionary from its menu title.
        registerAllWindows(registry);
    }

    // Returns null unless the registry creates a new window; the window is then found in the area
    // by its object name.
    TfrmDrugInfo *open()
    {
        if (registry.open(QStringLiteral("药品字典管理"), context) != WindowRegistry::Result::Created)
            return nullptr;
        return qobject_cast<TfrmDrugInfo *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmDrugInfo")));
    }

    // Inserts the login user's rights row for this menu. granted is spliced unquoted as five 0/1
    // values in the column order above, and names goes into content. The tests call it before
    // open().
    void withhold(const QString &granted, const QString &names)
    {
        set.connection().execute(kProvider, QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, "
                                                           "print_it, exp_it, content) values ('%1', '药品字典管理', %2, '%3')")
                                                .arg(login.FUserID, granted, names));
    }

    // Number of rows the query returns, counted straight from the table.
    int count(const QString &sql) { return set.connection().query(kProvider, sql).rowCount(); }

    // Declared first, so it is built before the members that refer to its connection and destroyed
    // last, after the area and its windows.
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    ShellWindowRegistry registry;
};

QStringList names(TfrmDrugInfo *window)
{
    QStringList shown;
    ClientDataSet *list = window->list();
    // A closed list shows nothing, so the result is empty rather than a read from a closed data
    // set.
    if (!list->active())
        return shown;
    for (int row = 0; row < list->recordCount(); ++row)
        shown << list->text(row, list->fieldIndex(QStringLiteral("DrugName")));
    return shown;
}

bool rowButtonsEnabled(TfrmDrugInfo *window)
{
    // 修改, 删除 and 复制新增 must always agree; a mismatch ends the run at once rather than failing one
    // comparison.
    const bool change = child<QPushButton>(window, "bConfig")->isEnabled();
    if (change != child<QPushButton>(window, "btnDelDruginfo")->isEnabled()
        || change != child<QPushButton>(window, "SpeedButton4")->isEnabled())
        qFatal("修改, 删除 and 复制新增 disagree");
    return change;
}

// Runs action on the modal dialog that opens next, once it is active; one the action leaves open
// (a failed comparison returns early) is closed, so the test goes on. The flag tells whether it ran.
std::shared_ptr<bool> onDialog(std::function<void(QWidget *)> action)
{
    // Shared with the queued lambda, which can run after this function has returned.
    auto ran = std::make_shared<bool>(false);
    test::onNextModal([action, ran](QWidget *dialog) {
        *ran = true;
        // The dialog is closed whenever the action leaves it open, including when a failed
        // QCOMPARE returns early; the cast takes the dialog to be a QDialog.
        const auto closeLeftOpen = qScopeGuard([dialog] {
            if (dialog->isVisible())
                static_cast<QDialog *>(dialog)->done(QDialog::Rejected);
        });
        // Key clicks go to the active window, so the dialog is activated before the action runs.
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            qFatal("the dialog did not become active");
        action(dialog);
    });
    return ran;
}

QLineEdit *line(QWidget *editor, const char *name)
{
    return child<QLineEdit>(editor, name);
}

void typeInto(QWidget *editor, const char *name, const QString &text)
{
    // Focus comes before the text, so the box's leave handler runs when a later step moves focus
    // away.
    QLineEdit *box = line(editor, name);
    box->setFocus();
    box->setText(text);
}

// A new drug the save accepts: a name (which gives the pinyin code) and a number.
void fillNewDrug(QWidget *editor, const QString &name, const QString &number)
{
    // Moving focus to EdtSecondName leaves the name box, and leaving it fills the pinyin code from
    // the name.
    typeInto(editor, "edtDrugNo", number);
    typeInto(editor, "EdtDrugName", name);
    line(editor, "EdtSecondName")->setFocus();
}

QColor rowColour(DataGrid *grid, int row)
{
    // The grid colours whole rows through column 0's foreground. An unset role means the default
    // colour and comes back as an invalid QColor.
    const QVariant colour = grid->gridModel()->data(grid->gridModel()->index(row, 0), Qt::ForegroundRole);
    return colour.isValid() ? colour.value<QBrush>().color() : QColor();
}

} // namespace

class TestDrugWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A new answerer for every test, so the recorded messages start empty.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opens_data();
    void opens();
    void searchesFromTheBoxes();
    void rowColours();
    void conditionsDialog();
    void categoriesAndTree();
    void savingOptions();
    void rights_data();
    void rights();
    void deleting();
    void blankAddKeepsTheRowsKeptFields();
    void changeLoadsTheRowAndSavesInPlace();
    void saveRefusals_data();
    void saveRefusals();
    void aMissingCategoryOpensThePicker();
    void continueAdding();
    void listBoxesStoreTheChosenEntry_data();
    void listBoxesStoreTheChosenEntry();
    void fieldBehaviour();
    void numbersFromTheTree();
    void insuranceCatalogue();
    void resetAndReturn();
    void openedFromAPicker();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestDrugWindows::opens_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("panelShown");
    QTest::addColumn<QString>("ticked"); // the six option boxes
    // Defaults: the category panel is shown, and the boxes read AddBlank, TypeSearch and AddList
    // on.
    QTest::newRow("no DrugInfo section") << QString() << true << "110001";
    // TypeSearch=0 hides the category panel and unticks CheckBoxTree; the six boxes mirror the
    // stored values.
    QTest::newRow("stored options") << "[DrugInfo]\nAddBlank=0\nTypeSearch=0\nAddIgnore=1\nAddRepeat=1\nAddCheckType=1\nAddList=0\n"
                                    << false << "001110";
}

void TestDrugWindows::opens()
{
    QFETCH(QString, ini);
    QFETCH(bool, panelShown);
    QFETCH(QString, ticked);
    DrugWindow fixture(ini);
    TfrmDrugInfo *window = fixture.open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("药品字典管理"));
    auto *pages = child<QTabWidget>(window, "PageControl1");
    QStringList tabs;
    for (int k = 0; k < pages->count(); ++k)
        tabs << pages->tabText(k);
    QCOMPARE(tabs, (QStringList{QStringLiteral("药品字典"), QStringLiteral("首营品种审批"), QStringLiteral("首营品种审批查询"),
                                QStringLiteral("拆零设置"), QStringLiteral("参数设置")}));
    QCOMPARE(pages->currentIndex(), 0);
    // 22 visible columns, from 药品编号 to 录入日期.
    QCOMPARE(window->grid()->visibleTitles().size(), 22);
    QCOMPARE(window->grid()->visibleTitles().first(), QStringLiteral("药品编号"));
    QCOMPARE(window->grid()->visibleTitles().last(), QStringLiteral("录入日期"));
    // The list stays closed when the window opens, and with no current row the row buttons are
    // off.
    QVERIFY(!window->list()->active());
    QVERIFY(!rowButtonsEnabled(window));
    // Before any category is chosen, the current code is the root "00000" and the path is empty.
    QCOMPARE(window->FCurTypeCode, QStringLiteral("00000"));
    QVERIFY(window->FCurTypePath.isEmpty());
    QCOMPARE(child<QWidget>(window, "PanelType")->isVisible(), panelShown);
    QCOMPARE(child<QCheckBox>(window, "CheckBoxTree")->isChecked(), panelShown);
    QString boxes;
    for (const char *name : {"ckAddBlank", "ckTypeSearch", "ckAddIgnore", "ckAddRepeat", "ckAddCheckType", "ckAddList"})
        boxes += child<QCheckBox>(window, name)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(boxes, ticked);
    QVERIFY(!child<QCheckBox>(window, "ckAddList")->isEnabled());
    // One top-level node, 00003; the tree holds one top item, and DBGrid2 shows the two top
    // categories.
    QCOMPARE(child<QTreeWidget>(window, "TreeView1")->topLevelItemCount(), 1);
    QCOMPARE(window->findChild<DataGrid *>(QStringLiteral("DBGrid2"))->model()->rowCount(), 2);
    QVERIFY(m_messages->shown().isEmpty());
    // The snapshot is compared only for the default options, so that one golden file covers the
    // layout.
    if (qstrcmp(QTest::currentDataTag(), "no DrugInfo section") == 0) {
        // The window taken out of the area, so that its controls form a window of their own.
        std::unique_ptr<QWidget> alone(window);
        // The area no longer owns the window once it is removed, and alone deletes it at the end
        // of the block.
        fixture.area.removeSubWindow(window);
        test::compareWithGolden(test::windowSnapshot(alone.get()), QStringLiteral("tests/masterdata/golden/frmDrugInfo.txt"));
    }
}

void TestDrugWindows::searchesFromTheBoxes()
{
    DrugWindow fixture;
    TfrmDrugInfo *window = fixture.open();
    auto *pinyin = line(window, "cPyCode");
    auto *number = line(window, "cNoItem");
    auto *label = child<QLabel>(window, "lNoItem");

    // F4 selects the pinyin box; every key released searches, arrow keys too.
    QTest::keyClick(window->grid(), Qt::Key_F4);
    QCOMPARE(QApplication::focusWidget(), pinyin);
    QCOMPARE(pinyin->palette().color(QPalette::Base), entryFieldColor());
    // Each released key runs the search: "amxl" matches AMXLJN and AMXLP regardless of case.
    QTest::keyClicks(pinyin, QStringLiteral("amxl"));
    QCOMPARE(names(window).size(), 2);
    QCOMPARE(child<QLabel>(window, "lCount")->text(), QStringLiteral(" 当前显示的记录数为：2"));
    // The list is closed before the arrow key so that the search that follows must open it again.
    window->list()->close();
    QTest::keyClick(pinyin, Qt::Key_Left);
    QCOMPARE(names(window).size(), 2);
    // A new search clears the row selection until a row is clicked.
    QVERIFY(!rowButtonsEnabled(window));
    QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, window->grid()->visualRect(window->grid()->model()->index(0, 0)).center());
    QVERIFY(rowButtonsEnabled(window));

    // Enter in the number box: the number prefix, else the bar code.
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("6903"));
    QTest::keyClick(number, Qt::Key_Return);
    QCOMPARE(names(window), QStringList{QStringLiteral("板蓝根颗粒")});
    QVERIFY(!rowButtonsEnabled(window));
    QCOMPARE(window->list()->command(), DrugDictionary::barCodeStatement(DrugApproval::All, QStringLiteral("6903")));

    // F3 switches to the generic name, selecting the box; the radio group narrows the search.
    QTest::keyClick(pinyin, Qt::Key_F3);
    QCOMPARE(label->text(), QStringLiteral("通用名(F3)"));
    QCOMPARE(QApplication::focusWidget(), number);
    QCOMPARE(number->selectedText(), QStringLiteral("6903"));
    // rIsChecked2 lists only drugs awaiting approval, which leaves 阿莫西林片, and the name search 阿莫
    // is narrowed the same way.
    child<QRadioButton>(window, "rIsChecked2")->click();
    QCOMPARE(names(window), QStringList{QStringLiteral("阿莫西林片")}); // the radio loads at once
    number->setText(QStringLiteral("阿莫"));
    QTest::keyClick(number, Qt::Key_Return);
    QCOMPARE(names(window), QStringList{QStringLiteral("阿莫西林片")});
    // F3 switches between number-or-bar-code and generic name each time it is pressed.
    QTest::keyClick(number, Qt::Key_F3);
    QCOMPARE(label->text(), QStringLiteral("编号或条码查(F3)"));
    // An empty box starts nothing.
    number->setText(QStringLiteral("  "));
    window->list()->close();
    QTest::keyClick(number, Qt::Key_Return);
    QVERIFY(!window->list()->active());

    // F3 and F4 only act on the first tab.
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(4);
    QTest::keyClick(child<QWidget>(window, "Button2"), Qt::Key_F3);
    QCOMPARE(label->text(), QStringLiteral("编号或条码查(F3)"));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestDrugWindows::rowColours()
{
    DrugWindow fixture;
    TfrmDrugInfo *window = fixture.open();
    click(window, "BitBtn2");
    // The all-drugs command, including its trailing blank, is compared as text.
    QCOMPARE(window->list()->commandText(), QStringLiteral("Select * from Druginfo "));
    DataGrid *grid = window->grid();
    const auto colours = [&] {
        QList<QColor> list;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            list << rowColour(grid, row);
        return list;
    };
    // Approved and in use, waiting for approval, no longer used.
    QCOMPARE(colours(), (QList<QColor>{QColor(), QColor(128, 0, 0), QColor(128, 128, 128)}));
    // The first drug is now both awaiting approval and no longer used, and it shows grey, so the
    // unused colour takes precedence over the maroon of a drug awaiting approval. The other two
    // are approved and in use and show the default.
    fixture.set.connection().execute(kProvider, QStringLiteral("update DrugInfo set isChecked='1', DisUse=0; "
                                                               "update DrugInfo set isChecked='0', DisUse=1 where DrugNo='3120001'"));
    click(window, "BitBtn2");
    QCOMPARE(colours(), (QList<QColor>{QColor(128, 128, 128), QColor(), QColor()}));
}

void TestDrugWindows::conditionsDialog()
{
    DrugWindow fixture;
    TfrmDrugInfo *window = fixture.open();
    click(window, "BitBtn2");
    window->grid()->setCurrentRow(0);
    QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton);
    const auto ran1 = onDialog([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("查询条件"));
        QCOMPARE(child<QComboBox>(dialog, "cmbDrugKind")->itemText(0), QStringLiteral("西药"));
        QCOMPARE(child<QComboBox>(dialog, "cmbQuYu")->itemText(0), QStringLiteral("一区"));
        // The date range is disabled until ckDate is ticked.
        QVERIFY(!child<QDateEdit>(dialog, "dtFrom")->isEnabled());
        test::compareWithGolden(test::windowSnapshot(dialog), QStringLiteral("tests/masterdata/golden/frmInfo_S.txt"));
        click(dialog, "btnCancel");
    });
    click(window, "SpeedButton5");
    QVERIFY(*ran1);
    QCOMPARE(names(window).size(), 3); // cancelled: the list as it was
    const auto ran2 = onDialog([](QWidget *dialog) { click(dialog, "btnOk"); });
    click(window, "SpeedButton5");
    QVERIFY(*ran2);
    QCOMPARE(names(window).size(), 3); // no condition: the list as it was

    const auto ran3 = onDialog([](QWidget *dialog) {
        click(dialog, "ckDate");
        child<QDateEdit>(dialog, "dtFrom")->setDate(QDate(2024, 5, 2));
        child<QDateEdit>(dialog, "dtTo")->setDate(QDate(2024, 5, 3));
        // Index 2 of the insurance box matches drugs that are not insured, including those whose
        // flag is null.
        child<QComboBox>(dialog, "cmbYb")->setCurrentIndex(2);
        click(dialog, "btnOk");
    });
    click(window, "SpeedButton5");
    QVERIFY(*ran3);
    // Entered in the range, not insured: the drug of the last day is inside.
    QCOMPARE(names(window), (QStringList{QStringLiteral("阿莫西林片"), QStringLiteral("板蓝根颗粒")}));
    QVERIFY(!rowButtonsEnabled(window));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestDrugWindows::categoriesAndTree()
{
    DrugWindow fixture;
    TfrmDrugInfo *window = fixture.open();
    auto *level2 = window->findChild<DataGrid *>(QStringLiteral("DBGrid3"));
    QCOMPARE(level2->model()->rowCount(), 1);
    // Double-clicking sub-category 03 under 01 sets the code to 0103 and the path to 西药/抗生素, and
    // lists the drugs of TypeID 0103.
    Q_EMIT level2->doubleClicked(level2->model()->index(0, 0));
    QCOMPARE(window->FCurTypeCode, QStringLiteral("0103"));
    QCOMPARE(window->FCurTypePath, QStringLiteral("西药/抗生素"));
    QCOMPARE(names(window), (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("阿莫西林片")}));

    auto *tree = child<QTreeWidget>(window, "TreeView1");
    click(window, "Button4");
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    // Node 0000300012 gives the auto code 312, with the fixture's level digits. Both 3120001 and
    // 3120002 are listed, although only the first carries the node id, so the list goes by number.
    QCOMPARE(child<QLabel>(window, "lAutoCode")->text(), QStringLiteral("312"));
    QCOMPARE(names(window), (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("阿莫西林片")}));
    QCOMPARE(window->FCurTypeCode, QStringLiteral("0103")); // the tree leaves the category alone

    // A node whose id gives no auto code leaves the list as it was.
    fixture.set.connection().execute(kProvider, QStringLiteral("insert into wpflset (id, pid, name, Leve) values ('000x4', '00000', '坏', 0)"));
    window->list()->close();
    auto *bad = new QTreeWidgetItem(tree, {QStringLiteral("坏")});
    bad->setData(0, Qt::UserRole, QStringLiteral("000x4"));
    tree->setCurrentItem(bad);
    QVERIFY(!window->list()->active());

    // Back on the first tab, the level grids are read again.
    fixture.set.connection().execute(kProvider, QStringLiteral("insert into DrugType (CodeID, Name) values ('03', '器械')"));
    auto *pages = child<QTabWidget>(window, "PageControl1");
    pages->setCurrentIndex(4);
    pages->setCurrentIndex(0);
    QCOMPARE(window->findChild<DataGrid *>(QStringLiteral("DBGrid2"))->model()->rowCount(), 3);
    QVERIFY(m_messages->shown().isEmpty());
}

void TestDrugWindows::savingOptions()
{
    DrugWindow fixture;
    TfrmDrugInfo *window = fixture.open();
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(4);
    // Starting from 110001, clicking these three boxes gives AddBlank 0, TypeSearch 0 and
    // AddRepeat 1, which is the 000101 the ini holds after the save.
    for (const char *name : {"ckAddBlank", "ckTypeSearch", "ckAddRepeat"})
        click(window, name);
    // Unticking 按种类查找 shows nothing until the options are saved.
    QVERIFY(child<QCheckBox>(window, "CheckBoxTree")->isChecked());
    // Button2 writes the options; only then does the TypeSearch box reach CheckBoxTree and the
    // panel.
    click(window, "Button2");
    QVERIFY(!child<QCheckBox>(window, "CheckBoxTree")->isChecked());
    QVERIFY(child<QWidget>(window, "PanelType")->isHidden());
    QStringList stored;
    for (const char *key : {"AddBlank", "TypeSearch", "AddIgnore", "AddRepeat", "AddCheckType", "AddList"})
        stored << readIniItem(QStringLiteral("DrugInfo"), QLatin1String(key));
    QCOMPARE(stored.join(QString()), QStringLiteral("000101"));
}

void TestDrugWindows::rights_data()
{
    QTest::addColumn<QString>("granted"); // Add_it, delete_it, config_it, print_it, exp_it
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<QString>("shown"); // 空白新增 修改 复制新增 删除 预览 另存为
    QTest::addColumn<QString>("hiddenTitle");
    QTest::newRow("everything") << QStringLiteral("1,1,1,1,1") << QString() << "111111" << QString();
    // Without CONFIG, 修改 is hidden but 复制新增 stays; without PRINT, 预览 is disabled; the withheld
    // column title leaves the grid.
    QTest::newRow("no CONFIG, no PRINT, a column withheld") << QStringLiteral("1,1,0,0,1") << QStringLiteral("医保名称") << "101101"
                                                            << QStringLiteral("医保名称");
    // Without ADD, 空白新增 and 复制新增 are hidden; without DELETE, 删除 is hidden; without EXP, 另存为 is
    // disabled.
    QTest::newRow("no ADD, DELETE, EXP") << QStringLiteral("0,0,1,1,0") << QString() << "010010" << QString();
}

void TestDrugWindows::rights()
{
    QFETCH(QString, granted);
    QFETCH(QString, withheld);
    QFETCH(QString, shown);
    QFETCH(QString, hiddenTitle);
    DrugWindow fixture;
    fixture.withhold(granted, withheld);
    TfrmDrugInfo *window = fixture.open();
    QString states;
    for (const char *name : {"bAdd", "bConfig", "SpeedButton4", "btnDelDruginfo"})
        states += child<QPushButton>(window, name)->isHidden() ? QLatin1Char('0') : QLatin1Char('1');
    states += window->grid()->previewAction()->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    states += window->grid()->saveAction()->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(states, shown);
    QCOMPARE(window->grid()->visibleTitles().contains(QStringLiteral("医保名称")), hiddenTitle.isEmpty());
    // Without CONFIG a double click does not open the change either.
    click(window, "BitBtn2");
    const bool changes = shown.at(1) == QLatin1Char('1');
    // The editor is closed through BtnExit only when 修改 is allowed; otherwise no dialog should
    // open at all.
    if (changes)
        onDialog([&](QWidget *editor) { click(editor, "BtnExit"); });
    Q_EMIT window->grid()->doubleClicked(window->grid()->model()->index(0, 0));
    // A closed editor stays a child of the window, so the count tells whether the double click
    // opened one.
    QCOMPARE(window->findChildren<TfrmAddDrugInfo *>().size(), changes ? 1 : 0);
}

void TestDrugWindows::deleting()
{
    DrugWindow fixture;
    TfrmDrugInfo *window = fixture.open();
    click(window, "BitBtn2");
    // Drug_ID of the first listed drug, 3120001, which gets a split-pack unit so that its delete
    // is refused.
    const QString id = window->list()->fieldByName(QStringLiteral("Drug_ID")).asString();
    fixture.set.connection().execute(kProvider, QStringLiteral("insert into DrugPart (Drug_ID, PartName) values (%1, '粒')").arg(id));
    QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, window->grid()->visualRect(window->grid()->model()->index(0, 0)).center());
    // The first click is cancelled at the confirmation; the second is confirmed and then refused
    // because of the split-pack unit, which gives the three texts checked below.
    m_messages->answer(MsgCancel);
    click(window, "btnDelDruginfo");
    m_messages->answer(MsgOk);
    click(window, "btnDelDruginfo");
    QCOMPARE(m_messages->texts(), (QStringList{QStringLiteral("你真的要删除[阿莫西林胶囊]吗？"), QStringLiteral("你真的要删除[阿莫西林胶囊]吗？"),
                                               QStringLiteral("此药品有拆零单位，不能被删除！")}));
    QCOMPARE(m_messages->shown().first().caption(), QStringLiteral("警告"));
    QCOMPARE(names(window).size(), 3);
    // The second row, 3120002, has nothing that blocks it and is deleted; the list then has no
    // current row.
    QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, window->grid()->visualRect(window->grid()->model()->index(1, 0)).center());
    m_messages->answer(MsgOk);
    click(window, "btnDelDruginfo");
    QCOMPARE(names(window), (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("板蓝根颗粒")}));
    QVERIFY(!rowButtonsEnabled(window));
}

void TestDrugWindows::blankAddKeepsTheRowsKeptFields()
{
    DrugWindow fixture;
    TfrmDrugInfo *window = fixture.open();
    click(window, "BitBtn2");
    bool opened = false;
    const auto ran4 = onDialog([&](QWidget *editor) {
        opened = true;
        QCOMPARE(editor->windowTitle(), QStringLiteral("药品基本资料"));
        QCOMPARE(child<QLabel>(editor, "lState")->text(), QStringLiteral("添加中..."));
        // With no category chosen, the editor takes the window's root code 00000.
        QCOMPARE(child<QLabel>(editor, "lType")->text(), QStringLiteral("00000"));
        QVERIFY(child<QLabel>(editor, "PanelCur_Type_Name")->text().isEmpty());
        QVERIFY(!child<QCheckBox>(editor, "ckAddNext")->isHidden());
        QVERIFY(line(editor, "edtDrugNo")->text().isEmpty());
        QCOMPARE(line(editor, "EdtValidTime")->text(), QStringLiteral("6"));
        QCOMPARE(line(editor, "edtzfbl")->text(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>(editor, "CmbRegisterNO")->currentText(), QStringLiteral("有"));
        QCOMPARE(child<QDateEdit>(editor, "edtlrrq")->date(), QDate::currentDate());
        QVERIFY(child<QLabel>(editor, "L_Leve")->text().isEmpty());
        // The reset keeps 特价, 药品种别, 类别, 养护方式 and GSP验收类型 of the current row.
        QVERIFY(child<QCheckBox>(editor, "edtIsTJ")->isChecked());
        QCOMPARE(child<QComboBox>(editor, "edtisOTC")->currentText(), QStringLiteral("处方药"));
        QCOMPARE(child<QComboBox>(editor, "edtcflb")->currentText(), QStringLiteral("双轨制处方"));
        QCOMPARE(child<QComboBox>(editor, "cmbYHFS")->currentText(), QStringLiteral("重点养护"));
        QCOMPARE(child<QComboBox>(editor, "cmbGSPYS")->currentText(), QStringLiteral("中 药 材"));
        QCOMPARE(child<QComboBox>(editor, "CmbDrugUnit")->itemText(0), QStringLiteral("盒"));
        QCOMPARE(child<QTabWidget>(editor, "PageControl1")->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), line(editor, "edtDrugNo"));
        QVERIFY(!child<QPushButton>(editor, "btnPrior")->isVisible());
        // The dictionary's 删除 waits until a row is chosen again.
        QVERIFY(!child<QPushButton>(editor->parentWidget(), "btnDelDruginfo")->isEnabled());
        test::compareWithGolden(test::windowSnapshot(editor), QStringLiteral("tests/masterdata/golden/frmAddDrugInfo.txt"));
        // 特价 is unticked so that the saved row shows isTj 0 while the other kept fields stay.
        child<QCheckBox>(editor, "edtIsTJ")->setChecked(false);
        fillNewDrug(editor, QStringLiteral("维生素C片"), QStringLiteral("V001"));
        QCOMPARE(line(editor, "EdtPY_Code")->text(), QStringLiteral("WSSCP"));
        QCOMPARE(child<QLabel>(editor, "PanelCur_Type_Name")->text(), QStringLiteral("维生素C片"));
        click(editor, "btnSaveDrugInfo");
        QVERIFY(!editor->isVisible());
    });
    click(window, "bAdd");
    QVERIFY(*ran4);
    QVERIFY(opened);
    QVERIFY(m_messages->shown().isEmpty());
    // The saved row has type 00000, isChecked 0 because AddIgnore is off by default, the kept
    // values, and id '0' because no node was chosen.
    QCOMPARE(fixture.count(QStringLiteral("select * from DrugInfo where DrugName='维生素C片' and PY_Code='WSSCP' and TypeID='00000' "
                                          "and isChecked='0' and yplb=1 and cflb=2 and yhfs='1' and gspys='3' and isTj=0 and id='0'")),
             1);
    // The list shows the drugs of the saved name, on the last.
    QCOMPARE(names(window), QStringList{QStringLiteral("维生素C片")});
    QCOMPARE(window->grid()->currentRow(), 0);
}

// A change of the packing saves every other value as it was stored: a price finer than the cent
// (0.125) too, which every later sale charges.
void TestDrugWindows::changeLoadsTheRowAndSavesInPlace()
{
    DrugWindow fixture;
    // Three decimals, so a price rounded to the cent would show up after the save.
    fixture.set.connection().execute(kProvider, QStringLiteral("update DrugInfo set RetailMoney=0.125 where DrugNo='3120001'"));
    TfrmDrugInfo *window = fixture.open();
    click(window, "BitBtn2");
    window->grid()->setCurrentRow(0);
    // The entry date as the table holds it, to check below that a change leaves it alone.
    const QString before = fixture.set.connection().query(kProvider, QStringLiteral("select * from DrugInfo where DrugNo='3120001'")).value(0, QStringLiteral("lrrq")).toString();
    const auto ran5 = onDialog([&](QWidget *editor) {
        QCOMPARE(child<QLabel>(editor, "lState")->text(), QStringLiteral("修改中..."));
        QCOMPARE(child<QLabel>(editor, "lType")->text(), QStringLiteral("0103"));
        QVERIFY(child<QCheckBox>(editor, "ckAddNext")->isHidden());
        QCOMPARE(child<QLabel>(editor, "PanelCur_Type_Name")->text(), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(line(editor, "edtRetailMoney")->text(), QStringLiteral("0.125"));
        // The fixture sets no trade price for this drug, and the box shows 0.
        QCOMPARE(line(editor, "edtTradePrice")->text(), QStringLiteral("0"));
        QCOMPARE(line(editor, "edtzfbl")->text(), QStringLiteral("0.2"));
        QCOMPARE(child<QComboBox>(editor, "edtybflag")->currentText(), QStringLiteral("医保药品"));
        QCOMPARE(child<QDateEdit>(editor, "edtlrrq")->date(), QDate(2024, 5, 1));
        QCOMPARE(child<QLabel>(editor, "L_ID")->text(), QStringLiteral("0000300012"));
        // Leaving the name replaces the stored pinyin code, also when it was not changed.
        typeInto(editor, "EdtPY_Code", QStringLiteral("old"));
        line(editor, "EdtDrugName")->setFocus();
        line(editor, "EdtSecondName")->setFocus();
        QCOMPARE(line(editor, "EdtPY_Code")->text(), QStringLiteral("AMXLJN"));
        typeInto(editor, "EdtSpec", QStringLiteral("0.5g"));
        click(editor, "btnSaveDrugInfo");
        QVERIFY(!editor->isVisible());
    });
    // A double click on the row opens the editor in change mode.
    Q_EMIT window->grid()->doubleClicked(window->grid()->model()->index(0, 1));
    QVERIFY(*ran5);
    QVERIFY(m_messages->shown().isEmpty());
    // One row now has the new packing and still has its approval, its 0.125 price and its entry
    // date; the count of 3 shows that no row was added.
    QCOMPARE(fixture.count(QStringLiteral("select * from DrugInfo where DrugSpec='0.5g' and isChecked='1' and RetailMoney=0.125 and lrrq='")
                           + before + QStringLiteral("'")),
             1);
    QCOMPARE(fixture.count(QStringLiteral("select * from DrugInfo")), 3);
    // After the save, the list is reopened with the all-drugs command and shows the new packing.
    QCOMPARE(window->list()->commandText(), QStringLiteral("Select * from Druginfo "));
    QCOMPARE(window->list()->fieldByName(QStringLiteral("DrugSpec")).asString(), QStringLiteral("0.5g"));
}

void TestDrugWindows::saveRefusals_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shownTab"); // the tab shown when the save is pressed
    QTest::addColumn<bool>("byKey");   // the save by Alt+S, the box never left
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("focused");
    QTest::newRow("10 characters of packing") << "EdtSpec" << QStringLiteral("一二三四五六七八九十") << 3 << false << QString() << -1 << QString();
    // The refusal brings tab 0 forward, where the packing box is, although tab 3 was shown.
    QTest::newRow("11 characters of packing while tab D is shown")
        << "EdtSpec" << QStringLiteral("一二三四五六七八九十一") << 3 << false << QStringLiteral("规格太长，最多20个字符!") << 0 << "EdtSpec";
    // Alt+S saves without leaving the box, so the box's own leave check never runs and the save's
    // check must catch 12a.
    QTest::newRow("12a in the retail price by Alt+S") << "edtRetailMoney" << QStringLiteral("12a") << 0 << true
                                                      << QStringLiteral("输入的不是一个有效的数量！!") << 0 << "edtRetailMoney";
    // The self-pay ratio lives on tab 2, so that tab is brought forward.
    QTest::newRow("an empty self-pay ratio") << "edtzfbl" << QString() << 0 << true << QStringLiteral("自负比:输入的不是一个有效的数值！!")
                                             << 2 << "edtzfbl";
    QTest::newRow("a used number") << "edtDrugNo" << QStringLiteral("0201") << 1 << true << QStringLiteral("此药品编号已存在，请更改！") << 0
                                   << "edtDrugNo";
}

void TestDrugWindows::saveRefusals()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, shownTab);
    QFETCH(bool, byKey);
    QFETCH(QString, message);
    QFETCH(int, tab);
    QFETCH(QString, focused);
    DrugWindow fixture;
    TfrmDrugInfo *window = fixture.open();
    const auto ran6 = onDialog([&](QWidget *editor) {
        fillNewDrug(editor, QStringLiteral("新药"), QStringLiteral("N001"));
        // A category is set, so that the missing-category check does not stop the save before the
        // box under test.
        child<QLabel>(editor, "lType")->setText(QStringLiteral("01"));
        typeInto(editor, box.toLatin1().constData(), typed);
        auto *pages = child<QTabWidget>(editor, "PageControl1");
        if (!byKey)
            line(editor, "EdtSecondName")->setFocus();
        pages->setCurrentIndex(shownTab);
        // Drops messages that leaving boxes may have shown, so only the save's messages are
        // compared.
        m_messages->clear();
        if (byKey)
        {
            // The accelerator goes to the window that has the keyboard.
            editor->windowHandle()->requestActivate();
            // The window system activates the window later, so the test waits until the editor
            // holds the keyboard.
            QTRY_COMPARE(QGuiApplication::focusWindow(), editor->windowHandle());
            QTest::keyClick(editor->windowHandle(), Qt::Key_S, Qt::AltModifier);
        }
        else
            click(editor, "btnSaveDrugInfo");
        // An accelerator presses its button a moment later.
        QTRY_COMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (message.isEmpty())
            return;
        // A duplicate number has its own caption.
        if (box == QLatin1String("edtDrugNo"))
            QCOMPARE(m_messages->last().caption(), QStringLiteral("重复提示"));
        QVERIFY(editor->isVisible());
        QCOMPARE(pages->currentIndex(), tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        // After a refusal the editor stays open with its save button enabled, ready for another
        // try.
        QVERIFY(child<QPushButton>(editor, "btnSaveDrugInfo")->isEnabled());
    });
    click(window, "bAdd");
    QVERIFY(*ran6);
    QCOMPARE(fixture.count(QStringLiteral("select * from DrugInfo where DrugName='新药'")), message.isEmpty() ? 1 : 0);
}

void TestDrugWindows::aMissingCategoryOpensThePicker()
{
    for (const bool needed : {true, false}) {
        // The default options require a category; AddCheckType=1 lifts that requirement.
        DrugWindow fixture(needed ? QString() : QStringLiteral("[DrugInfo]\nAddCheckType=1\n"));
        TfrmDrugInfo *window = fixture.open();
        bool picked = false;
        onDialog([&](QWidget *editor) {
            child<QLabel>(editor, "lType")->clear();
            fillNewDrug(editor, QStringLiteral("新药"), QStringLiteral("N001"));
            if (needed) {
                // When a category is required, the save opens the type picker; Button1 closes it,
                // and the save is still refused with the message, so no row is written.
                onDialog([&](QWidget *picker) {
                    picked = true;
                    QCOMPARE(picker->objectName(), QStringLiteral("frmTypeSearch"));
                    click(picker, "Button1");
                });
            }
            click(editor, "btnSaveDrugInfo");
        });
        click(window, "bAdd");
        QCOMPARE(picked, needed);
        QCOMPARE(m_messages->texts(), needed ? QStringList{QStringLiteral("当前类型不明，请选择！")} : QStringList());
        QCOMPARE(fixture.count(QStringLiteral("select * from DrugInfo where DrugName='新药'")), needed ? 0 : 1);
        m_messages->clear();
    }
}

void TestDrugWindows::continueAdding()
{
    // AddIgnore=1 saves new drugs already approved (isChecked '1').
    DrugWindow fixture(QStringLiteral("[DrugInfo]\nAddIgnore=1\n"));
    TfrmDrugInfo *window = fixture.open();
    auto *level2 = window->findChild<DataGrid *>(QStringLiteral("DBGrid3"));
    Q_EMIT level2->doubleClicked(level2->model()->index(0, 0));
    const auto ran7 = onDialog([&](QWidget *editor) {
        // With ckAddNext ticked, the editor stays open after the save. It returns to tab 0, clears
        // the name and the state, and keeps the category, 特价 and 养护方式 for the next drug.
        child<QCheckBox>(editor, "ckAddNext")->setChecked(true);
        child<QCheckBox>(editor, "edtIsTJ")->setChecked(true);
        // Index 2 of 养护方式 is stored as yhfs '2' for both drugs.
        child<QComboBox>(editor, "cmbYHFS")->setCurrentIndex(2);
        fillNewDrug(editor, QStringLiteral("甲药"), QStringLiteral("N001"));
        child<QTabWidget>(editor, "PageControl1")->setCurrentIndex(2);
        click(editor, "btnSaveDrugInfo");
        QVERIFY(editor->isVisible());
        QCOMPARE(child<QTabWidget>(editor, "PageControl1")->currentIndex(), 0);
        QVERIFY(line(editor, "EdtDrugName")->text().isEmpty());
        QVERIFY(child<QLabel>(editor, "lState")->text().isEmpty());
        QCOMPARE(child<QLabel>(editor, "lType")->text(), QStringLiteral("0103"));
        QVERIFY(child<QCheckBox>(editor, "edtIsTJ")->isChecked());
        QCOMPARE(child<QComboBox>(editor, "cmbYHFS")->currentIndex(), 2);
        QCOMPARE(QApplication::focusWidget(), line(editor, "edtDrugNo"));
        fillNewDrug(editor, QStringLiteral("乙药"), QStringLiteral("N002"));
        // Unticked, the next save closes the editor, so two rows with the kept values are stored.
        child<QCheckBox>(editor, "ckAddNext")->setChecked(false);
        click(editor, "btnSaveDrugInfo");
        QVERIFY(!editor->isVisible());
    });
    click(window, "bAdd");
    QVERIFY(*ran7);
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(fixture.count(QStringLiteral("select * from DrugInfo where TypeID='0103' and isTj=1 and yhfs='2' and isChecked='1' "
                                          "and DrugName in ('甲药', '乙药')")),
             2);
}

// A new drug stores the unit, kind and dosage form the user picked, as its table names it: the
// second of two entries, so that a list read from the wrong column or shifted by one shows.
void TestDrugWindows::listBoxesStoreTheChosenEntry_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("unit") << "CmbDrugUnit" << "DrugUnit" << "DrugUnit";
    QTest::newRow("kind") << "CmbDrugKind" << "DrugKind" << "DrugKind";
    QTest::newRow("dosage form") << "CmbMedicamentType" << "MedicamentType" << "MedicamentType";
}

void TestDrugWindows::listBoxesStoreTheChosenEntry()
{
    QFETCH(QString, box);
    QFETCH(QString, table);
    QFETCH(QString, column);
    DrugWindow fixture;
    for (const QString &name : {QStringLiteral("甲项"), QStringLiteral("乙项")})
        fixture.set.connection().execute(kProvider, QStringLiteral("insert into %1 (Name) values ('%2')").arg(table, name));
    TfrmDrugInfo *window = fixture.open();
    const QString chosen = QStringLiteral("乙项");
    const auto ran = onDialog([&](QWidget *editor) {
        // Each list must show at least the two added entries, so picking the second shows whether
        // it is read from the wrong column or shifted by one.
        auto *list = child<QComboBox>(editor, box.toUtf8().constData());
        QVERIFY(list->count() >= 2);
        list->setCurrentIndex(list->findText(chosen));
        QCOMPARE(list->currentText(), chosen);
        fillNewDrug(editor, QStringLiteral("新药"), QStringLiteral("N009"));
        click(editor, "btnSaveDrugInfo");
    });
    click(window, "bAdd");
    QVERIFY(*ran);
    QVERIFY(m_messages->shown().isEmpty());
    // The join finds the drug only if its column holds the chosen entry's name as the list table
    // stores it.
    QCOMPARE(fixture.count(QStringLiteral("select * from DrugInfo d join %1 t on t.Name=d.%2 where d.DrugName='新药' and t.Name='%3'")
                               .arg(table, column, chosen)),
             1);
}

void TestDrugWindows::fieldBehaviour()
{
    DrugWindow fixture;
    fixture.set.connection().execute(kProvider, QStringLiteral("insert into hz_pym (hanzi, zjm) values ('素', 's')"));
    TfrmDrugInfo *window = fixture.open();
    const auto ran8 = onDialog([&](QWidget *editor) {
        auto *pinyin = line(editor, "EdtPY_Code");
        // 通用名 holds 100 bytes: 50 Chinese characters of a pasted 500 are taken.
        line(editor, "EdtDrugName")->insert(QString(500, u'阿'));
        QCOMPARE(line(editor, "EdtDrugName")->text(), QString(50, u'阿'));
        line(editor, "EdtDrugName")->clear();
        typeInto(editor, "EdtDrugName", QStringLiteral("维生素C片"));
        // Enter moves to the next box; leaving the name fills the code, where the table's 素=s
        // gives the lower-case s.
        QTest::keyClick(line(editor, "EdtDrugName"), Qt::Key_Return); // Enter moves on
        QCOMPARE(QApplication::focusWidget(), line(editor, "EdtSecondName"));
        QCOMPARE(pinyin->text(), QStringLiteral("WSsCP"));
        // Leaving the pinyin box turns the code to capitals, WSSCP.
        pinyin->setFocus();
        line(editor, "EdtSecondName")->setFocus();
        QCOMPARE(pinyin->text(), QStringLiteral("WSSCP"));

        // A decimal comma is no number: leaving the box shows the message and returns focus to it
        // with the text selected. The selection appears later, so QTRY waits for it.
        typeInto(editor, "edtTradePrice", QStringLiteral("3,5"));
        line(editor, "EdtSecondName")->setFocus();
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("输入的不是一个有效的数量！!")});
        QCOMPARE(QApplication::focusWidget(), line(editor, "edtTradePrice"));
        QTRY_COMPARE(line(editor, "edtTradePrice")->selectedText(), QStringLiteral("3,5"));
        line(editor, "edtTradePrice")->setText(QStringLiteral("3.5"));

        // A taken number is said beside its box; what is typed next goes where it is typed.
        typeInto(editor, "edtDrugNo", QStringLiteral(" 0201 "));
        const qsizetype shown = m_messages->shown().size();
        line(editor, "EdtSecondName")->setFocus();
        QTest::keyClicks(line(editor, "EdtSecondName"), QStringLiteral("VC"));
        QCOMPARE(m_messages->shown().size(), shown);
        QCOMPARE(line(editor, "EdtSecondName")->text(), QStringLiteral("VC"));
        QCOMPARE(QApplication::focusWidget(), line(editor, "EdtSecondName"));
        QCOMPARE(line(editor, "edtDrugNo")->toolTip(), QStringLiteral("此编号已存在，请更换重试！"));
        QCOMPARE(QToolTip::text(), QStringLiteral("此编号已存在，请更换重试！"));
        line(editor, "edtDrugNo")->setText(QStringLiteral("N001"));
        QVERIFY(line(editor, "edtDrugNo")->toolTip().isEmpty());

        // Clicking the prefix label puts 国药准字 into the pass-number box.
        QTest::mouseClick(child<QLabel>(editor, "lblPassNoPrefix"), Qt::LeftButton);
        QCOMPARE(child<QComboBox>(editor, "EdtPassNo")->currentText(), QStringLiteral("国药准字"));

        auto *pages = child<QTabWidget>(editor, "PageControl1");
        click(editor, "btnNext");
        click(editor, "btnNext");
        QCOMPARE(pages->currentIndex(), 2);
        typeInto(editor, "edtybbh", QStringLiteral("Y1"));
        // Setting the insurance flag back to index 0 clears the insurance number.
        child<QComboBox>(editor, "edtybflag")->setCurrentIndex(1);
        child<QComboBox>(editor, "edtybflag")->setCurrentIndex(0);
        QVERIFY(line(editor, "edtybbh")->text().isEmpty());
        // On the last tab, 下一步 is hidden and 上一步 is shown.
        click(editor, "btnNext");
        QVERIFY(!child<QPushButton>(editor, "btnNext")->isVisible());
        QVERIFY(child<QPushButton>(editor, "btnPrior")->isVisible());
        // Enter in 录入日期 moves to the save button.
        child<QDateEdit>(editor, "edtlrrq")->setFocus();
        QTest::keyClick(child<QDateEdit>(editor, "edtlrrq"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(editor, "btnSaveDrugInfo"));
        click(editor, "BtnExit");
    });
    click(window, "bAdd");
    QVERIFY(*ran8);
}

void TestDrugWindows::numbersFromTheTree()
{
    DrugWindow fixture;
    TfrmDrugInfo *window = fixture.open();
    // Add mode: the number under the node, and the node into the hidden labels.
    const auto ran9 = onDialog([&](QWidget *editor) {
        // Registered before the trigger, because the action opens the tree picker as its own modal
        // dialog; Button1 confirms node 0000300012.
        onDialog([](QWidget *picker) {
            auto *tree = child<QTreeWidget>(picker, "TreeView1");
            tree->expandAll();
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            click(picker, "Button1");
        });
        child<QLineEdit>(editor, "edtDrugNo")->findChild<QAction *>(QStringLiteral("actGenerateDrugNo"))->trigger();
        // The node gives 312, and the next free number after 3120001 and 3120002 is 3120003; the
        // node's id, parent and level go into the hidden labels.
        QCOMPARE(line(editor, "edtDrugNo")->text(), QStringLiteral("3120003"));
        QCOMPARE(child<QLabel>(editor, "L_ID")->text(), QStringLiteral("0000300012"));
        QCOMPARE(child<QLabel>(editor, "L_PID")->text(), QStringLiteral("00003"));
        QCOMPARE(child<QLabel>(editor, "L_Leve")->text(), QStringLiteral("1"));
        click(editor, "BtnExit");
    });
    click(window, "bAdd");
    QVERIFY(*ran9);
    // Change mode answered No: the number and the node stay.
    click(window, "BitBtn2");
    QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, window->grid()->visualRect(window->grid()->model()->index(2, 0)).center());
    const auto changed = onDialog([&](QWidget *editor) {
        onDialog([](QWidget *picker) {
            auto *tree = child<QTreeWidget>(picker, "TreeView1");
            tree->setCurrentItem(tree->topLevelItem(0));
            click(picker, "Button1");
        });
        // Queued before the trigger, so the question asked while the trigger runs is answered No.
        m_messages->answer(MsgNo);
        child<QLineEdit>(editor, "edtDrugNo")->findChild<QAction *>(QStringLiteral("actGenerateDrugNo"))->trigger();
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("修改分类,同时要修改编号,确认吗?")});
        // Answered No, the number and node stay: 0201 keeps its number, and L_ID stays empty
        // because the row has no node id.
        QCOMPARE(line(editor, "edtDrugNo")->text(), QStringLiteral("0201"));
        QVERIFY(child<QLabel>(editor, "L_ID")->text().isEmpty());
        click(editor, "BtnExit");
    });
    click(window, "bConfig");
    QVERIFY(*changed);
}

void TestDrugWindows::insuranceCatalogue()
{
    DrugWindow fixture;
    for (const char *row : {"('Y01','阿莫西林胶囊','阿莫仙','甲','AMXLJN')", "('Y02','感冒灵(OTC)','','乙','GMLOTC')"})
        fixture.set.connection().execute(kProvider, QStringLiteral("insert into sys_yb_ypml (ypdm,zwm,ypcd,zffl,PYJM) values ")
                                                        + QString::fromUtf8(row));
    TfrmDrugInfo *window = fixture.open();
    const auto ran10 = onDialog([&](QWidget *editor) {
        auto *grid = child<DataGrid>(editor, "DBGrid7");
        // The catalogue grid stays empty until a name is typed.
        QCOMPARE(grid->model()->rowCount(), 0);
        // The ratio box is cleared so that the pick must fill it.
        line(editor, "edtzfbl")->clear();
        // Typed character by character, so each change runs the search; 阿莫仙 matches only Y01.
        test::typeText(line(editor, "edtYBName"), QStringLiteral("阿莫仙"));
        QCOMPARE(grid->model()->rowCount(), 1);
        Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
        QCOMPARE(line(editor, "edtybbh")->text(), QStringLiteral("Y01"));
        QCOMPARE(child<QComboBox>(editor, "edtybflag")->currentText(), QStringLiteral("医保药品"));
        // Picking Y01 fills the number and the insurance flag, and for its class 甲 the ratio comes
        // out as 0.
        QCOMPARE(line(editor, "edtzfbl")->text(), QStringLiteral("0"));
        QCOMPARE(child<QComboBox>(editor, "edtisOTC")->currentText(), QStringLiteral("处方药"));
        test::typeText(line(editor, "edtYBPYJM"), QStringLiteral("OTC"));
        // btnYBOk takes the single row found by the pinyin search; picking Y02 sets the name and
        // turns the kind box to OTC.
        click(editor, "btnYBOk");
        QCOMPARE(line(editor, "edtybmc")->text(), QStringLiteral("感冒灵(OTC)"));
        QCOMPARE(child<QComboBox>(editor, "edtisOTC")->currentText(), QStringLiteral("OTC"));
        click(editor, "BtnExit");
    });
    click(window, "bAdd");
    QVERIFY(*ran10);
    QVERIFY(m_messages->shown().isEmpty());
}

void TestDrugWindows::resetAndReturn()
{
    DrugWindow fixture;
    // Withholding this title hides tab 2 and edtRetail1 while edtRetail2 stays, and with the tab
    // hidden the 下一步 button is disabled.
    fixture.withhold(QStringLiteral("1,1,1,1,1"), QStringLiteral("[C]预售价1"));
    TfrmDrugInfo *window = fixture.open();
    click(window, "BitBtn2");
    QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, window->grid()->visualRect(window->grid()->model()->index(0, 0)).center());
    const auto ran11 = onDialog([&](QWidget *editor) {
        auto *dialog = qobject_cast<TfrmAddDrugInfo *>(editor);
        QVERIFY(!dialog->pages()->isTabVisible(2));
        QVERIFY(child<QWidget>(editor, "edtRetail1")->isHidden());
        QVERIFY(!child<QWidget>(editor, "edtRetail2")->isHidden());
        QVERIFY(!child<QPushButton>(editor, "btnNext")->isEnabled());
        QCOMPARE(line(editor, "EdtDrugName")->text(), QStringLiteral("阿莫西林胶囊"));
        QVERIFY(child<QPushButton>(window, "btnDelDruginfo")->isEnabled());
        // BtnRepeat empties the editor to its defaults but keeps the category 0103, and the
        // dictionary's 删除 is disabled while the editor is reset.
        click(editor, "BtnRepeat");
        QVERIFY(line(editor, "EdtDrugName")->text().isEmpty());
        QCOMPARE(line(editor, "edtRetailMoney")->text(), QStringLiteral("0"));
        QCOMPARE(child<QComboBox>(editor, "edtybflag")->currentIndex(), 0);
        QCOMPARE(child<QDateEdit>(editor, "edtsp_htjsrq")->date(), QDate::currentDate());
        QCOMPARE(child<QLabel>(editor, "lType")->text(), QStringLiteral("0103"));
        QVERIFY(!child<QPushButton>(window, "btnDelDruginfo")->isEnabled());
        // Escape closes the editor, resets its mode to None, disables saving and clears the state;
        // the drug's row is not changed.
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QCOMPARE(dialog->saveMode(), DrugSaveMode::None);
        QVERIFY(!child<QPushButton>(editor, "btnSaveDrugInfo")->isEnabled());
        QVERIFY(child<QLabel>(editor, "lState")->text().isEmpty());
    });
    click(window, "bConfig");
    QVERIFY(*ran11);
    QCOMPARE(fixture.count(QStringLiteral("select * from DrugInfo where DrugName='阿莫西林胶囊'")), 1);
}

void TestDrugWindows::openedFromAPicker()
{
    DrugWindow fixture;
    QDialog picker;
    ClientDataSet pickerList(&fixture.set.connection(), kProvider);
    const auto ran12 = onDialog([&](QWidget *editor) {
        QVERIFY(qobject_cast<TfrmAddDrugInfo *>(editor));
        QCOMPARE(editor->parentWidget(), &picker);
        QCOMPARE(child<QLabel>(editor, "lState")->text(), QStringLiteral("添加中..."));
        QVERIFY(child<QLabel>(editor, "lType")->text().isEmpty());
        QVERIFY(child<QCheckBox>(editor, "ckAddNext")->isHidden());
        fillNewDrug(editor, QStringLiteral("阿莫西林胶囊"), QStringLiteral("N009"));
        child<QLabel>(editor, "lType")->setText(QStringLiteral("01"));
        click(editor, "btnSaveDrugInfo");
        QVERIFY(!editor->isVisible());
    });
    // The editor opens in add mode as a child of the picker, with no category and no
    // continue-adding box.
    openPickerDrugEditor(fixture.context, &picker, pickerList); // as the pickers' 新增 opens it
    QVERIFY(*ran12);
    QVERIFY(m_messages->shown().isEmpty());
    // After the save, the picker's list is reopened on the saved name; two rows match because the
    // fixture already has a drug of that name.
    QCOMPARE(pickerList.commandText(), QStringLiteral("Select * from DrugInfo where DrugName='阿莫西林胶囊'"));
    QCOMPARE(pickerList.recordCount(), 2);
}

QWN_TEST_MAIN(TestDrugWindows)
#include "tst_drugwindows.moc"
