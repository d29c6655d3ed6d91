// Pictures of the windows for a person to compare with the design or with another build: the
// connection choice, the first login, the main window filling the screen with each menu open, the
// business windows over a few rows (the till through a sale to its cash panel, a member and a held
// bill), and beside a window's picture the entries of its pickers as text. Run through
// tests/screenshots.sh under Xvfb; writes PNG and text files into the folder given.
#include "tests/app/ScreenPictures.h"
#include "tests/support/AccountSetFixture.h"
#include "common/IniFile.h"
#include "common/widgets/MessageDialogs.h"
#include "tests/support/widgets/ModalDriver.h"
#include "app/TfServerSelect.h"
#include "app/TfServerSelect000.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"
#include "tests/support/TestAppPath.h"
#include "app/TfrmMain.h"
#include "app/ApplicationLook.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/TfrmDruginfoSearch.h"
#include "masterdata/TfrmStockSearch.h"
#include "purchasing/StockInPickers.h"
#include "purchasing/TfrmInStockcght0.h"
#include "tests/support/ScriptedAnswerer.h"
#include "purchasing/TfrmStockCell.h"
#include "purchasing/TfrmStockCell_cght.h"
#include "purchasing/TfrmStockCell_cght_zx.h"
#include "common/widgets/TVexaStringGrid.h"
#include "masterdata/TfrmfindDrug.h"
#include "inventory/StockTake.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <tuple>

using namespace qwn;

namespace {

// The output folder, taken from the first command-line argument or else "screenshots", and created
// in main before the first picture; shoot, writePickers and the grabs in shootContracts and main
// all write into it, so it must be set before any of them runs.
QString g_folder;

using pictures::settle;

// Every picture lands in g_folder, which main sets before any picture is taken, so the helpers
// below pass only the picture's name and never a path.
void shoot(const QString &name)
{
    pictures::shoot(g_folder, name);
}

// The entries of every picker of a window, one line a picker (its name, its choice and its
// entries with any data they carry), sorted, as folder/name-pickers.txt: two builds of the windows
// can then be compared picker by picker.
void writePickers(QWidget *window, const QString &name)
{
    // findChildren searches recursively, so combo boxes nested in tab pages, panels and group
    // boxes of the window each get their own line.
    QStringList lines;
    for (const QComboBox *box : window->findChildren<QComboBox *>()) {
        QStringList entries;
        // Each entry is its text, followed by '=' and its data only when the entry carries data:
        // an entry "Box" holding 3 reads Box=3, one without data stays Box.
        for (int k = 0; k < box->count(); ++k) {
            const QVariant data = box->itemData(k);
            entries << box->itemText(k) + (data.isValid() ? QLatin1Char('=') + data.toString() : QString());
        }
        // A box named CmbMonth showing "5" with entries "4" and "5" and no data becomes the line
        // CmbMonth[5]: 4|5; the name comes first so the sort below orders lines by picker.
        lines << box->objectName() + QLatin1Char('[') + box->currentText() + QStringLiteral("]: ") + entries.join(QLatin1Char('|'));
    }
    // Sorting makes the file independent of the order in which the children were created, so two
    // files of the same window differ only where a picker does.
    lines.sort();
    // Picture names may be menu items containing '/', as the customer and member items do; the
    // slash becomes '-' so the name stays one file in the folder and not a path into a subfolder
    // that does not exist.
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('-'));
    QFile out(g_folder + QLatin1Char('/') + file + QStringLiteral("-pickers.txt"));
    // If the file cannot be opened the pickers are skipped without a message; the written text
    // always ends with a newline.
    if (out.open(QIODevice::WriteOnly))
        out.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// While it lives, a modal window that comes up is pictured as name-modalN, with its pickers, and
// closed: a window that asks or warns on the way does not hold the pictures up.
class ModalCloser
{
public:
    // The timer polls every 300 ms for an active modal widget and handles at most one per timeout.
    explicit ModalCloser(const QString &name)
    {
        // The lambda captures this, and the QTimer member makes the class neither copyable nor
        // movable, which is why shootTill builds it in place inside std::optional.
        QObject::connect(&m_timer, &QTimer::timeout, [this, name] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                // Stopping first keeps a further timeout from reaching the same dialog while it is
                // pictured and closed; the timer is restarted afterwards to catch the next modal.
                m_timer.stop();
                // The counter is per closer: the first modal under item X is X-modal1, the second
                // X-modal2.
                const QString picture = name + QStringLiteral("-modal%1").arg(++m_shots);
                shoot(picture);
                writePickers(dialog, picture);
                // close() and not reject(), since the active modal widget need not be a QDialog.
                dialog->close();
                m_timer.start(300);
            }
        });
        // Polling starts at once; when the closer is destroyed the timer goes with it and later
        // modals are left alone.
        m_timer.start(300);
    }

private:
    // Held by value, so it stops and is deleted together with the closer.
    QTimer m_timer;
    // Pictures taken so far; starting at 0 makes the first one modal1.
    int m_shots = 0;
};

