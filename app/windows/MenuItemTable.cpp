/*
 * Builds, once, the table that maps each menu caption to the window class it opens and how it
 * opens it. Small builders make one MenuCommand per pattern. plain sets caption, right flag and
 * class name. mode adds the ModeTest that decides whether an open window may be reused, plus the
 * control settings applied before showing. modeField pairs the mode-field test with a field and
 * value. modal makes a new dialog each time, and withRights adds the module and withheld name.
 * buildTable lists every item in menu order; menuItemTable keeps the result in a local static, and
 * menuCommand looks an item up by caption.
 */
#include "app/windows/MenuItemTable.h"

namespace qwn {

namespace {

using Pattern = MenuCommand::Pattern;
using Field = MenuCommand::ModeField;
using S = ControlSetting;

MenuCommand plain(const QString &key, int flag, const char *className)
{
    MenuCommand item;
    item.key = key;
    item.flag = flag;
    item.className = QString::fromLatin1(className);
    return item;
}

MenuCommand mode(const QString &key, int flag, const char *className, const ModeTest &keepWhen,
                  QList<ControlSetting> settings)
{
    // Every builder starts from plain, so caption, flag and class are set the same way for all
    // patterns.
    MenuCommand item = plain(key, flag, className);
    item.pattern = Pattern::Mode;
    item.keepWhen = keepWhen;
    item.settings = std::move(settings);
    return item;
}

MenuCommand modeField(const QString &key, int flag, const char *className, Field field, int value,
                       QList<ControlSetting> settings)
{
    // This builder always uses ModeTest::modeField() as the keep test; which window counts as the
    // same depends on the field and value set below.
    MenuCommand item = mode(key, flag, className, ModeTest::modeField(), std::move(settings));
    item.modeField = field;
    item.modeValue = value;
    return item;
}

MenuCommand modal(const QString &key, int flag, const char *className, QList<ControlSetting> settings = {})
{
    MenuCommand item = plain(key, flag, className);
    // Modal items get no keep test, since a new dialog is made at every use.
    item.pattern = Pattern::Modal;
    item.settings = std::move(settings);
    return item;
}

MenuCommand withRights(MenuCommand item, const QString &module, const QString &withheldName)
{
    // The item is refused when the user's rights text for module holds withheldName.
    item.rightsModule = module;
    item.withheldName = withheldName;
    return item;
}

// Long but flat: one row per menu item, in the menu's own order, so that the table reads as the menu.
QList<MenuCommand> buildTable()
{
    // Page and control names shared by several rows; they name objects on the target windows.
    const QString tab1 = QStringLiteral("TabSheet1");
    const QString tab2 = QStringLiteral("TabSheet2");
    const QString tab3 = QStringLiteral("TabSheet3");
    const QString title = QStringLiteral("lTitle");
    // Module names for withRights; the rows that use each one share it and differ by withheld
    // name.
    const QString stockTake = QStringLiteral("库存盘点");
    const QString contract = QStringLiteral("采购合同");

    QList<MenuCommand> items;

    // 销售管理
    MenuCommand retail = plain(QStringLiteral("零售业务(POS)"), 1, "TfrmRetail2");
    // The till and the till return each name the other's window, so opening either one first asks
    // the other to close.
    retail.closeFirst = QStringLiteral("frmReturnRetail2");
    items << retail;
    // The wholesale order works only for users who may also sell at the till.
    MenuCommand wholesale = plain(QStringLiteral("批发销售"), 2, "TfrmWholeSaleCell");
    // Flag 1 is the flag of 零售业务(POS) above.
    wholesale.alsoFlag = 1;
    wholesale.settings = {S::activePage(tab1)};
    items << wholesale;
    // Kept only while TabSheet3 is hidden, which these settings do themselves. 药品销售退货查询 further
    // down opens the same class with tab3 visible, so switching between the two items recreates
    // the window.
    items << mode(QStringLiteral("销售退货"), 3, "TfrmQuitGoods", ModeTest::tabHidden(tab3),
                  {S::hideTab(tab3), S::activePage(tab1), S::focus(QStringLiteral("EdtPY_Code"))});
    MenuCommand returnTill = plain(QStringLiteral("销售退货(...)"), 4, "TfrmReturnRetail2");
    // The till return asks for an administrator's credentials before it opens.
    returnTill.administratorCheck = true;
    returnTill.closeFirst = QStringLiteral("frmRetail2");
    items << returnTill;
    MenuCommand handover = modal(QStringLiteral("收银员交班"), 5, "TfrmHandOver");
    handover.reloginAfterHandover = true;
    items << handover;

    // 采购管理
    items << withRights(plain(QStringLiteral("合同录入"), 7, "TfrmStockCell_cght"), contract, QStringLiteral("*合同录入*"));
    items << withRights(plain(QStringLiteral("合同审核"), 7, "TfrmInStockcght0"), contract, QStringLiteral("*合同审核*"));
    // The title text set here is also what the keep test compares. An open TfrmStockCell from 其它入库
    // shows 其它入库单, fails the test and is rebuilt.
    items << mode(QStringLiteral("药品采购入库"), 8, "TfrmStockCell", ModeTest::controlText(title, QStringLiteral("采购入库单")),
                  {S::caption(QStringLiteral("药品采购入库管理")), S::setText(title, QStringLiteral("采购入库单"))});
    items << mode(QStringLiteral("药品采购退货"), 9, "TfrmOutStockCell", ModeTest::controlText(title, QStringLiteral("采购退货单")),
                  {S::caption(QStringLiteral("药品出库管理")), S::setText(title, QStringLiteral("采购退货单")),
                   S::setText(QStringLiteral("CmbStockOutType"), QStringLiteral("采购退货")),
                   S::disable(QStringLiteral("CmbStockOutType"))});
    items << mode(QStringLiteral("其它入库"), 10, "TfrmStockCell", ModeTest::controlText(title, QStringLiteral("其它入库单")),
                  {S::caption(QStringLiteral("药品采购入库管理")), S::setText(title, QStringLiteral("其它入库单"))});
    items << mode(QStringLiteral("不足药品采购指南"), 11, "TfrmStockGoods", ModeTest::caption(QStringLiteral("不足药品采购统计")),
                  {S::caption(QStringLiteral("不足药品采购统计")), S::hideTab(tab1), S::activePage(tab2)});
    items << mode(QStringLiteral("药品进价分析"), 12, "TfrmStockGoods", ModeTest::caption(QStringLiteral("药品进价比较")),
                  {S::caption(QStringLiteral("药品进价比较")), S::hideTab(tab2), S::hideTab(tab3)});
    // The upper and lower reports share a class and flag 13; the caption set by each is what its
    // keep test compares.
    items << mode(QStringLiteral("库存上限报表"), 13, "TfrmUpperLowLevel", ModeTest::caption(QStringLiteral("库存药品上限报警")),
                  {S::caption(QStringLiteral("库存药品上限报警")), S::tabCaption(tab1, QStringLiteral("库存药品上限")),
                   S::hideTab(tab2), S::hideTab(tab3)});
    items << mode(QStringLiteral("库存下限报表"), 13, "TfrmUpperLowLevel", ModeTest::caption(QStringLiteral("库存药品下限报警")),
                  {S::caption(QStringLiteral("库存药品下限报警")), S::tabCaption(tab2, QStringLiteral("库存药品下限")),
                   S::hideTab(tab1), S::hideTab(tab3)});
    items << plain(QStringLiteral("销售采购计划"), 13, "TfrmRetail_in_Goods");
    items << mode(QStringLiteral("计划采购单"), 14, "TfrmUpperLowLevel", ModeTest::caption(QStringLiteral("库存药品采购量")),
                  {S::caption(QStringLiteral("库存药品采购量")), S::tabCaption(tab3, QStringLiteral("库存采购量")),
                   S::hideTab(tab1), S::hideTab(tab2)});

    // 库存管理
    items << mode(QStringLiteral("其它出库"), 15, "TfrmOutStockCell", ModeTest::controlText(title, QStringLiteral("其它出库单")),
                  {S::caption(QStringLiteral("药品出库管理")), S::setText(title, QStringLiteral("其它出库单")),
                   S::enable(QStringLiteral("CmbStockOutType"))});
    items << plain(QStringLiteral("库存调拔"), 16, "TfrmChangeStock");
    const QString stockPage = QStringLiteral("库存药品");
    // Each TfrmChangePrice item passes a different ChangePrice value (0 to 6), so an open window
    // is reused only for the item that opened it.
    items << modeField(QStringLiteral("库存药品信息"), 17, "TfrmChangePrice", Field::ChangePrice, 0,
                       {S::caption(QStringLiteral("库存药品信息")), S::tabCaption(tab1, stockPage)});
    items << modeField(QStringLiteral("药品调价"), 18, "TfrmChangePrice", Field::ChangePrice, 2,
                       {S::caption(QStringLiteral("库存药品调价")), S::tabCaption(tab1, stockPage),
                        S::show(QStringLiteral("ckDisp0"))});
    items << modeField(QStringLiteral("成本调价"), 19, "TfrmChangePrice", Field::ChangePrice, 1,
                       {S::caption(QStringLiteral("库存药品调价")), S::tabCaption(tab1, stockPage)});
    items << modeField(QStringLiteral("提成返利调价"), 20, "TfrmChangePrice", Field::ChangePrice, 5,
                       {S::caption(QStringLiteral("药品提成返利调价")), S::tabCaption(tab1, stockPage)});
    items << modeField(QStringLiteral("批次更改"), 21, "TfrmChangePrice", Field::ChangePrice, 3,
                       {S::caption(QStringLiteral("库存药品批次更改")), S::tabCaption(tab1, stockPage)});
    items << modeField(QStringLiteral("库存药品更改记录"), 22, "TfrmChangePrice", Field::ChangePrice, 4,
                       {S::caption(QStringLiteral("库存药品更改记录")), S::tabCaption(tab2, QStringLiteral("更改查询"))});
    items << plain(QStringLiteral("综合预警"), 23, "TfrmPresentiment");
    items << plain(QStringLiteral("药品采购记录"), 24, "TfrmStockNote");
    items << plain(QStringLiteral("药品出库记录"), 25, "TfrmQuitGoodsNote");
    items << plain(QStringLiteral("库存药品质量循季检"), 26, "TfrmStockSeasonCheck");
    // As modal items, 报损单, 报溢单 and 报损报溢统计 can share TfrmLoseOver with different settings and no
    // keep test.
    items << modal(QStringLiteral("报损单"), 27, "TfrmLoseOver",
                   {S::caption(QStringLiteral("报损单")), S::setText(QStringLiteral("t001"), QStringLiteral("报损单")), S::hideTab(tab2)});
    items << modal(QStringLiteral("报溢单"), 28, "TfrmLoseOver",
                   {S::caption(QStringLiteral("报溢单")), S::setText(QStringLiteral("t001"), QStringLiteral("报溢单")), S::hideTab(tab2)});
    items << withRights(plain(QStringLiteral("库存盘点表"), 29, "TfrmStockCheck"), stockTake, QStringLiteral("库存盘点表"));
    // The three TfrmSelect_CK items differ only in their StockTake value (2, 0 and 1) and their
    // settings. They set modeField directly because modal takes no field.
    MenuCommand takeStock = withRights(modal(QStringLiteral("库存盘点"), 29, "TfrmSelect_CK"), stockTake, QStringLiteral("库存盘点录入表"));
    takeStock.modeField = Field::StockTake;
    takeStock.modeValue = 2;
    items << takeStock;
    MenuCommand entrySheet = withRights(modal(QStringLiteral("库存盘点录入表"), 29, "TfrmSelect_CK",
                                               {S::hide(QStringLiteral("StatusBar1")), S::show(QStringLiteral("RD1")),
                                                S::show(QStringLiteral("RD2"))}),
                                         stockTake, QStringLiteral("库存盘点录入表"));
    entrySheet.modeField = Field::StockTake;
    entrySheet.modeValue = 0;
    items << entrySheet;
    MenuCommand takeStatistics = withRights(modal(QStringLiteral("库存盘点统计(自动盈亏统计)"), 29, "TfrmSelect_CK",
                                                   {S::hide(QStringLiteral("StatusBar1"))}),
                                             stockTake, QStringLiteral("库存盘点统计"));
    takeStatistics.modeField = Field::StockTake;
    takeStatistics.modeValue = 1;
    items << takeStatistics;
    // Shares flag 29 with the stock-take items but has no rights test of its own.
    items << modal(QStringLiteral("库存盘点临时录入表"), 29, "Tfrmpd_inputtable2_temp");
    items << modeField(QStringLiteral("库存量盘点(单品盘盈盘亏)"), 30, "TfrmChangePrice", Field::ChangePrice, 6,
                       {S::caption(QStringLiteral("库存量盘点(自动盘盈盘亏)")), S::tabCaption(tab1, stockPage),
                        S::show(QStringLiteral("btPanChun")), S::show(QStringLiteral("btClearflag")),
                        S::show(QStringLiteral("ckDisp0"))});

    // 统计查询
    items << plain(QStringLiteral("库存药品查询"), 31, "TfrmStockFinancial");
    items << plain(QStringLiteral("药品销售查询"), 32, "TfrmRetailStat");
    // The reverse of the 销售退货 test above: reused only while TabSheet3 is visible.
    items << mode(QStringLiteral("药品销售退货查询"), 33, "TfrmQuitGoods", ModeTest::tabVisible(tab3),
                  {S::caption(QStringLiteral("药品销售退货查询(不包括自由退货记录)")),
                   S::tabCaption(tab3, QStringLiteral("退货查询(不包括自由退货记录)")), S::hideTab(tab1), S::hideTab(tab2)});
    items << plain(QStringLiteral("收银员销售明细查询"), 34, "TfrmRetailStatSYY");
    items << plain(QStringLiteral("收银员经营情况"), 35, "TfrmRetailStatSYYTJ");
    items << plain(QStringLiteral("药品销售分析"), 36, "TfrmRetailStatFX");
    items << modeField(QStringLiteral("应付款记录查询"), 37, "TfrmPayReceiveSupplyer", Field::Payable, 3,
                       {S::caption(QStringLiteral("供货商应付帐款-查询")), S::tabCaption(tab1, QStringLiteral("付款查询"))});
    items << plain(QStringLiteral("客户/会员消费信息查询"), 38, "TfrmCustomerConsume");
    // The stock list's mode is left alone here: an open stock list reads it whenever it acts.
    items << mode(QStringLiteral("销售单查询"), 39, "TfrmRetailpf", ModeTest::caption(QStringLiteral("销售清单查询")),
                  {S::caption(QStringLiteral("销售清单查询")), S::tabCaption(tab2, QStringLiteral("销售清单")), S::hideTab(tab1)});
    items << plain(QStringLiteral("采购合同查询"), 40, "TfrmSupplyerBill_cght");
    items << plain(QStringLiteral("采购单查询"), 41, "TfrmSupplyerBill");
    // Flag 41 enables both bill queries, each with its own class.
    items << plain(QStringLiteral("拒收单查询"), 41, "TfrmSupplyerBill_js");
    items << modal(QStringLiteral("报损报溢统计"), 42, "TfrmLoseOver",
                   {S::caption(QStringLiteral("报损报溢统计")), S::setText(QStringLiteral("t001"), QStringLiteral("报损报溢")),
                    S::hideTab(tab1)});
    items << plain(QStringLiteral("处方销售统计"), 43, "TfrmChufangmanager");
    items << plain(QStringLiteral("提成返利统计"), 44, "TfrmDiChengFanLi");

    // 财务管理
    items << plain(QStringLiteral("药品库存量财务管理"), 45, "TfrmStockFinancial");
    items << plain(QStringLiteral("药品利润核算"), 46, "TfrmRetailStat");
    items << modeField(QStringLiteral("付款"), 47, "TfrmPayReceiveSupplyer", Field::Payable, 2,
                       {S::caption(QStringLiteral("供货商应付帐款-付款")), S::tabCaption(tab1, QStringLiteral("付款")),
                        S::setText(QStringLiteral("lfkType"), QStringLiteral("付款金额"))});
    items << modeField(QStringLiteral("应付增加"), 48, "TfrmPayReceiveSupplyer", Field::Payable, 1,
                       {S::caption(QStringLiteral("供货商应付帐款-应付款增加")), S::tabCaption(tab1, QStringLiteral("应付款增加")),
                        S::setText(QStringLiteral("lfkType"), QStringLiteral("应付增加"))});
    items << modeField(QStringLiteral("应付减少"), 49, "TfrmPayReceiveSupplyer", Field::Payable, 0,
                       {S::caption(QStringLiteral("供货商应付帐款-应付减少")), S::tabCaption(tab1, QStringLiteral("应付款少")),
                        S::setText(QStringLiteral("lfkType"), QStringLiteral("应付款少"))});
    items << modeField(QStringLiteral("供货商应付帐款"), 50, "TfrmPayReceiveSupplyer", Field::Payable, 4,
                       {S::caption(QStringLiteral("供货商应付帐款"))});
    items << plain(QStringLiteral("客户/会员应收帐款"), 51, "TfrmPayReceive");
    items << plain(QStringLiteral("税率分类统计"), 52, "TfrmshlvOut");

    // 基本信息
    items << plain(QStringLiteral("药品字典管理"), 53, "TfrmDrugInfo");
    items << plain(QStringLiteral("药品分类信息"), 54, "TfrmBasicInfoType");
    items << plain(QStringLiteral("供货商设置"), 55, "TfrmBasicInfoSupplyer");
    items << plain(QStringLiteral("生产企业设置"), 56, "TfrmBasicInfoFacture");
    items << plain(QStringLiteral("仓库信息"), 57, "TfrmBasicInfoCabinet");
    items << plain(QStringLiteral("客户/会员信息设置"), 58, "TfrmBasicInfoCustomer");
    // Shares flag 58 with the customer settings above.
    items << plain(QStringLiteral("VIP卡类型设置"), 58, "TfrmBasicInfoViptype");
    // Staff are kept only by users who may also keep the users.
    MenuCommand employees = plain(QStringLiteral("内部职员管理"), 59, "TfrmOPerInfoEmployee");
    // Flag 67 is the flag of 用户及权限管理 below.
    employees.alsoFlag = 67;
    items << employees;
    items << plain(QStringLiteral("其它信息"), 60, "TfrmBasicInfoOther");

    // GSP管理
    items << plain(QStringLiteral("药品养护验收"), 61, "TfrmDrugAccept");
    items << plain(QStringLiteral("首次供货单位审核"), 62, "TfrmFirstServerCompetency");
    items << plain(QStringLiteral("质量管理及台帐"), 63, "TfrmRunCheckNote");
    items << plain(QStringLiteral("GSP表格管理"), 64, "TfrmGSPGL");
    items << plain(QStringLiteral("温湿度管理"), 65, "TfrmTemperatureOption");
    // The only modal item among the plain flag-66 rows.
    items << modal(QStringLiteral("商品进货台帐"), 66, "TfrmShopingInTable");
    items << plain(QStringLiteral("数据生成"), 66, "TfrmgspUpLoad");
    items << plain(QStringLiteral("日志查询"), 66, "Tfrmsjsb_Log");
    items << plain(QStringLiteral("库存药品查询登记表"), 66, "TfrmStockFinancial_S");
    items << plain(QStringLiteral("库存药品养护记录"), 66, "TfrmStockFinancial_S_out");

    // 系统维护
    items << plain(QStringLiteral("用户及权限管理"), 67, "TfrmOPerInfo");
    items << plain(QStringLiteral("查看日志"), 70, "TfrmOperLog");
    items << modal(QStringLiteral("数据维护"), 71, "TffDealWith");
    items << plain(QStringLiteral("系统参数设置"), 74, "TfrmBasicInfoPara");

    // 系统(&S) and 帮助(&H): no menu-right flags
    MenuCommand board = plain(QStringLiteral("公告板"), 0, "TfrmGongGao");
    // An open board reloads its notices before it is brought to the front.
    board.reloadWhenOpen = true;
    items << board;
    return items;
}

} // namespace

const QList<MenuCommand> &menuItemTable()
{
    // Built on the first call and then kept for the run, so pointers returned by menuCommand stay
    // valid.
    static const QList<MenuCommand> table = buildTable();
    return table;
}

const MenuCommand *menuCommand(const QString &key)
{
    // A linear search by exact, case-sensitive caption. With duplicate captions the first row
    // wins, and an unknown caption gives nullptr.
    for (const MenuCommand &item : menuItemTable()) {
        if (item.key == key)
            return &item;
    }
    return nullptr;
}

} // namespace qwn
