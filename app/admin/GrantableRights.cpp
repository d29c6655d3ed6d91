/*
 * Holds two fixed tables for granting user rights. The first is the modules, each with which of
 * the five rights defined here (add, delete, change, print, export) it offers and its named
 * choices. The second is the captions of the menu rights. Each table is a function-local static
 * built on the first call and returned by const reference, so every caller shares one copy and the
 * order of entries never changes while the program runs.
 */
#include "app/admin/GrantableRights.h"

namespace qwn {

namespace {

// Bit i of a row's offered mask becomes module.offered[i]. The order add, delete, change, print,
// export must therefore match the order in which UserModule.offered is indexed.
constexpr unsigned kOfferAdd = 1U << 0;
constexpr unsigned kOfferDelete = 1U << 1;
constexpr unsigned kOfferChange = 1U << 2;
constexpr unsigned kOfferPrint = 1U << 3;
constexpr unsigned kOfferExport = 1U << 4;

struct ModuleRow
{
    QString name;
    unsigned offered;
    // An empty text stands for no choices at all.
    QString choices; // comma-separated; no choice holds a comma
};

UserModule moduleOf(const ModuleRow &row)
{
    UserModule module;
    module.name = row.name;
    for (int right = 0; right < kModuleRightCount; ++right)
        module.offered[size_t(right)] = (row.offered & (1U << right)) != 0;
    // QString::split on an empty text would give one empty choice, so an empty choices text leaves
    // the list empty instead.
    if (!row.choices.isEmpty())
        module.choices = row.choices.split(QLatin1Char(','));
    return module;
}

QList<UserModule> makeModules()
{
    // The asterisks of 采购合同 and the ">>>" of 库存药品信息 are names like the others.
    const ModuleRow rows[] = {
        {QStringLiteral("药品采购记录"), kOfferDelete | kOfferChange | kOfferPrint | kOfferExport,
         QStringLiteral("流水号,入库时间,供应商,编号,通用名,生产日期,批次,发票号,有效期,数量,税率,进价,含税进价,金额,含税金额,零售价,质量,规格,存放仓库,操作人,生产厂家,产地,类型,药品种类,剂型,单位,批准文号,变更数量,备注")},
        {QStringLiteral("药品销售查询"), kOfferDelete | kOfferPrint | kOfferExport,
         QStringLiteral("药品销售统计,药品销售明细,拆零药品销售统计,拆零药品销售明细,医保统计,普通统计,编号,通用名,规格,销售数量,销售金额,含税进价,进价,利润,含税利润,销售价格,供应商,生产厂商,销售时间,折扣率,销售成本,含税成本,毛利率")},
        {QStringLiteral("库存药品信息"), kOfferPrint | kOfferExport,
         QStringLiteral("编号,通用名,规格,批号,入库时间,有效期,进货价,零售价,批发价,会员价,库存量,毛利率,税率,含税进价,仓库,生产厂家,供应商,产地,价格1,价格2,价格3,价格4,提成金,返利金,发票号,盘数标志,条码,货架号,特价,特价设置,>>>")},
        {QStringLiteral("提成返利统计"), kOfferPrint | kOfferExport,
         QStringLiteral("编号,通用名,规格,销售数量,销售成本,销售金额,提成,返利,生产厂商")},
        {QStringLiteral("库存盘点"), kOfferDelete | kOfferPrint | kOfferExport,
         QStringLiteral("库存盘点表,库存盘点,库存盘点录入表,库存盘点统计,盘点记录查询,恢复盘点操作")},
        {QStringLiteral("库存药品查询"), kOfferDelete | kOfferPrint | kOfferExport,
         QStringLiteral("编号,通用名,规格,批号,入库时间,有效时间,税率,含税进价,进价,零售价,生产日期,种类,库存量,仓库,生产厂家,供应商,产地,单位,成本,金额,利润,质量,类型,剂型,医保类型,自负比例")},
        {QStringLiteral("药品采购管理"), kOfferPrint | kOfferExport,
         QStringLiteral("")},
        {QStringLiteral("供货商信息"), kOfferAdd | kOfferDelete | kOfferChange | kOfferPrint | kOfferExport,
         QStringLiteral("")},
        {QStringLiteral("生产企业信息"), kOfferAdd | kOfferDelete | kOfferChange | kOfferPrint | kOfferExport,
         QStringLiteral("")},
        {QStringLiteral("综合预警"), kOfferPrint | kOfferExport,
         QStringLiteral("编号,通用名,规格,批号,入库时间,有效期,仓库,生产厂家,供应商,最低进价")},
        {QStringLiteral("计划采购单"), kOfferPrint | kOfferExport,
         QStringLiteral("编号,通用名,规格,单位,生产厂家,供应商,进价,销量")},
        {QStringLiteral("库存调拨"), kOfferPrint | kOfferExport,
         QStringLiteral("编号,通用名,规格,入库时间,生产厂家,批号,供货商,单价,有效期,数量,批发价,会员价,零售价,金额,库存调拨,调拨单查询")},
        {QStringLiteral("采购合同"), kOfferPrint,
         QStringLiteral("编号,商品名,规格,生产企业,产地,批准文号,生产日期,有效期,批号,进货量,单价,金额,税率,含税单价,含税金额,零售价,批发价,会员价,质量,仓库,*合同录入*,*合同审核*,*合同审核通过或取消*")},
        {QStringLiteral("采购入库"), kOfferPrint,
         QStringLiteral("编号,商品名,规格,生产企业,产地,批准文号,生产日期,有效期,批号,进货量,单价,金额,税率,含税单价,含税金额,零售价,批发价,会员价,质量,仓库")},
        {QStringLiteral("采购及其它出库"), kOfferPrint,
         QStringLiteral("编号,商品名,规格,生产企业,产地,批准文号,生产日期,有效期,批号,发货仓库,出库数量,出库单价,出库金额,税率,含税单价,含税金额,零售价,批发价,会员价,库存量,出库原因")},
        {QStringLiteral("采购单查询"), kOfferPrint | kOfferExport,
         QStringLiteral("序号,品名,规格,入库日期,生产厂商,批准文号,批号,供应商,数量,进价,制单人,税率,金额,含税金额,单位,剂型")},
        {QStringLiteral("药品字典管理"), kOfferAdd | kOfferDelete | kOfferChange | kOfferPrint | kOfferExport,
         QStringLiteral("[A],[B],[C],[D],零售价,会员价,批发价,提成价,税率,预售价1,预售价2,预售价3,预售价4")},
        {QStringLiteral("药品销售分析"), kOfferPrint | kOfferExport,
         QStringLiteral("图形分析,分类输出,利润统计,种类,销售数量,销售金额(含税),销售金额(不含税),成本(含税),成本(不含税),毛利润,利润(含税),毛利率(%),含税率(%)")},    };
    // The modules keep the table's row order, which is the order userModules() returns them in.
    // Rows such as 药品采购管理, 供货商信息 and 生产企业信息 end up with no choices, and the rights each row lacks
    // stay false.
    QList<UserModule> modules;
    for (const ModuleRow &row : rows)
        modules.append(moduleOf(row));
    return modules;
}

} // namespace

const QList<UserModule> &userModules()
{
    // A function-local static is initialised once, on the first call, and that initialisation is
    // thread-safe in C++11 and later. Every later call returns the same list without running
    // makeModules again.
    static const QList<UserModule> modules = makeModules();
    return modules;
}

const QStringList &menuRightCaptions()
{
    // The captions are kept in one fixed order. Nothing in this file links a caption to a module
    // of userModules, although some names, such as 综合预警 and 药品字典管理, appear in both lists.
    static const QStringList captions{
        QStringLiteral("零售业务"), QStringLiteral("批发销售"), QStringLiteral("销售退货"), QStringLiteral("销售退货(自由退)"), QStringLiteral("收银员交班"),
        QStringLiteral("医保管理"), QStringLiteral("药品采购合同"), QStringLiteral("药品采购入库"), QStringLiteral("药品采购退货"), QStringLiteral("其它入库"),
        QStringLiteral("不足药品采购指南"), QStringLiteral("药品进价分析"), QStringLiteral("采购计划输出"), QStringLiteral("计划采购单"), QStringLiteral("其它出库"),
        QStringLiteral("仓库调拔"), QStringLiteral("库存药品信息"), QStringLiteral("药品调价"), QStringLiteral("成本调价"), QStringLiteral("提成返利调价"),
        QStringLiteral("批次更改"), QStringLiteral("库存药品更改记录"), QStringLiteral("综合预警"), QStringLiteral("药品购进记录"), QStringLiteral("药品出库记录"),
        QStringLiteral("库存药品质量循季检"), QStringLiteral("报损单"), QStringLiteral("报溢单"), QStringLiteral("库存盘点表"), QStringLiteral("库存盘点(单品盘盈盘亏)"),
        QStringLiteral("库存药品查询"), QStringLiteral("药品销售查询"), QStringLiteral("药品销售退货查询"), QStringLiteral("收银员销售明细查询"), QStringLiteral("收银员经营情况"),
        QStringLiteral("药品销售分析"), QStringLiteral("应付款记录查询"), QStringLiteral("客户/会员消费信息查询"), QStringLiteral("销售单查询"), QStringLiteral("采购合同查询"),
        QStringLiteral("采购单查询"), QStringLiteral("报损报溢统计"), QStringLiteral("处方销售统计"), QStringLiteral("提成返利统计"), QStringLiteral("药品库存量财务管理"),
        QStringLiteral("药品利润核算药品验收"), QStringLiteral("付款"), QStringLiteral("应付增加"), QStringLiteral("应付减少"), QStringLiteral("供货商应付帐款"),
        QStringLiteral("客户/会员应收帐款"), QStringLiteral("统计输出"), QStringLiteral("药品字典管理"), QStringLiteral("药品分类信息"), QStringLiteral("供货商设置"),
        QStringLiteral("生产企业设置"), QStringLiteral("仓库作息"), QStringLiteral("客户/会员信息设置"), QStringLiteral("内部职员管理"), QStringLiteral("其他信息"),
        QStringLiteral("药品养护验收"), QStringLiteral("首次供货单位审核"), QStringLiteral("质量管理及台帐"), QStringLiteral("GSP表格管理"), QStringLiteral("温湿度管理"),
        QStringLiteral("GSP及其它管理"), QStringLiteral("用户及权限管理"), QStringLiteral("数据备份"), QStringLiteral("数据还原"), QStringLiteral("查看日志"),
        QStringLiteral("数据维护"), QStringLiteral("帐套管理"), QStringLiteral("期初建帐"), QStringLiteral("系统参数设置"),
    };
    return captions;
}

} // namespace qwn