// The connection choice with the import chosen, and the account sets' chooser of the import (both
// of its lists on this computer's server here).
void importChoice()
{
    // The choice is read from the ini file, so it is written before TfServerSelect is built; the
    // value is set back to 0, the one main wrote, at the end of the function.
    writeIniItem(QStringLiteral("LOGON"), QStringLiteral("SelectLogon"), QStringLiteral("2"));
    TfServerSelect choice;
    // The handler is armed before exec(), which does not return until the dialog is closed;
    // clicking btnExit is what ends it here.
    test::onNextModal([](QWidget *dialog) {
        shoot(QStringLiteral("1b-TfServerSelect-import"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnExit"))->click();
    });
    choice.exec();
    // Both connections are opened on this computer's server, so both of the chooser's lists come
    // from the same server.
    SocketConnection server;
    SocketConnection local;
    server.setLocal();
    server.open();
    local.setLocal();
    local.open();
    // The address passed is the same one main wrote as ServerIPAdress into the ini file.
    TfServerSelect000 chooser(server, local, QStringLiteral("192.168.1.5"));
    // When prepare() fails the chooser is never shown, no 1c picture is taken and the function
    // returns at once.
    if (!chooser.prepare())
        return;
    test::onNextModal([](QWidget *dialog) {
        shoot(QStringLiteral("1c-TfServerSelect000"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    chooser.exec();
    writeIniItem(QStringLiteral("LOGON"), QStringLiteral("SelectLogon"), QStringLiteral("0"));
}

// The drug and stock-batch pickers over a few drugs and batches, each opened as a bill window
// opens it: the stock search picker and the drug picker with a text typed, the finder for a new
// line of the wholesale cash sale.
void shootPickers(TfrmMain &main, SocketConnection &connection)
{
    // Expiry dates are relative to the run date: one batch valid for over a year, one for twenty
    // days, so the pictures hold a far and a near expiry on whatever day they run.
    const QString valid = QDate::currentDate().addDays(400).toString(QStringLiteral("yyyy-MM-dd"));
    const QString near = QDate::currentDate().addDays(20).toString(QStringLiteral("yyyy-MM-dd"));
    // Each statement is UTF-8 text turned into a QString; the second drug also sets DisUse to 1,
    // which the first leaves unset.
    for (const char *statement :
         {"insert into Cabinet (Name) values ('门店')",
          "insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,DrugUnit,Item_Code,Manufacturer,MedicamentType,isChecked,"
          "RetailMoney,TradePrice,TradePrice2) values ('010001','AMXLJN','阿莫西林胶囊','0.25g*24粒','盒','6901234567890',"
          "'白云山制药','胶囊剂','1',12.5,11,11.8)",
          "insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,DrugUnit,Item_Code,Manufacturer,MedicamentType,isChecked,"
          "RetailMoney,TradePrice,TradePrice2,DisUse) values ('010002','ASPLCRP','阿司匹林肠溶片','100mg*30片','盒','6902234567890',"
          "'拜耳医药','片剂','1',18,16,17,1)"})
        connection.execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    // The template describes batch 9001 of drug 010001; the other two batches are made by text
    // replacement on copies of it, and arg() then fills %1 with the expiry date.
    const QString batches = QStringLiteral(
        "insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTime,ValidTime,InStockTotal,InPrice,CabinetName,Cabinet_ID,Supplyer_ID) "
        "select 9001,Drug_ID,'B240501','2024-05-03','%1',120,8.6,'冷库一',1,1 from DrugInfo where DrugNo='010001'");
    connection.execute(QStringLiteral("CommandQry"), batches.arg(valid));
    // QString::replace changes the string it is called on, so each batch starts from a fresh copy
    // and the template stays as it was; batch 9002 is the same drug under another batch number, in
    // the shop's warehouse, with the near date.
    connection.execute(QStringLiteral("CommandQry"), QString(batches).replace(QStringLiteral("9001"), QStringLiteral("9002"))
                                                         .replace(QStringLiteral("B240501"), QStringLiteral("B240602"))
                                                         .replace(QStringLiteral("冷库一"), QStringLiteral("门店"))
                                                         .arg(near));
    // Batch 9003 keeps the first warehouse but belongs to the second drug, with the far date.
    connection.execute(QStringLiteral("CommandQry"), QString(batches).replace(QStringLiteral("9001"), QStringLiteral("9003"))
                                                         .replace(QStringLiteral("010001"), QStringLiteral("010002"))
                                                         .arg(valid));
    // The pickers take their connection, login and settings through a WindowContext filled from
    // the main window, as a window opened from the menu would.
    WindowContext context;
    context.connection = &main.connection();
    context.login = &main.loginState();
    context.settings = &main.settings();
    TfrmStockSearch stockSearch(context, &main);
    // The text is set before exec() so the picker opens with it already typed and its list
    // filtered by it.
    stockSearch.setSearchText(QStringLiteral("a"));
    test::onNextModal([](QWidget *dialog) {
        shoot(QStringLiteral("3p-TfrmStockSearch"));
        // reject() ends the picker with no choice, so nothing is written back to any bill.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    stockSearch.exec();
    TfrmDruginfoSearch drugSearch(context, &main);
    drugSearch.setSearchText(QStringLiteral("a"));
    test::onNextModal([](QWidget *dialog) {
        shoot(QStringLiteral("3q-TfrmDruginfoSearch"));
        qobject_cast<QDialog *>(dialog)->reject();
    });
    drugSearch.exec();
    test::onNextModal([](QWidget *dialog) {
        shoot(QStringLiteral("3r-TfrmfindDrug"));
        qobject_cast<QDialog *>(dialog)->reject();
    });
    // The handler is armed before pick(), during which the finder's modal comes up;
    // kCallerRetailpf names the caller the finder serves.
    TfrmfindDrug::createShared(main.connection(), main.settings(), &main)->pick(FinderRequest(), kCallerRetailpf);
}


// The quality records: acceptance and maintenance, the seasonal check and the temperature log,
// each page of each, over a few purchase lines, batches and readings.
void shootQualityRecords(TfrmMain &main, SocketConnection &connection)
{
    // Purchases and readings carry today's date, so they fall in the windows' current day whatever
    // day the run is.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const char *statement :
         {"insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugSpec,DrugUnit,PY_Code,Manufacturer,DrugType,DrugKind,MedicamentType,DrugNation) "
          "values (901,'0109001','头孢克肟分散片','0.1g*6片','盒','TBKWFSP','广州白云山制药','西药','处方药','片剂','0'),"
          "(902,'0209002','板蓝根颗粒','10g*20袋','包','BLGKL','广州白云山和记','中成药','非处方药','颗粒剂','0')",
          "insert into Cabinet (Name,CType,LowTemperature,HighTemperature,LowHumidity,HighHumidity) values ('阴凉库','阴凉库',0,20,35,75)",
          "insert into DoWay (Name) values ('外观检查')"})
        connection.execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    // Six batches 99001 to 99006 alternate drugs 901 and 902 (901 + i % 2), get batch numbers
    // 241200 to 241205 from the two-digit zero-padded i, and quantities falling by 4 from 20: i =
    // 5 gives 20 − 20 = 0 pieces and 0 × 8.5 = 0 money.
    for (int i = 0; i < 6; ++i) {
        const QString values = QStringLiteral("(%1,%2,'2412%3','%4','2024-10-01','2027-09-30',%5,8.5,%6,12,'阴凉库',1,'合格')")
                                   .arg(99001 + i).arg(901 + i % 2).arg(i, 2, 10, QLatin1Char('0')).arg(today).arg(20 - i * 4).arg((20 - i * 4) * 8.5);
        // The same row goes into StockInfo and Stock, so the purchase records and the current
        // stock hold the same batches.
        for (const char *table : {"StockInfo", "Stock"})
            connection.execute(QStringLiteral("CommandQry"),
                               QStringLiteral("insert into %1 (Stock_ID,Drug_ID,PasselNO,InStockTime,ManufacturerTime,ValidTime,InStockTotal,InPrice,"
                                              "InStockMoney,RetailMoney,CabinetName,Supplyer_ID,Quality) values ")
                                   .arg(QLatin1String(table)) + values);
    }
    connection.execute(QStringLiteral("CommandQry"),
                       QStringLiteral("insert into RoomTemperature (ADate,Cabinet,AmTemperature,AmHumidity,AmStep,AmStepTemperature,AmStepHumidity,"
                                      "AMUserName,PmTemperature,PmHumidity,PMStep,PmStepTemperature,PmStepHumidity,PMUserName) values "
                                      "('%1','阴凉库',22,60,'开空调降温',18,58,'张三',19,62,'',0,0,'张三')").arg(today));
    connection.execute(QStringLiteral("CommandQry"),
                       QStringLiteral("insert into OutDoorsTemperature (ADate,AMTemperature,AMHumidity,PMTemperature,PMHumidity,HighTemperature,"
                                      "LowTemperature,Memo,UserName) values ('%1',15,70,21,55,23,12,'晴','系统管理员')").arg(today));
    // shootPages pictures every tab of PageControl1 as name-1, name-2 and so on, then writes the
    // pickers once; a window without that tab widget gets only its pickers file, no picture.
    const auto shootPages = [](QMdiSubWindow *sub, const QString &name) {
        auto *pages = sub->widget()->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        for (int tab = 0; pages && tab < pages->count(); ++tab) {
            pages->setCurrentIndex(tab);
            shoot(name + QStringLiteral("-%1").arg(tab + 1));
        }
        writePickers(sub->widget(), name);
    };
    main.menuItem(QStringLiteral("药品养护验收"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        sub->widget()->findChild<QComboBox *>(QStringLiteral("CmbCabinet"))->setCurrentIndex(1);
        shootPages(sub, QStringLiteral("7a-TfrmDrugAccept"));
        sub->close();
    }
    main.menuItem(QStringLiteral("库存药品质量循季检"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        auto *month = sub->widget()->findChild<QComboBox *>(QStringLiteral("CmbMonth"));
        // One month back and then one forward ((i + 11) % 12, then (i + 1) % 12) leaves the month
        // as it was but emits currentIndexChanged twice, which setting the same index would not;
        // from January, index 0, it goes to 11 and back to 0.
        month->setCurrentIndex((month->currentIndex() + 11) % 12);
        month->setCurrentIndex((month->currentIndex() + 1) % 12);
        shootPages(sub, QStringLiteral("7b-TfrmStockSeasonCheck"));
        sub->close();
    }
    main.menuItem(QStringLiteral("温湿度管理"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        // Both cabinet boxes, whose names differ in case and one letter, are set by text to the
        // cabinet seeded above.
        for (const char *box : {"CmbCaBinet", "CmbCCabinet"})
            sub->widget()->findChild<QComboBox *>(QLatin1String(box))->setCurrentText(QStringLiteral("阴凉库"));
        shootPages(sub, QStringLiteral("7c-TfrmTemperatureOption"));
        sub->close();
    }
    // One row each for the windows opened next; GspTreeFile holds the tree as CR LF separated
    // lines, each file indented by a tab under its heading, and the file path row names a node by
    // its headings joined with backslashes.
    for (const char *statement :
         {"insert into FirstServerCompetency (ADate,Supperly,DrugKind,Eligible,EligibleNO,Licence,LicenceNo,BusinessLIcence,BusinessNO,"
          "MMQualityIdea,MMManagerIdea) values ('2026-11-20','广州华康医药有限公司','西药、中成药','广东省药监局','GSP-A-0123',"
          "'广东省药监局','粤AA0200123','广州市工商局','440101000123456','证照齐全有效，同意','同意首次供货')",
          "insert into GspTreeFile (GspFile) values ('质量管理制度'||char(13)||char(10)||char(9)||'药品购进管理制度.doc'||char(13)||char(10)"
          "||char(9)||'药品验收管理制度.doc'||char(13)||char(10)||'质量记录表格'||char(13)||char(10)||char(9)||'温湿度记录表.xls'||char(13)||char(10))",
          "insert into GspFilePath (TreeNodeName,FileMemo,FilePath) values ('质量管理制度\\药品购进管理制度.doc\\','购进的审核与记录','药品购进管理制度.doc')",
          // The export window asks for the shop's enterprise code when it opens without one.
          "insert into FDAEnterprise (cEnterpriseCode) values ('44010012345')"})
        connection.execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    // Each pair is the menu item and the picture name for the window it opens.
    for (const auto &[item, picture] : {std::pair{"首次供货单位审核", "7d-TfrmFirstServerCompetency"},
                                        std::pair{"质量管理及台帐", "7e-TfrmRunCheckNote"}, std::pair{"GSP表格管理", "7f-TfrmGSPGL"},
                                        std::pair{"数据生成", "7h-TfrmgspUpLoad"}, std::pair{"日志查询", "7i-Tfrmsjsb_Log"}}) {
        main.menuItem(QString::fromUtf8(item))->trigger();
        if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
            // Trees are expanded so that every node is in the picture.
            if (auto *tree = sub->widget()->findChild<QTreeWidget *>(QStringLiteral("Tree")))
                tree->expandAll();
            // A window without PageControl1 gets no picture from shootPages, so it is pictured
            // once here under its bare name; a tabbed one gets only the numbered pictures.
            if (!sub->widget()->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
                shoot(QString::fromUtf8(picture));
            shootPages(sub, QString::fromUtf8(picture));
            sub->close();
        }
    }
    // The purchase ledger comes up as a modal window, not in the MDI area, so it is pictured and
    // closed from the handler armed before its menu item is triggered.
    test::onNextModal([](QWidget *ledger) {
        shoot(QStringLiteral("7g-TfrmShopingInTable"));
        ledger->close();
    });
    main.menuItem(QStringLiteral("商品进货台帐"))->trigger();
}

// The stock-take of one warehouse: the warehouse choice, both count entries with a few counts, the
// posting window, and the temporary sheet of every warehouse.
void shootStockTake(TfrmMain &main, SocketConnection &connection)
{
    // The record returned by takeSnapshot is used below as Rec_AutoID, the row of the snapshot
    // whose count is changed.
    const int record = takeSnapshot(connection, QStringLiteral("冷库一"), QStringLiteral("741"), false);
    // The true amount is set two under the book amount, with a remark, so the count entries and
    // the posting have a difference of 2 to show.
    connection.execute(QStringLiteral("CommandQry"),
                       QStringLiteral("update saveStock set trueAmount=InStockTotal-2,Remark='破损2' where Rec_AutoID=%1").arg(record));
    // A temporary sheet over all warehouses, for the last picture of this function.
    generateTemporarySheet(connection, QStringLiteral("所有仓库"), QStringLiteral("741"), false);
    // The warehouse choice opens on "未知仓库", which has no count sheet: pick the counted one.
    const auto chooseCountedWarehouse = [](QWidget *choice) {
        choice->findChild<QComboBox *>(QStringLiteral("CmbCabinet"))->setCurrentText(QStringLiteral("冷库一"));
    };
    // Each call arms the entry's handler before Button1 opens it as a nested modal; the entry is
    // pictured and closed, and control returns to the choice, which is still open.
    const auto confirmWith = [chooseCountedWarehouse](QWidget *choice, const char *way, const QString &picture) {
        chooseCountedWarehouse(choice);
        choice->findChild<QRadioButton *>(QLatin1String(way))->setChecked(true);
        test::onNextModal([picture](QWidget *entry) {
            shoot(picture);
            entry->close();
        });
        choice->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    };
    // Both count entries are taken from one opening of the choice, RD1 and then RD2, before the
    // choice itself is rejected.
    test::onNextModal([confirmWith](QWidget *choice) {
        shoot(QStringLiteral("3s1-TfrmSelect_CK"));
        confirmWith(choice, "RD1", QStringLiteral("3s2-Tfrmpd_inputtable2"));
        confirmWith(choice, "RD2", QStringLiteral("3s3-Tfrmpd_inputtable"));
        static_cast<QDialog *>(choice)->reject();
    });
    main.menuItem(QStringLiteral("库存盘点录入表"))->trigger();
    // Here Button1 opens the posting window; once its handler has pictured and closed it, the
    // choice is rejected.
    test::onNextModal([chooseCountedWarehouse](QWidget *choice) {
        chooseCountedWarehouse(choice);
        test::onNextModal([](QWidget *posting) {
            shoot(QStringLiteral("3s4-Tfrmpd_AutoPD"));
            posting->close();
        });
        choice->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        static_cast<QDialog *>(choice)->reject();
    });
    main.menuItem(QStringLiteral("库存盘点统计(自动盈亏统计)"))->trigger();
    test::onNextModal([](QWidget *sheet) {
        shoot(QStringLiteral("3s5-Tfrmpd_inputtable2_temp"));
        sheet->close();
    });
    main.menuItem(QStringLiteral("库存盘点临时录入表"))->trigger();
}

} // namespace

// The stock-in bill opened from the menu with two typed lines, and its draft and contract pickers
// over a saved draft and an approved contract.
void shootStockIn(TfrmMain &main, SocketConnection &connection)
{
    // A supplier, one approved contract line (ispass 1) for drug 010001 with 50 × 8.6 = 430, and a
    // draft line for each drug in DrugInfo, for the draft and contract pickers.
    for (const char *statement :
         {"insert into SupplyerInfo (Name,Py_Code,Tel) values ('康达医药有限公司','KDYY','0571-8888')",
          "insert into Stock_cght (Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,Inprice,InStockMoney,ispass,passman,oper_ID) "
          "select 9101,'HT20260105090000AA',Drug_ID,(select max(Supplyer_ID) from SupplyerInfo),'2026-01-05',50,8.6,430,1,'王审核','741' "
          "from DrugInfo where DrugNo='010001'",
          "insert into StockInfoCaoGao (InStock_ID,Drug_ID,InStocktime,InStocktotal,InPrice,Oper_ID,SupplyerName) "
          "select 'CR20260106100000AA',Drug_ID,'2026-01-06',20,8.6,'系统管理员','康达医药有限公司' from DrugInfo"})
        connection.execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    // If the menu item does not put a TfrmStockCell in the active sub-window, the function ends
    // before any picture.
    main.menuItem(QStringLiteral("药品采购入库"))->trigger();
    QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
    auto *window = sub ? qobject_cast<TfrmStockCell *>(sub->widget()) : nullptr;
    if (!window)
        return;
    settle();
    window->findChild<QLineEdit *>(QStringLiteral("EdtSupplyer"))->setText(QStringLiteral("康达医药有限公司"));
    // Each row holds the values of grid columns 1 to 20 in order, written to grid rows 1 and 2; in
    // the first, 20 × 8.6 = 172 and 20 × 9.718 = 194.36.
    const char *lines[2][20] = {
        {"010001", "阿莫西林胶囊", "0.25g*24粒", "白云山制药", "广州", "国药准字H44021351", "2025-11-01", "2027-10-31", "B251101", "20",
         "8.60000000", "172.0000", "13", "9.7180", "194.3600", "12.5", "11", "11.8", "合格", "门店"},
        {"010002", "阿司匹林肠溶片", "100mg*30片", "拜耳医药", "", "国药准字J20130078", "2025-09-01", "2028-08-31", "BJ2509", "10",
         "15.00000000", "150.0000", "13", "16.9500", "169.5000", "18", "16", "17", "不合格", "门店"}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 20; ++column)
            window->grid()->setCell(column + 1, row + 1, QString::fromUtf8(lines[row][column]));
    // Column 21 gets the Drug_ID of each row's drug number, read as the first cell of the query's
    // result, so the typed lines refer to the seeded drugs.
    for (int row = 0; row < 2; ++row)
        window->grid()->setCell(21, row + 1, connection.query(QStringLiteral("UserQry"),
            QStringLiteral("select Drug_ID from DrugInfo where DrugNo=") + QLatin1Char('\'') + QString::fromUtf8(lines[row][0]) + QLatin1Char('\''))
                                                 .value(0, 0).toString());
    // setCurrentGridCell takes the column first, as setCell does: the current cell moves to column
    // 10 of the second line, then back to column 5 of the first before the picture.
    window->grid()->setCurrentGridCell(10, 2);
    window->grid()->setCurrentGridCell(5, 1);
    settle();
    shoot(QStringLiteral("3y-TfrmStockCell"));
    writePickers(window, QStringLiteral("3y-TfrmStockCell"));
    // Each loader opens its picker as a modal, so the handler is armed just before the loader is
    // called.
    test::onNextModal([](QWidget *dialog) {
        settle();
        shoot(QStringLiteral("3y-TfrmInStockCaoGao"));
        qobject_cast<QDialog *>(dialog)->reject();
    });
    window->loadDraft();
    test::onNextModal([](QWidget *dialog) {
        settle();
        shoot(QStringLiteral("3y-TfrmInStockcght"));
        qobject_cast<QDialog *>(dialog)->reject();
    });
    window->loadContract();
    WindowContext context;
    context.connection = &main.connection();
    context.login = &main.loginState();
    context.settings = &main.settings();
    // The contract-line search is built with an empty second argument and the main window as
    // parent.
    TfrmDruginfoSearch_cght lineSearch(context, QString(), &main);
    lineSearch.setSearchText(QStringLiteral("a"));
    test::onNextModal([](QWidget *dialog) {
        settle();
        shoot(QStringLiteral("3y-TfrmDruginfoSearch_cght"));
        qobject_cast<QDialog *>(dialog)->reject();
    });
    lineSearch.exec();
    window->grid()->clearLines();
    window->grid()->setCurrentGridCell(2, 3); // the totals go back to 0: the window closes without its question
    // Every open sub-window is closed, not only the stock-in bill.
    for (QMdiSubWindow *open : main.mdiArea()->subWindowList())
        open->close();
    // Closed windows are deleted later; flushing the deferred deletes now removes them before the
    // next function looks up windows by their names.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The purchase contract loaded from the plan, the approval list over the stock-in's contract and a
// new one, both prints' data, and the replay of the new one.
void shootContracts(TfrmMain &main, SocketConnection &connection)
{
    // Plan figures, need 40 and sales 26, for both drugs of the stock-in, put in before the
    // contract window loads the plan.
    connection.execute(QStringLiteral("CommandQry"),
                       QStringLiteral("insert into UpperLowLevel (Drug_ID, Need, SaleAmount) select Drug_ID, 40, 26 from DrugInfo where DrugNo in ('010001','010002')"));
    main.menuItem(QStringLiteral("合同录入"))->trigger();
    QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
    auto *entry = sub ? qobject_cast<TfrmStockCell_cght *>(sub->widget()) : nullptr;
    if (!entry)
        return;
    settle();
    entry->findChild<QLineEdit *>(QStringLiteral("EdtSupplyer"))->setText(QStringLiteral("康达医药有限公司"));
    entry->loadPlan();
    // The amounts are each price times the 40 planned above: 8.6 × 40 = 344 on row 1 and 15 × 40 =
    // 600 on row 2.
    entry->grid()->setCell(11, 1, QStringLiteral("8.6"));
    entry->grid()->setCell(12, 1, QStringLiteral("344"));
    entry->grid()->setCell(11, 2, QStringLiteral("15"));
    entry->grid()->setCell(12, 2, QStringLiteral("600"));
    entry->grid()->setCurrentGridCell(11, 2);
    settle();
    shoot(QStringLiteral("3z-TfrmStockCell_cght"));
    test::onNextModal([](QWidget *dialog) {
        settle();
        shoot(QStringLiteral("3z-TfrmInStockCaoGao_cght"));
        qobject_cast<QDialog *>(dialog)->reject();
    });
    entry->loadDraft();
    {
        // The answerer's scope covers store() alone, with one OK queued, so the close that follows
        // is not answered by it.
        test::ScriptedAnswerer answers;
        answers.answer(MsgOk);
        entry->store();
    }
    entry->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The approval list now holds the stock-in's approved contract and the one stored above.
    main.menuItem(QStringLiteral("合同审核"))->trigger();
    sub = main.mdiArea()->activeSubWindow();
    auto *approval = sub ? qobject_cast<TfrmInStockcght0 *>(sub->widget()) : nullptr;
    if (!approval)
        return;
    settle();
    approval->showLines();
    shoot(QStringLiteral("3z-TfrmInStockcght0"));
    // The hook is set before BtnReplay is clicked, so the click hands the replay window to this
    // lambda, which shows it, toggles the fixed columns and scrolls to the last column before the
    // grab.
    approval->runReplay = [](TfrmStockCell_cght_zx &replay) {
        replay.show();
        settle();
        replay.toggleFixedColumns();
        replay.grid()->horizontalScrollBar()->setValue(replay.grid()->horizontalScrollBar()->maximum());
        settle();
        // grab() renders the replay window alone, not the screen, and saves it straight into the
        // folder without shoot().
        replay.grab().save(g_folder + QStringLiteral("/3z-TfrmStockCell_cght_zx.png"));
        replay.close();
    };
    approval->findChild<QPushButton *>(QStringLiteral("BtnReplay"))->click();
    approval->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Pictures of the windows behind the named menu items, one per tab page, with their pickers, and
// of any modal window they open on the way (closed after its picture): a quick look at one window.
void shootMenuWindows(TfrmMain &main, const QStringList &items)
{
    for (const QString &item : items) {
        // An unknown item is reported on stderr and skipped, so one wrong argument does not end
        // the run.
        QAction *action = main.menuItem(item);
        if (!action) {
            std::fprintf(stderr, "no menu item %s\n", qPrintable(item));
            continue;
        }
        // A closer for each item numbers that item's modals from 1 and stops polling when the
        // iteration ends.
        ModalCloser modals(item);
        action->trigger();
        settle();
        // A window may close itself on the way (a till without a sale warehouse does, after its
        // message): it is let go of then.
        QPointer<QMdiSubWindow> sub = main.mdiArea()->activeSubWindow();
        // QPointer becomes null if the sub-window is deleted during settle() or the pictures, so a
        // window that closed itself is let go of here.
        if (sub && sub->widget()) {
            writePickers(sub->widget(), item);
            // Only the first tab widget found below the window is paged.
            QPointer<QTabWidget> pages = sub->widget()->findChild<QTabWidget *>();
            // Noted before the loop, so a tab widget deleted during it does not lead to an extra
            // bare picture.
            const bool tabbed = pages;
            for (int tab = 0; pages && tab < pages->count(); ++tab) {
                pages->setCurrentIndex(tab);
                shoot(item + QStringLiteral("-%1").arg(tab + 1));
                settle();
            }
            if (!tabbed)
                shoot(item);
            // The sub-window may have gone during the pictures; the QPointer keeps close() off a
            // deleted one.
            if (sub)
                sub->close();
        }
        // The deferred deletes are flushed on every item, so the next item's window is the active
        // one and not a leftover.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The till as a cashier sees it: empty on its sale tab, with two scanned lines, each split-pack
// tab, the cash panel with the cash typed, a member's card applied, and the bill held and taken up
// again through the held-bill list; then closed, its lines given up.
void shootTill(TfrmMain &main, SocketConnection &connection)
{
    // Two drugs with a batch each in the shop's counter warehouse, and an opened pack of the second.
    const QString valid = QDate::currentDate().addDays(300).toString(QStringLiteral("yyyy-MM-dd"));
    // Two drugs whose barcodes are the ones scanned at the till below.
    connection.execute(QStringLiteral("CommandQry"),
                       QStringLiteral("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,DrugUnit,Item_Code,Manufacturer,isChecked,"
                                      "RetailMoney,TradePrice,TradePrice2) values ('030001','BLFHSJN','布洛芬缓释胶囊','0.3g*20粒','盒',"
                                      "'6903000000011','中美天津史克','1',15.8,14,15),('030002','WSSCP','维生素C片','0.1g*100片','瓶',"
                                      "'6903000000012','华北制药','1',3.5,3,3.2)"));
    // Batches 9004 and 9005, 50 each, in the shop's warehouse, its Cabinet_ID looked up by name as
    // the highest one with that name.
    for (const auto &[stock, drug, batch] : {std::tuple{9004, "030001", "S250101"}, std::tuple{9005, "030002", "W250101"}})
        connection.execute(QStringLiteral("CommandQry"),
                           QStringLiteral("insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTime,ValidTime,InStockTotal,InPrice,CabinetName,"
                                          "Cabinet_ID,Supplyer_ID) select %1,Drug_ID,'%2','2025-01-02','%3',50,1.2,'门店',"
                                          "(select max(Cabinet_ID) from Cabinet where Name='门店'),1 from DrugInfo where DrugNo='%4'")
                               .arg(stock)
                               .arg(QLatin1String(batch), valid, QLatin1String(drug)));
    // An opened pack of batch 9005, with DrugAmount 100 and StockAmount 60.
    connection.execute(QStringLiteral("CommandQry"),
                       QStringLiteral("insert into PartStockInfo (Stock_ID,Part_ID,InPrince,OutPrice,DrugAmount,StockAmount,Cabinet) "
                                      "values (9005,1,0.012,0.035,100,60,'门店')"));
    // The member whose card 8001 is typed at the till, with DisCount 90.
    connection.execute(QStringLiteral("CommandQry"),
                       QStringLiteral("insert into Customer (Name,InsureID,DisCount,Useable,CountPoint,Consume,Receive) "
                                      "values ('王芳','8001',90,1,10,0,0)"));
    // The login's sale warehouses, a list of quoted names that includes the warehouse of the
    // seeded batches.
    main.loginState().FSaleWarehouses = QStringLiteral("'冷库一','门店'");
    // Built in place inside an optional so that reset() can end it before the held-bill step; the
    // closer itself can be neither copied nor moved.
    std::optional<ModalCloser> modals(std::in_place, QStringLiteral("8-TfrmRetail2"));
    main.menuItem(QStringLiteral("零售业务(POS)"))->trigger();
    QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
    // No sub-window or no PageControl1 ends the function before any picture.
    auto *pages = sub ? sub->widget()->findChild<QTabWidget *>(QStringLiteral("PageControl1")) : nullptr;
    if (!pages)
        return;
    QWidget *till = sub->widget();
    // Waits up to 100 rounds of settle(100) for the till to come to its first tab.
    for (int wait = 0; wait < 100 && pages->currentIndex() != 0; ++wait)
        settle(100);
    shoot(QStringLiteral("8a-TfrmRetail2-empty"));
    writePickers(till, QStringLiteral("8a-TfrmRetail2-empty"));
    auto *code = till->findChild<QLineEdit *>(QStringLiteral("EdtItemNO"));
    // Each code is typed into the code box and confirmed with Return, as a scanner sends it, with
    // focus given to the box first.
    for (const char *scanned : {"6903000000011", "6903000000012"}) {
        code->setFocus();
        QTest::keyClicks(code, QLatin1String(scanned));
        QTest::keyClick(code, Qt::Key_Return);
        settle();
    }
    shoot(QStringLiteral("8b-TfrmRetail2-two-lines"));
    // Tabs 1 and 2 are pictured with their pickers, then the till goes back to tab 0 for the sale.
    for (int tab = 1; tab <= 2; ++tab) {
        pages->setCurrentIndex(tab);
        shoot(QStringLiteral("8c-TfrmRetail2-split-%1").arg(tab));
        writePickers(till, QStringLiteral("8c-TfrmRetail2-split-%1").arg(tab));
    }
    pages->setCurrentIndex(0);
    settle();
    code->setFocus();
    // F8 from the code box brings up the cash panel; if its cash box is there, 100 is typed,
    // pictured and left with Escape.
    QTest::keyClick(code, Qt::Key_F8);
    settle();
    if (auto *cash = till->findChild<QLineEdit *>(QStringLiteral("EdtXianjin"))) {
        QTest::keyClicks(cash, QStringLiteral("100"));
        shoot(QStringLiteral("8d-TfrmRetail2-cash"));
        QTest::keyClick(cash, Qt::Key_Escape);
    }
    // A member's card typed into the card box: the member named, the bill at the member's rate.
    if (auto *card = till->findChild<QLineEdit *>(QStringLiteral("Edit6"))) {
        // The card number is confirmed with Return, as the code box is.
        card->setFocus();
        QTest::keyClicks(card, QStringLiteral("8001"));
        QTest::keyClick(card, Qt::Key_Return);
        shoot(QStringLiteral("8e-TfrmRetail2-member"));
    }
    // The bill held (its question answered), then the held-bill list, from which it is taken up.
    modals.reset();
    // The answerer lives to the end of the function; one OK goes to the hold question and a
    // second, queued before close(), to the close's question.
    test::ScriptedAnswerer answers;
    answers.answer(MsgOk);
    code->setFocus();
    // F10 holds the bill; F11 opens the held-bill list, whose handler is armed first and takes the
    // bill up with BitBtn1.
    QTest::keyClick(code, Qt::Key_F10);
    settle();
    test::onNextModal([](QWidget *dialog) {
        shoot(QStringLiteral("8f-TfrmGuadan"));
        writePickers(dialog, QStringLiteral("8f-TfrmGuadan"));
        dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    });
    code->setFocus();
    QTest::keyClick(code, Qt::Key_F11);
    settle();
    shoot(QStringLiteral("8g-TfrmRetail2-taken-up"));
    answers.answer(MsgOk);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Three runs: every picture by default, only the named menu windows when items follow the folder,
// and otherwise a fresh installation after the menus.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The message dialogs, ini settings and look are installed before any window is built, so
    // every picture is taken with them.
    installMessageDialogs();
    installIniSettings();
    installApplicationLook(app);
    // argv[1] is the folder; any arguments after it are menu items, read later from
    // app.arguments().
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_folder);
    // The fixture lives for the whole run; its connection seeds the tables of every picture below.
    test::AccountSetFixture set;
    {
        // A fixed ini file: the logon shown, the first connection choice selected and a server
        // address, so every run starts from the same settings; the file is closed when the block
        // ends.
        QFile ini(iniFileName());
        ini.open(QIODevice::WriteOnly);
        ini.write("[LOGON]\nShowLogon=1\nSelectLogon=0\n[System]\nServerIPAdress=192.168.1.5\n");
    }

    // The connection choice is pictured and accepted with btnOk before importChoice pictures it
    // again with the import chosen.
    TfServerSelect choice;
    test::onNextModal([](QWidget *dialog) {
        shoot(QStringLiteral("1-TfServerSelect"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    choice.exec();
    importChoice();

    TfrmMain main;
    // If formCreate() fails the run ends with status 1 before any login.
    if (!main.formCreate())
        return 1;
    // The handler is armed before the main window is shown; it pictures the login, fills the user
    // and password and confirms.
    test::onNextModal([](QWidget *dialog) {
        shoot(QStringLiteral("2-Tfrmlogin0"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtUserID"))->setText(QStringLiteral("741"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(QStringLiteral("741"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    // The main window fills the screen as on a shop's desk; the business windows open maximized in it.
    main.setGeometry(QApplication::primaryScreen()->availableGeometry());
    main.show();
    // Waits in 50 ms steps until the first activation is done and no modal is left, so the login
    // handler has run and the main window is ready.
    while (main.loginState().FFirstActivate || QApplication::activeModalWidget())
        settle(50);
    main.clockAndHeartbeat();
    shoot(QStringLiteral("3-TfrmMain"));
    // Named menu items after the folder: pictures of those windows alone.
    if (argc > 2) {
        shootMenuWindows(main, app.arguments().mid(2));
        return 0;
    }
    // The tool bar is grabbed on its own, apart from the main window.
    main.findChild<QToolBar *>(QStringLiteral("ToolBar1"))->grab().save(g_folder + QStringLiteral("/3a-toolbar.png"));
    // Business windows open maximised: the drug dictionary over the operation log.
    main.menuItem(QStringLiteral("查看日志"))->trigger();
    shoot(QStringLiteral("3b-TfrmOperLog"));
    main.menuItem(QStringLiteral("药品字典管理"))->trigger();
    shoot(QStringLiteral("3c-TfrmDrugInfo-over-log"));
    // The item cascades the two open windows for the third picture.
    main.menuItem(QStringLiteral("层叠排列(&C)"))->trigger();
    shoot(QStringLiteral("3d-cascaded"));
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
        sub->close();
    // The closed windows go now: the users window's tabs are looked up by a name they share.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The users window over two warehouses and a cashier, each of its tabs, and the picker of
    // withheld names; the warehouses go again before the warehouse window's picture.
    for (const char *statement :
         {"insert into Cabinet (Name) values ('药房')", "insert into Cabinet (Name) values ('中药库')",
          "insert into UserInfo (UserID,UserName,UserPsw,UserSex,Diploma,Tel,Incumbency,ShopMan,Oper,StoreHouseSale,"
          "StoreHouseAllowSale,InVoiceNo) values ('S01','王收银','','女','大专','0571-8888','是','否','8000000000000000000',"
          "'''全部仓库'',''药房'',''中药库''','''药房''','')",
          "insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
          "values ('S01','药品销售查询',0,0,0,1,0,'含税进价;利润;')"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    main.menuItem(QStringLiteral("用户及权限管理"))->trigger();
    // The tab widget is looked up in the whole main window by its name, which is why the closed
    // windows had to be deleted first.
    if (auto *pages = main.findChild<QTabWidget *>(QStringLiteral("PageControl1"))) {
        if (auto *users = pages->findChild<DataGrid *>(QStringLiteral("DBGrid1")))
            users->setCurrentRow(1);
        shoot(QStringLiteral("3e-TfrmOPerInfo"));
        pages->setCurrentIndex(1);
        shoot(QStringLiteral("3f-TfrmOPerInfo-rights"));
        test::onNextModal([](QWidget *picker) {
            shoot(QStringLiteral("3f-TfrmLimitOperation"));
            picker->close();
        });
        // btnMore_1 opens the picker of withheld names as a modal, closed by the handler armed
        // just before.
        if (auto *more = pages->findChild<QPushButton *>(QStringLiteral("btnMore_1")))
            more->click();
        pages->setCurrentIndex(2);
        shoot(QStringLiteral("3f-TfrmOPerInfo-system"));
    }
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
        sub->close();
    // Every warehouse goes, so the warehouse window later shows only the one seeded for it.
    set.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("delete from Cabinet"));

    // The category window over a few rows, each of its tabs.
    for (const char *statement :
         {"insert into DrugType (CodeID,Name) values ('01','西药')", "insert into DrugType (CodeID,Name) values ('02','中药')",
          "insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) values ('01',1,'抗生素','01')",
          "insert into DrugType2 (CodeID,parent_CodeID,Son_CodeID,Parent,Name) values ('01','01','01',1,'青霉素类')",
          "insert into DrugKind (Name,ChangeSale) values ('处方药','是')", "insert into DrugUnit (Name) values ('盒')",
          "insert into MedicamentType (Name) values ('片剂')", "insert into wpflset (id,pid,name,Leve) values ('00001','00000','中药',0)",
          "insert into wpflset (id,pid,name,Leve) values ('0000100001','00001','中成药',1)"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    main.menuItem(QStringLiteral("药品分类信息"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        auto *pages = sub->widget()->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // These pictures are numbered from 0, not from 1 as shootPages numbers them.
        for (int tab = 0; pages && tab < pages->count(); ++tab) {
            pages->setCurrentIndex(tab);
            if (auto *tree = pages->currentWidget()->findChild<QTreeWidget *>())
                tree->expandAll();
            shoot(QStringLiteral("3g-TfrmBasicInfoType-%1").arg(tab));
        }
        // The node dialog, opened by 修改 on the selected node.
        auto *tree = sub->widget()->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        // The first child of the first top-level node is selected before btnChangeNode opens the
        // node dialog.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        test::onNextModal([](QWidget *dialog) {
            shoot(QStringLiteral("3h-Tfflset"));
            static_cast<QDialog *>(dialog)->reject();
        });
        sub->widget()->findChild<QPushButton *>(QStringLiteral("btnChangeNode"))->click();
        sub->close();
    }

    // The small lists (a new set's conclusions), manufacturers and warehouses, each over a row.
    for (const char *statement :
         {"insert into ManufactureInfo (PY_Code,Manu_Name,Tel,Address) values ('BYS','白云山制药','020-1','广州')",
          "insert into Cabinet (Name,CType,LowTemperature,HighTemperature,LowHumidity,HighHumidity) "
          "values ('冷库一','冷库',2,8,35,75)"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    // Each window is pictured right after its menu item and left open, so each lies over the one
    // before; all are closed after the loop.
    for (const auto &[item, picture] : {std::pair{"其它信息", "3h-TfrmBasicInfoOther"}, {"生产企业设置", "3i-TfrmBasicInfoFacture"},
                                        {"仓库信息", "3j-TfrmBasicInfoCabinet"}}) {
        main.menuItem(QString::fromUtf8(item))->trigger();
        shoot(QString::fromLatin1(picture));
    }
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
        sub->close();

    // The suppliers over two rows (one no longer used), and the editor changing the first.
    for (const char *statement :
         {"insert into SupplyerInfo (PY_Code,Name,Pay,Address,L_Manager,L_BusisCope,SL_SaleMode,C_Man,Tel,Zip_Code,lrrq,DisUse) "
          "values ('KDYY','康达医药有限公司',1250.5,'广州市越秀区东风路1号','李明','药品','经营','张三','020-81234567','510000','2024-05-03',0)",
          "insert into SupplyerInfo (PY_Code,Name,Pay,Address,L_Manager,L_BusisCope,SL_SaleMode,C_Man,Tel,Zip_Code,lrrq,DisUse) "
          "values ('HMYY','华美药业','0','佛山市禅城区','王强','医疗器械','生产','赵六','0757-8123','528000','2023-11-20',1)"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    main.menuItem(QStringLiteral("供货商设置"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        sub->widget()->findChild<QPushButton *>(QStringLiteral("btnShowAll"))->click();
        shoot(QStringLiteral("3k-TfrmBasicInfoSupplyer"));
        test::onNextModal([](QWidget *editor) {
            settle(50);
            shoot(QStringLiteral("3l-TfrmAddSupplyer"));
            editor->findChild<QPushButton *>(QStringLiteral("btnBack"))->click();
        });
        // btnChange opens the editor as a modal; its handler waits 50 ms before the picture and
        // leaves with btnBack.
        sub->widget()->findChild<QPushButton *>(QStringLiteral("btnChange"))->click();
        sub->close();
    }

    // The drug dictionary over a few drugs (one waiting for approval, one no longer used), the
    // editor changing the first, and the conditions dialog.
    for (const char *statement :
         {"insert into DrugType (CodeID,Name) values ('01','西药')", "insert into DrugType (CodeID,Name) values ('02','中成药')",
          "insert into DrugType1 (CodeID,parent_CodeID,Name) values ('01','01','抗生素')",
          "insert into DrugInfo (DrugNo,DrugName,SecondName,PY_Code,Item_Code,DrugSpec,DrugUnit,Manufacturer,DrugType,DrugType1,"
          "DrugKind,MedicamentType,PassNo,isChecked,DisUse,ybflag,zfbl,yplb,lrrq,TypeID,RetailMoney,ValidTime) values "
          "('10001','阿莫西林胶囊','阿莫仙','AMXLJN','6901234567890','0.25g*24粒','盒','白云山制药','西药','抗生素','西药','胶囊剂',"
          "'国药准字H44021351','1',0,'1',0.2,1,'2024-05-01','0101',12.5,24)",
          "insert into DrugInfo (DrugNo,DrugName,PY_Code,Item_Code,DrugSpec,DrugUnit,Manufacturer,DrugType,isChecked,DisUse,ybflag,"
          "lrrq,TypeID) values ('10002','维生素C片','WSSCP','6902','0.1g*100片','瓶','华北制药','西药','0',0,'0','2024-05-02','01')",
          "insert into DrugInfo (DrugNo,DrugName,PY_Code,Item_Code,DrugSpec,DrugUnit,Manufacturer,DrugType,isChecked,DisUse,ybflag,"
          "lrrq,TypeID) values ('20001','板蓝根颗粒','BLGKL','6903','10g*20袋','包','白云山和记','中成药','1',1,'0','2024-05-03','02')"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    main.menuItem(QStringLiteral("药品字典管理"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        sub->widget()->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
        shoot(QStringLiteral("3m-TfrmDrugInfo"));
        auto *grid = sub->widget()->findChild<QAbstractItemView *>(QStringLiteral("DBGrid1"));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // bConfig is enabled directly, now that the first row is current, so it can be clicked.
        sub->widget()->findChild<QPushButton *>(QStringLiteral("bConfig"))->setEnabled(true);
        // The editor is opened four times, one for each of its tabs 0 to 3, with a new handler
        // armed before each click.
        for (int tab = 0; tab < 4; ++tab) {
            test::onNextModal([tab](QWidget *editor) {
                editor->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(tab);
                shoot(QStringLiteral("3n-TfrmAddDrugInfo-%1").arg(tab));
                editor->findChild<QPushButton *>(QStringLiteral("BtnExit"))->click();
            });
            sub->widget()->findChild<QPushButton *>(QStringLiteral("bConfig"))->click();
        }
        test::onNextModal([](QWidget *dialog) {
            shoot(QStringLiteral("3o-TfrmInfo_S"));
            static_cast<QDialog *>(dialog)->reject();
        });
        sub->widget()->findChild<QAbstractButton *>(QStringLiteral("SpeedButton5"))->click();
        // Tab 4 holds the options; a text typed into Edit1 gives a second picture of that tab.
        sub->widget()->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(4);
        shoot(QStringLiteral("3p-TfrmDrugInfo-options"));
        sub->widget()->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("plivex"));
        shoot(QStringLiteral("3p-TfrmDrugInfo-options-batch"));
        for (int tab = 1; tab < 4; ++tab) {
            sub->widget()->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(tab);
            shoot(QStringLiteral("3q-TfrmDrugInfo-tab%1").arg(tab));
        }
        sub->close();
    }
    // The employees over two rows, and the bulletin board with a notice of today and an older one.
    for (const char *statement :
         {"insert into employee (UserID,UserName,UserSex,Diploma,ID,BankID,Birthday,WorkTime,Tech,Tel,Specialty,GraduateTime,"
          "GraduateSchool,InTime,ZYZG,ZGZS,Address,Remark) values ('E01','张三','男','本科','440101198001011234',"
          "'6222021234567890','1980-01','12','主管药师','020-81234567','药学','2002-07','中山大学','2003-03','执业药师',"
          "'ZY2003001','广州市越秀区东风路1号','店长')",
          "insert into employee (UserID,UserName,UserSex,Diploma,Tel,InTime) values ('E02','李四','女','大专','13800138000','2019-06')",
          "insert into GongGao (zhuti,rq,content) values ('月底盘点','2024-05-03','五月三十一日闭店盘点，全体参加')"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    // The second notice's date is built at run time, so one notice is always of the run's day.
    set.connection().execute(QStringLiteral("CommandQry"),
                             QStringLiteral("insert into GongGao (zhuti,rq,content) values ('新药到货','")
                                 + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("','阿莫西林胶囊已到货')"));
    main.menuItem(QStringLiteral("内部职员管理"))->trigger();
    shoot(QStringLiteral("3m-TfrmOPerInfoEmployee"));
    main.menuItem(QStringLiteral("公告板"))->trigger();
    shoot(QStringLiteral("3n-TfrmGongGao"));
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
        sub->close();

    // The card types and the members over a few rows (one card disabled), each with its editor.
    for (const char *statement :
         {"insert into viptype (vipName,zk,isusehy,remark) values ('金卡',90,0,'九折优惠'),('银卡',100,1,'按会员价')",
          "insert into Customer (PY_Code,Name,InsureID,CarID,vipname,DisCount,sex,id,Address,Tel,Receive,Consume,CountPoint,ConsumePoint,Useable,Remark) "
          "values ('ZS','张三','80010001','B001','金卡',90,'男','440102198001010011','广州市越秀区东风路1号','13800138000',12.5,2350,100,23,1,'老顾客')",
          "insert into Customer (PY_Code,Name,InsureID,CarID,vipname,DisCount,sex,Address,Tel,Consume,CountPoint,ConsumePoint,Useable) "
          "values ('LSF','李淑芬','80010002','B002','银卡',100,'女','佛山市禅城区','0757-8123',860.5,100,8,0)"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    main.menuItem(QStringLiteral("VIP卡类型设置"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        shoot(QStringLiteral("3u-TfrmBasicInfoViptype"));
        test::onNextModal([](QWidget *editor) {
            settle(50);
            shoot(QStringLiteral("3v-TfrmAddVIPtype"));
            editor->findChild<QPushButton *>(QStringLiteral("btnBack"))->click();
        });
        // bConfig opens the editor as a modal, pictured after a 50 ms wait and left with btnBack.
        sub->widget()->findChild<QPushButton *>(QStringLiteral("bConfig"))->click();
        sub->close();
    }
    // The members window's item is looked up by the name N113Click, as the help item is later by
    // H1Click.
    main.menuItem(QStringLiteral("N113Click"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        sub->widget()->findChild<QPushButton *>(QStringLiteral("btnShowAll"))->click();
        shoot(QStringLiteral("3w-TfrmBasicInfoCustomer"));
        writePickers(sub->widget(), QStringLiteral("3w-TfrmBasicInfoCustomer"));
        test::onNextModal([](QWidget *editor) {
            settle(50);
            shoot(QStringLiteral("3x-TfrmCustomerInf"));
            editor->findChild<QPushButton *>(QStringLiteral("btnBack"))->click();
        });
        sub->widget()->findChild<QPushButton *>(QStringLiteral("bConfig"))->click();
        sub->close();
    }
    // The system parameters, each of its tabs.
    main.menuItem(QStringLiteral("系统参数设置"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        auto *pages = sub->widget()->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        for (int tab = 0; pages && tab < pages->count(); ++tab) {
            pages->setCurrentIndex(tab);
            shoot(QStringLiteral("3y-TfrmBasicInfoPara-%1").arg(tab + 1));
        }
        sub->close();
    }
    // The sales query over a few sales of today, each of its tabs after its query.
    for (const char *statement :
         {"insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV,DrugType) values "
          "('0101','AMXL','阿莫西林胶囊','0.25g*24粒','华北制药股份有限公司',13,'西药'),('0201','BLF','布洛芬缓释胶囊','0.3g*20粒','中美天津史克制药',13,'西药')",
          "insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) select Drug_ID+90000,Drug_ID,1,'P'+DrugNo,100 from DrugInfo "
          "where DrugNo in ('0101','0201')",
          "insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,Discount,Rt) "
          "select 'X'+DrugNo,getdate(),S.Stock_ID,D.Drug_ID,D.DrugName,3,'8',12.5,18.8,0,'741',100,0 from DrugInfo D join Stock S on S.Drug_ID=D.Drug_ID "
          "where DrugNo in ('0101','0201')",
          "insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf) values (Convert(varchar(10),getdate(),120),'741',30,56.4,26.4)"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(statement));
    main.menuItem(QStringLiteral("药品销售查询"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        auto *pages = sub->widget()->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // searches[tab] names the button that runs each tab's query, tab 0 first.
        const char *searches[] = {"BtnTotalSearch", "BtnFind", "BtnPartTotal", "BtnPSearch", "Button6", "Button8"};
        for (int tab = 0; pages && tab < pages->count(); ++tab) {
            pages->setCurrentIndex(tab);
            sub->widget()->findChild<QPushButton *>(QLatin1String(searches[tab]))->click();
            shoot(QStringLiteral("6a-TfrmRetailStat-%1").arg(tab));
            writePickers(sub->widget(), QStringLiteral("6a-TfrmRetailStat-%1").arg(tab));
        }
        sub->close();
    }
    // The sales analysis over sales of the last five days: the chart in its three shapes, the
    // category and the tax-rate totals; then the tax-rate window's three tabs.
    for (int day = 1; day <= 4; ++day)
        set.connection().execute(QStringLiteral("CommandQry"),
                                 QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,"
                                                "OutPrice,Customer_ID,Oper_ID,Discount,Rt) select 'Y'+DrugNo,DateAdd(day,-%1,getdate()),S.Stock_ID,"
                                                "D.Drug_ID,D.DrugName,%2,'8',12.5,18.8,0,'741',100,0 from DrugInfo D join Stock S on S.Drug_ID=D.Drug_ID "
                                                "where DrugNo in ('0101','0201')")
                                     .arg(day)
                                     .arg(day % 3 + 1));
    main.menuItem(QStringLiteral("药品销售分析"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        QWidget *window = sub->widget();
        // The chart's start is four days back, the oldest sale seeded above.
        window->findChild<QDateEdit *>(QStringLiteral("DTP1StartTime"))->setDate(QDate::currentDate().addDays(-4));
        auto *shape = window->findChild<QComboBox *>(QStringLiteral("cShape"));
        // The query is run again for each shape, so each picture shows the chart drawn in that
        // shape.
        for (int k = 0; k < shape->count(); ++k) {
            shape->setCurrentIndex(k);
            window->findChild<QPushButton *>(QStringLiteral("BtnTotalSearch"))->click();
            shoot(QStringLiteral("6b-TfrmRetailStatFX-chart-%1").arg(k));
        }
        auto *pages = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // The category and tax-rate pages read their own date boxes, d1 and e1, which are set
        // separately from the chart's.
        window->findChild<QDateEdit *>(QStringLiteral("d1"))->setDate(QDate::currentDate().addDays(-4));
        window->findChild<QDateEdit *>(QStringLiteral("e1"))->setDate(QDate::currentDate().addDays(-4));
        pages->setCurrentIndex(1);
        window->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        shoot(QStringLiteral("6b-TfrmRetailStatFX-categories"));
        pages->setCurrentIndex(2);
        window->findChild<QPushButton *>(QStringLiteral("Button5"))->click();
        shoot(QStringLiteral("6b-TfrmRetailStatFX-taxrates"));
        sub->close();
    }
    main.menuItem(QStringLiteral("税率分类统计"))->trigger();
    if (QMdiSubWindow *sub = main.mdiArea()->activeSubWindow()) {
        QWidget *window = sub->widget();
        auto *pages = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        window->findChild<QDateEdit *>(QStringLiteral("e1"))->setDate(QDate::currentDate().addDays(-4));
        // statistics[tab] names the button that runs each tab's totals, tab 0 first.
        const char *statistics[] = {"BtnTotalSearch", "Button4", "Button5"};
        for (int tab = 0; tab < pages->count(); ++tab) {
            pages->setCurrentIndex(tab);
            window->findChild<QPushButton *>(QLatin1String(statistics[tab]))->click();
            shoot(QStringLiteral("6c-TfrmshlvOut-%1").arg(tab));
        }
        sub->close();
    }
    // Data maintenance, each of its pages.
    test::onNextModal([](QWidget *dialog) {
        auto *pages = dialog->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        for (int tab = 0; pages && tab < pages->count(); ++tab) {
            pages->setCurrentIndex(tab);
            shoot(QStringLiteral("3o-TffDealWith-%1").arg(tab + 1));
        }
        static_cast<QDialog *>(dialog)->reject();
    });
    main.menuItem(QStringLiteral("数据维护"))->trigger();

    // The order matters: shootStockIn and shootContracts use the drugs and the shop's warehouse
    // that shootPickers seeds, and shootTill finds its warehouse by the name shootPickers
    // inserted.
    shootPickers(main, set.connection());
    shootStockIn(main, set.connection());
    shootContracts(main, set.connection());
    shootStockTake(main, set.connection());
    shootQualityRecords(main, set.connection());
    shootTill(main, set.connection());
    // The business windows that the pictures above leave out, over the rows they put in.
    shootMenuWindows(main, {QStringLiteral("批发销售"), QStringLiteral("销售退货"), QStringLiteral("销售退货(...)"),
                            QStringLiteral("收银员交班"), QStringLiteral("药品采购退货"), QStringLiteral("其它入库"),
                            QStringLiteral("不足药品采购指南"), QStringLiteral("药品进价分析"), QStringLiteral("库存上限报表"),
                            QStringLiteral("库存下限报表"), QStringLiteral("销售采购计划"), QStringLiteral("计划采购单"),
                            QStringLiteral("其它出库"), QStringLiteral("库存调拔"), QStringLiteral("库存药品信息"),
                            QStringLiteral("药品调价"), QStringLiteral("成本调价"), QStringLiteral("批次更改"),
                            QStringLiteral("库存药品更改记录"), QStringLiteral("综合预警"), QStringLiteral("药品采购记录"),
                            QStringLiteral("药品出库记录"), QStringLiteral("报损单"), QStringLiteral("报溢单"),
                            QStringLiteral("库存药品查询"), QStringLiteral("药品销售退货查询"), QStringLiteral("收银员销售明细查询"),
                            QStringLiteral("收银员经营情况"), QStringLiteral("应付款记录查询"), QStringLiteral("客户/会员消费信息查询"),
                            QStringLiteral("销售单查询"), QStringLiteral("报损报溢统计"), QStringLiteral("处方销售统计"),
                            QStringLiteral("提成返利统计"), QStringLiteral("药品库存量财务管理"), QStringLiteral("药品利润核算"),
                            QStringLiteral("付款"), QStringLiteral("供货商应付帐款"), QStringLiteral("客户/会员应收帐款")});

    int i = 0;
    // Each top-level menu is popped up under its menu-bar entry, pictured as 4-menu-01, 4-menu-02
    // and so on, and hidden before the next.
    for (QAction *top : main.menuBar()->actions()) {
        QMenu *menu = top->menu();
        menu->popup(main.mapToGlobal(main.menuBar()->actionGeometry(top).bottomLeft()));
        // The first item selected, to show the selection's shading.
        for (QAction *item : menu->actions())
            if (item->isVisible() && !item->isSeparator()) {
                menu->setActiveAction(item);
                break;
            }
        shoot(QStringLiteral("4-menu-%1").arg(++i, 2, 10, QLatin1Char('0')));
        menu->hide();
    }
    // The main window is hidden so that only the fresh one is in the later pictures.
    main.hide();

    // A fresh installation: from the program's own files to a logged-in main window, through the
    // management page and the creation of the first account set.
    test::TestAppPath fresh;
    // The program's files are put in place before the fresh main window is built.
    fresh.installProgramFiles();
    TfrmMain first;
    if (!first.formCreate())
        return 1;
    // The handlers are nested in the order the windows come up: the login, the database login
    // under management, the account creation and its message.
    test::onNextModal([](QWidget *dialog) {
        // The management page asks for the database login first.
        test::onNextModal([](QWidget *login) {
            // The database login's password is filled before the picture, then confirmed with
            // btnOk.
            login->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(QStringLiteral("qwn6100"));
            shoot(QStringLiteral("5a-TfrmDatabaseLogin"));
            login->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        // btnManage is clicked only after the database login's handler is armed.
        dialog->findChild<QPushButton *>(QStringLiteral("btnManage"))->click();
        shoot(QStringLiteral("5-management-empty"));
        test::onNextModal([](QWidget *create) {
            // Password, account name and database name of the first account set.
            for (auto [name, text] : {std::pair{"edtPassword", "qwn6100"}, {"edtAccountName", "zongdian"}, {"edtDatabaseName", "shop"}})
                create->findChild<QLineEdit *>(QString::fromLatin1(name))->setText(QString::fromLatin1(text));
            shoot(QStringLiteral("6-Tfrmcreateaccount"));
            test::onNextModal([](QWidget *message) {
                shoot(QStringLiteral("6b-created"));
                // Only a QDialog message is accepted.
                if (auto *box = qobject_cast<QDialog *>(message))
                    box->accept();
            });
            create->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        // The creation's handler is armed before btnCreate is clicked; afterwards the page is
        // pictured with the new set and left for the login.
        dialog->findChild<QPushButton *>(QStringLiteral("btnCreate"))->click();
        shoot(QStringLiteral("7-management"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnManageBack"))->click();
        dialog->findChild<QLineEdit *>(QStringLiteral("edtUserID"))->setText(QStringLiteral("741"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(QStringLiteral("741"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    // The fresh main window is sized 1024 × 700, not filling the screen as the first one does.
    first.resize(1024, 700);
    first.show();
    // Waits, as for the first main window, until the login chain is done and no modal is left.
    while (first.loginState().FFirstActivate || QApplication::activeModalWidget())
        settle(50);
    first.clockAndHeartbeat();
    shoot(QStringLiteral("8-fresh-TfrmMain"));
    // The help item is looked up by the name H1Click and pictured as the last picture.
    first.menuItem(QStringLiteral("H1Click"))->trigger();
    shoot(QStringLiteral("9-help"));
    return 0;
}
