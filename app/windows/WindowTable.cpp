#include "app/windows/WindowTable.h"

namespace qwn {

namespace {

using Kind = PlaceholderControl::Kind;

PlaceholderControl page(const QString &name, const QString &caption)
{
    return {Kind::Page, name, caption, true};
}

PlaceholderControl control(Kind kind, const QString &name, const QString &text = QString(), bool visible = true)
{
    return {kind, name, text, visible};
}

WindowDescription window(const char *className, const char *componentName, const QString &caption,
                  QList<PlaceholderControl> controls = {})
{
    return {QString::fromLatin1(className), QString::fromLatin1(componentName), caption, false, std::move(controls)};
}

WindowDescription dialog(const char *className, const char *componentName, const QString &caption,
                  QList<PlaceholderControl> controls = {})
{
    return {QString::fromLatin1(className), QString::fromLatin1(componentName), caption, true, std::move(controls)};
}

QList<WindowDescription> buildTable()
{
    // Pages whose caption nobody sets carry their name, as a new page does.
    const auto threePages = QList<PlaceholderControl>{page(QStringLiteral("TabSheet1"), QStringLiteral("TabSheet1")),
                                                      page(QStringLiteral("TabSheet2"), QStringLiteral("TabSheet2")),
                                                      page(QStringLiteral("TabSheet3"), QStringLiteral("TabSheet3"))};
    return {
        // selling
        window("TfrmReturnRetail2", "frmReturnRetail2", QStringLiteral("药品零售退货管理(Pos)")),
        window("TfrmQuitGoods", "frmQuitGoods", QStringLiteral("销售退货处理"),
               {page(QStringLiteral("TabSheet1"), QStringLiteral("TabSheet1")),
                page(QStringLiteral("TabSheet2"), QStringLiteral("TabSheet2")),
                page(QStringLiteral("TabSheet3"), QStringLiteral("销售退货查询")),
                control(Kind::Edit, QStringLiteral("EdtPY_Code"))}),
        // purchasing
        window("TfrmStockCell_cght", "frmStockcell_cght", QStringLiteral("采购合同")),
        window("TfrmInStockcght0", "frmInStockcght0", QStringLiteral("采购合同审核")),
        window("TfrmStockNote", "frmStockNote", QStringLiteral("药品购进记录")),
        window("TfrmSupplyerBill", "frmSupplyerBill", QStringLiteral("采购单查询")),
        window("TfrmSupplyerBill_cght", "frmSupplyerBill_cght", QStringLiteral("采购合同查询")),
        window("TfrmSupplyerBill_js", "frmSupplyerBill_js", QStringLiteral("拒收单查询")),
        // inventory
        window("TfrmOutStockCell", "frmOutStockcell", QStringLiteral("药品出库管理"),
               {control(Kind::Label, QStringLiteral("lTitle"), QStringLiteral("其它出库单")),
                control(Kind::ComboBox, QStringLiteral("CmbStockOutType"), QStringLiteral("采购退货"))}),
        window("TfrmChangeStock", "frmChangeStock", QStringLiteral("库存调拔")),
        window("TfrmChangePrice", "frmChangePrice", QStringLiteral("库存药品信息"),
               {page(QStringLiteral("TabSheet1"), QStringLiteral("TabSheet1")),
                page(QStringLiteral("TabSheet2"), QStringLiteral("TabSheet2")),
                control(Kind::CheckBox, QStringLiteral("ckDisp0"), QStringLiteral("显示库存量为\"0\"数据"), false),
                control(Kind::Button, QStringLiteral("btPanChun"), QStringLiteral("更 改"), false),
                control(Kind::Button, QStringLiteral("btClearflag"), QStringLiteral("清除标志"), false)}),
        window("TfrmPresentiment", "frmPresentiment", QStringLiteral("综合预警")),
        window("TfrmQuitGoodsNote", "frmQuitGoodsNote", QStringLiteral("药品出库记录")),
        window("TfrmStockCheck", "frmStockCheck", QStringLiteral("库存盘点表")),
        dialog("TfrmLoseOver", "frmLoseOver", QStringLiteral("报损报溢管理"),
               {control(Kind::ReadOnlyEdit, QStringLiteral("t001")),
                page(QStringLiteral("TabSheet1"), QStringLiteral("TabSheet1")),
                page(QStringLiteral("TabSheet2"), QStringLiteral("TabSheet2"))}),
        // statistics and finance
        window("TfrmStockFinancial", "frmStockFinancial", QStringLiteral("库存药品查询")),
        window("TfrmRetailStatFX", "frmRetailStatFX", QStringLiteral("药品销售分析")),
        window("TfrmshlvOut", "frmshlvOut", QStringLiteral("税率分类统计")),
        // master data
        // quality records
        window("TfrmFirstServerCompetency", "frmFirstServerCompetency", QStringLiteral("首次供货单位审核")),
        window("TfrmRunCheckNote", "frmRunCheckNote", QStringLiteral("质量管理及台帐")),
        window("TfrmGSPGL", "frmGspGL", QStringLiteral("GSP表格管理")),
        dialog("TfrmShopingInTable", "frmShopingInTable", QStringLiteral("商品进货台帐")),
        window("TfrmgspUpLoad", "frmgspUpLoad", QStringLiteral("数据生成")),
        window("Tfrmsjsb_Log", "frmsjsb_Log", QStringLiteral("查看日志")),
        window("TfrmStockFinancial_S", "frmStockFinancial_S", QStringLiteral("库存药品查询登记表")),
        window("TfrmStockFinancial_S_out", "frmStockFinancial_S_out", QStringLiteral("库存药品养护记录")),
        // the shell
        dialog("TfrmChangePass", "frmChangePass", QStringLiteral("密码修改")),
        dialog("TfrmSelectIPAddress", "frmSelectIPAddress", QStringLiteral("选择服务器地址")),
        dialog("TAboutBox", "AboutBox", QStringLiteral("关于")),
    };
}

} // namespace

const QList<WindowDescription> &windowTable()
{
    static const QList<WindowDescription> table = buildTable();
    return table;
}

const WindowDescription *windowDescription(const QString &className)
{
    for (const WindowDescription &description : windowTable()) {
        if (description.className == className)
            return &description;
    }
    return nullptr;
}

} // namespace qwn
