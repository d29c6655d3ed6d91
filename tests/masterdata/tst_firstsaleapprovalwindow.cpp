/*
 * Drives the drug dictionary window through its approval, history and split-unit tabs the way a
 * user would. ApprovalWindow seeds an account set, installs the credential check and points a
 * WindowContext at its own login, MDI area, modes and settings. It then shows the window on the
 * approval tab. A scripted answerer records each message box and supplies the answers queued for
 * it. Tests find widgets by object name, type text, click buttons or call tab slots, then compare
 * the recorded messages, the bound datasets and the database rows.
 */
#include "common/CredentialCheck.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/ApprovalHistoryTab.h"
#include "masterdata/DrugPartTab.h"
#include "masterdata/FirstSaleApprovalTab.h"
#include "masterdata/TfrmDrugInfo.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUsers.h"
#include "tests/support/GuardedTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qwn;

namespace {

// Provider name used for all direct SQL in this file.
const QString kProvider = QStringLiteral("UserQry");

// The dictionary window over an account set with two drugs waiting (甲药 first by pinyin), one
// approved, a shop man 店长 (ID 10) and a cashier 收银员 (ID 11), both with the password "pw".
struct ApprovalWindow
{
    ApprovalWindow()
    {
        test::writeIni(QString());
        SocketConnection &c = set.connection();
        // The literals are plain char arrays holding Chinese text, hence the conversion from
        // UTF-8.
        for (const char *sql : {"insert into DrugType (CodeID, Name) values ('01', '西药')",
                                "insert into DrugInfo (DrugName, PY_Code, DrugSpec, Manufacturer, DrugType, isChecked) values "
                                "('甲药', 'JY', '10g', '厂甲', '西药', '0'), ('乙药', 'YY', '20g', '厂乙', '西药', '0'), "
                                "('丙药', 'BY', '5g', '厂丙', '西药', '1')"})
            c.execute(kProvider, QString::fromUtf8(sql));
        test::addUser(c, QStringLiteral("10"), QStringLiteral("店长"), QStringLiteral("pw"), true, {});
        test::addUser(c, QStringLiteral("11"), QStringLiteral("收银员"), QStringLiteral("pw"), false, {});
        setCredentialCheck(userInfoCredentialCheck(c));
        login = set.login();
        // Fills all 74 menu-right positions with 'Y'.
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        // The context keeps pointers to these members, so the window must be deleted before they
        // are destroyed.
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &c;
        context.modes = &modes;
        context.settings = &settings;
        window = new TfrmDrugInfo(context);
        window->resize(1280, 800);
        window->show();
        // The first test relies on entering this tab to fill the waiting list and the approver
        // boxes.
        window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentWidget(window->approvalTab());
    }
    ~ApprovalWindow()
    {
        // The window goes first, since it points into context; then the check that reads through
        // the fixture's connection is cleared.
        delete window;
        setCredentialCheck({});
    }

    QLineEdit *edit(const char *name) { return window->approvalTab()->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return window->approvalTab()->findChild<QPushButton *>(QLatin1String(name)); }
    // Returns the first column of every row, trimmed.
    QStringList column(const QString &sql)
    {
        const ResultSet rows = set.connection().query(kProvider, sql);
        QStringList values;
        for (int r = 0; r < rows.rowCount(); ++r)
            values << rows.value(r, 0).toString().trimmed();
        return values;
    }
    void chooseApprover(const QString &id, const QString &password)
    {
        QComboBox *box = window->approvalTab()->approverBox();
        // findData gives -1 for an ID with no item, and index -1 leaves the box with no approver;
        // the "no approver" row relies on this.
        box->setCurrentIndex(box->findData(id));
        edit("edtPassword")->setText(password);
    }
    // UserQry2 is the dataset behind the waiting-drug list.
    ClientDataSet *waiting() { return window->approvalTab()->findChild<ClientDataSet *>(QStringLiteral("UserQry2")); }

    // Declared first, so it is built before the window and destroyed last, and every message box
    // is recorded.
    test::ScriptedAnswerer messages;
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    TfrmDrugInfo *window = nullptr;
};

} // namespace

class TestFirstSaleApprovalWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void enteringTheTabListsTheWaitingDrugsAndFillsTheApprovers()
    {
        ApprovalWindow w;
        // Only the two waiting drugs are listed, not the approved 丙药.
        QCOMPARE(w.waiting()->recordCount(), 2);
        QComboBox *approver = w.window->approvalTab()->approverBox();
        // The approver box shows names and keeps user IDs as item data.
        QCOMPARE(approver->findData(QStringLiteral("10")), approver->findText(QStringLiteral("店长")));
        QComboBox *filter = w.window->historyTab()->approverBox();
        QCOMPARE(filter->itemText(0), QStringLiteral("全部"));
        QCOMPARE(filter->currentIndex(), 0);
        QCOMPARE(w.window->historyTab()->typeBox()->itemText(1), QStringLiteral("西药"));
        // The history range starts on the server's date, not the workstation's.
        QCOMPARE(w.window->historyTab()->fromBox()->date(), serverNow(w.set.connection()).date());
        QCOMPARE(w.edit("edtPassword")->echoMode(), QLineEdit::Password);
    }

    // The drug loaded into the panel is approved, even when the list moved on meanwhile; a refusal
    // writes nothing and says why.
    void approvalTakesThePanelsDrug_data()
    {
        QTest::addColumn<QString>("approver");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("shop man") << QStringLiteral("10") << QStringLiteral("pw") << QString();
        QTest::newRow("cashier") << QStringLiteral("11") << QStringLiteral("pw") << QStringLiteral("此用户不是店主不能审批！");
        QTest::newRow("wrong password") << QStringLiteral("10") << QStringLiteral("px") << QStringLiteral("密码不正确！");
        QTest::newRow("no approver") << QString() << QStringLiteral("pw") << QStringLiteral("审批人不能为空");
    }
    void approvalTakesThePanelsDrug()
    {
        QFETCH(QString, approver);
        QFETCH(QString, password);
        QFETCH(QString, message);
        ApprovalWindow w;
        // Loading takes the current row (甲药). Moving the cursor to the last row afterwards proves
        // that approval uses the drug remembered at load time.
        w.waiting()->first();
        w.window->approvalTab()->LoadDrugIntoApproval();
        QCOMPARE(w.edit("edtCheck1")->text(), QStringLiteral("甲药"));
        w.waiting()->last();
        w.edit("edtCheck15")->setText(QStringLiteral(" 药典 "));
        w.chooseApprover(approver, password);
        w.button("btnAddCheck")->click();
        if (message.isEmpty()) {
            // Success shows no message, approves only 甲药 with its trimmed quality, clears the
            // panel and requeries the list down to one drug.
            QVERIFY(w.messages.texts().isEmpty());
            QCOMPARE(w.column(QStringLiteral("select DrugName from DrugInfo where isChecked='0'")), QStringList{QStringLiteral("乙药")});
            QCOMPARE(w.column(QStringLiteral("select DrugName||'|'||Quality||'|'||Oper_ID from DrugCheck")),
                     QStringList{QStringLiteral("甲药|药典|店长")});
            QCOMPARE(w.edit("edtCheck1")->text(), QString());
            QCOMPARE(w.waiting()->recordCount(), 1);
        } else {
            // A refusal shows exactly its own message and writes nothing.
            QCOMPARE(w.messages.texts(), QStringList{message});
            QCOMPARE(w.column(QStringLiteral("select count(*) from DrugCheck")), QStringList{QStringLiteral("0")});
            QCOMPARE(w.column(QStringLiteral("select count(*) from DrugInfo where isChecked='0'")), QStringList{QStringLiteral("2")});
        }
    }

    // A record loaded into the panel forgets the drug: 添  加 then approves nothing.
    void aLoadedRecordApprovesNothing()
    {
        ApprovalWindow w;
        // The padded name checks that loading a record trims it.
        w.set.connection().execute(kProvider, QStringLiteral("insert into DrugCheck (CheckTime,DrugName,Oper_ID) values ('2024-01-02',' 旧药 ','店长')"));
        // enter() requeries the tab's data, so loadRecord() then finds the inserted record.
        w.window->approvalTab()->enter();
        w.window->approvalTab()->loadRecord();
        QCOMPARE(w.edit("edtCheck1")->text(), QStringLiteral("旧药"));
        QCOMPARE(w.window->approvalTab()->approverBox()->currentText(), QStringLiteral("店长"));
        QVERIFY(w.button("btnEditCheck")->isEnabled());
        w.chooseApprover(QStringLiteral("10"), QStringLiteral("pw"));
        // The record count stays at one and both drugs stay waiting: adding after a loaded record
        // approves nothing.
        w.button("btnAddCheck")->click();
        QCOMPARE(w.column(QStringLiteral("select count(*) from DrugCheck")), QStringList{QStringLiteral("1")});
        QCOMPARE(w.column(QStringLiteral("select count(*) from DrugInfo where isChecked='0'")), QStringList{QStringLiteral("2")});

        // Clearing the panel drops the loaded record, so edit and delete turn off.
        w.button("btnClearCheck")->click();
        QVERIFY(!w.button("btnEditCheck")->isEnabled());
        QVERIFY(!w.button("btnDelCheck")->isEnabled());
    }

    void onlyAnAdministratorIgnoresApproval()
    {
        ApprovalWindow w;
        // A non-admin gets a single refusal message and is asked nothing.
        w.login.FIsAdmin = false;
        w.button("btnIgnore")->click();
        QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("对不起!,只有店主有权,你无权操作!")});
        w.login.FIsAdmin = true;
        w.messages.clear();
        // The scripted Yes answers the confirmation. The final box is a notice, and every flag is
        // set without writing records.
        w.messages.answer(MsgYes);
        w.button("btnIgnore")->click();
        QCOMPARE(w.messages.last().caption(), QStringLiteral("提示"));
        QCOMPARE(w.column(QStringLiteral("select count(*) from DrugInfo where isChecked='0'")), QStringList{QStringLiteral("0")});
        QCOMPARE(w.waiting()->recordCount(), 0);
        QCOMPARE(w.column(QStringLiteral("select count(*) from DrugCheck")), QStringList{QStringLiteral("0")});
    }

    void historyFollowsItsFilters()
    {
        ApprovalWindow w;
        w.set.connection().execute(kProvider, QStringLiteral("insert into DrugCheck (CheckTime,DrugName,Oper_ID,DrugType) values "
                                                             "('2024-03-09','甲药','店长','西药'), ('2024-03-09','乙药','收银员','中药')"));
        ApprovalHistoryTab *history = w.window->historyTab();
        ClientDataSet *list = history->findChild<ClientDataSet *>(QStringLiteral("UserQuery1"));
        // Each change of a date, approver or type box requeries UserQuery1 at once, as the counts
        // after each step show.
        history->toBox()->setDate(QDate(2024, 3, 9));
        history->fromBox()->setDate(QDate(2024, 3, 9));
        QCOMPARE(list->recordCount(), 2);
        history->approverBox()->setCurrentIndex(history->approverBox()->findText(QStringLiteral("店长")));
        QCOMPARE(list->recordCount(), 1);
        history->typeBox()->setCurrentIndex(history->typeBox()->findText(QStringLiteral("西药")));
        QCOMPARE(list->fieldByName(QStringLiteral("DrugName")).asString(), QStringLiteral("甲药"));
    }

    void splitUnitsOfAnApprovedDrug()
    {
        ApprovalWindow w;
        auto *tabs = w.window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        DrugPartTab *tab = w.window->partTab();
        tabs->setCurrentWidget(tab);
        const auto box = [tab](const char *name) { return tab->findChild<QLineEdit *>(QLatin1String(name)); };
        const auto press = [tab](const char *name) { tab->findChild<QPushButton *>(QLatin1String(name))->click(); };
        box("edtPartDrugName")->setText(QStringLiteral("甲"));
        Q_EMIT box("edtPartDrugName")->returnPressed(); // a waiting drug is not offered
        box("edtPartAmount")->setText(QStringLiteral("5"));
        press("btnPartAdd"); // no drug taken: nothing written, nothing said
        QCOMPARE(w.column(QStringLiteral("select count(*) from DrugPart")), QStringList{QStringLiteral("0")});
        QVERIFY(w.messages.texts().isEmpty());
        box("edtPartDrugName")->setText(QStringLiteral("丙"));
        Q_EMIT box("edtPartDrugName")->returnPressed();
        // takeDrug moves the offered 丙药 into the panel, filling the unit name with the drug name
        // and the amount with 0.
        tab->takeDrug();
        QCOMPARE(box("edtPartName")->text(), QStringLiteral("丙药"));
        QCOMPARE(box("edtPartAmount")->text(), QStringLiteral("0"));
        // A count left in exponent form is no number, as in every quantity box.
        box("edtPartAmount")->setText(QStringLiteral("1e1"));
        Q_EMIT box("edtPartAmount")->editingFinished();
        // Pending events are processed before the messages are read, so a box raised after editing
        // finishes is counted.
        QCoreApplication::processEvents();
        QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("输入的不是一个有效的数字!")});
        w.messages.clear();
        box("edtPartAmount")->setText(QStringLiteral("0"));
        press("btnPartAdd");
        QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("必须输入大于零的数字！")});
        box("edtPartAmount")->setText(QStringLiteral("10"));
        press("btnPartAdd");
        QCOMPARE(w.column(QStringLiteral("select PartName||'|'||PartAmount from ViewDrugPart where DrugName='丙药'")),
                 QStringList{QStringLiteral("丙药|10.0")});

        // Gives the single unit stock, so deleting it must be refused.
        w.set.connection().execute(kProvider, QStringLiteral("insert into PartStockInfo (Stock_ID,Part_ID,DrugAmount) select 1,Part_ID,2 from DrugPart"));
        tab->loadUnit();
        QVERIFY(tab->findChild<QPushButton *>(QStringLiteral("btnPartDel"))->isEnabled());
        w.messages.clear();
        w.messages.answer(MsgOk);
        press("btnPartDel");
        // Two message boxes appear and the unit stays, because it has stock.
        QCOMPARE(w.messages.texts().size(), 2);
        QCOMPARE(w.column(QStringLiteral("select count(*) from DrugPart")), QStringList{QStringLiteral("1")});
    }
};

QWN_TEST_MAIN(TestFirstSaleApprovalWindow)
#include "tst_firstsaleapprovalwindow.moc"
