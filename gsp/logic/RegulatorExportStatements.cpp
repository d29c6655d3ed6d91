/*
 * Builds every SQL statement of the regulator export from fixed column tables, the reported period
 * and the stored page conditions. Each record kind is a Columns list of element and source pairs
 * that selectList turns into a select list. periodOn, andCondition and fromView then add the
 * period and the checked conditions, and each condition text lands after a where. The same
 * builders serve the file (withInputTime true) and the previews (false); previews drop inputTime
 * and may add an invoice number, a row cap or the disuse filter. interfaceRefill repeats these
 * sources as INSERT ... SELECT statements into the client's tables.
 */
#include "gsp/RegulatorExportStatements.h"

#include "data/Sql.h"

#include <utility>

namespace qwn::RegulatorExportStatements {

namespace {

using Columns = QList<std::pair<Sql, Sql>>; // element, source

// " where column>='first day' and column<'day after the last'".
Sql periodOn(const Sql &column, const ExportPeriod &period)
{
    // The upper bound is the day after period.to with a strict less-than. A row timed late on the
    // last day is therefore still in, and one at the following midnight is out; a one-day period
    // (from equal to to) spans exactly that day's 24 hours. The column is pasted as given,
    // qualified or not, so the caller decides which table it binds to.
    return Sql(" where ") + column + ">=" + Sql::day(period.from) + " and " + column + "<" + Sql::day(period.to.addDays(1));
}

// A stored condition, checked and in parentheses (Sql::typedCondition), so that alternatives
// never widen what comes before.
Sql andCondition(const QString &condition)
{
    // Sql::typedCondition throws DataError for a stored condition that is no single expression; an
    // empty result adds nothing to the statement.
    const Sql checked = Sql::typedCondition(condition);
    // The text starts with " and ", so it has to follow a where clause: periodOn's, or the one
    // kStockFrom ends with.
    return checked.isEmpty() ? Sql() : " and " + checked;
}

// A view, or the view narrowed by a stored condition under the view's own name.
Sql fromView(const Sql &view, const QString &condition)
{
    const Sql checked = Sql::typedCondition(condition);
    if (checked.isEmpty())
        return Sql(" FROM ") + view;
    // The narrowed view is a derived table aliased with the view's own name. The period filter and
    // the select list that follow therefore still refer to it by that name and its columns. The
    // stored condition is applied inside, before the period, and its or-terms cannot mix with the
    // outer where.
    return Sql(" FROM (select * from ") + view + " where " + checked + ") " + view;
}

// "SELECT source AS element, ..."; withInputTime false leaves the inputTime column out, as the
// previews show the kinds.
Sql selectList(const Columns &columns, bool withInputTime, const Sql &head = "SELECT ")
{
    QList<Sql> items;
    for (const auto &[element, source] : columns) {
        // Elements are compared by their exact text. Every list here spells inputTime the same
        // way, so the previews drop exactly that one column and keep the others in order.
        if (!withInputTime && element == Sql("inputTime"))
            continue;
        items << source + " AS " + element;
    }
    // head is written as given, so a caller can put a row limit between SELECT and the first
    // column, as sales does for previews.
    return head + Sql::join(items, ", ");
}

// Appended only after a condition. Previews and the interface tables use it, but the file's kinds
// never do, so the file also carries rows whose DisUse is set.
const Sql kDisUse = " and (DisUse=0 or disUse is null) ";
// Ends with its own where, keeping only stock rows whose quantity is above zero. Whatever follows
// must start with " and ": andCondition fits there, periodOn would not.
const Sql kStockFrom = " FROM Stock LEFT OUTER JOIN DrugInfo ON Stock.Drug_ID = DrugInfo.Drug_ID where stock.instocktotal>0 ";
// Every join is a left outer join from SaleDetail. A sale line is kept even when its stock row,
// prescription or drug is missing; the columns from those tables are then null.
const Sql kSalesFrom = " FROM SaleDetail LEFT OUTER JOIN Stock ON SaleDetail.Stock_ID = Stock.Stock_ID "
                       "LEFT OUTER JOIN Salecf ON SaleDetail.Sale_ID = Salecf.Sale_ID "
             "LEFT OUTER JOIN DrugInfo ON SaleDetail.Drug_ID = DrugInfo.Drug_ID";
// A computed column that declares no type, so the file writer types Xs_cflb as text by its name.
const Sql kPrescriptionClass = "case when DrugInfo.cflb=2 then '双轨制' else '单轨制' end";

// Each pair is the element name the file writes and the column or expression it comes from. The
// list's order is the record's element order, and its first element is the record's key. A source
// may feed several elements (lrrq feeds inputTime and gys_rq), each as its own column.
const Columns kFirstSuppliers{
    {"id", "supplyer_id"}, {"inputTime", "lrrq"}, {"Gys_syrq", "Gys_syrq"}, {"Gys_mc", "Name"}, {"Gys_xkzhm", "SL_No"},
    {"Gys_xkzxq", "SL_ValidTime"}, {"Gys_yyzzhm", "L_No"}, {"Gys_yyzzxq", "L_ValidTime"}, {"Gys_qylbjy", "SL_SaleMode"},
    {"Gys_jyfw", "L_Busiscope"}, {"Gys_gsphm", "Gys_gsphm"}, {"Gys_gspxq", "Gys_gspxq"}, {"Gys_htksrq", "Gys_htksrq"},
    {"Gys_htjsrq", "Gys_htjsrq"}, {"gys_rq", "lrrq"}};
const Columns kFirstDrugs{
    {"id", "Drug_ID"}, {"inputTime", "lrrq"}, {"sp_syrq", "sp_syrq"}, {"sp_tym", "DrugName"}, {"sp_spm", "SecondName"},
    {"sp_gg", "DrugSpec"}, {"sp_dw", "DrugUnit"}, {"Sp_pzwh", "passno"}, {"Sp_sccj", "Manufacturer"}, {"Sp_xkzhm", "Sp_xkzhm"},
    {"Sp_xkzxq", "Sp_xkzxq"}, {"Sp_yyzzhm", "Sp_yyzzhm"}, {"Sp_yyzzxq", "Sp_yyzzxq"}, {"sp_gsphm", "sp_gsphm"},
    {"Sp_gspxq", "Sp_gspxq"}, {"sp_htksrq", "sp_htksrq"}, {"sp_htjsrq", "sp_htjsrq"}};
// Quality feeds both Ys_zlzk and Ys_ysjl, and checkdate feeds both inputTime and ys_rq; the file
// carries each as a separate element with the same value.
const Columns kDrugAcceptance{
    {"id", "stock_ID"}, {"inputTime", "checkdate"}, {"ys_rq", "checkdate"}, {"Ys_gyslx", "SL_SaleMode"}, {"Ys_gysmc", "Name"},
    {"Ys_tym", "DrugName"}, {"Ys_spm", "secondName"}, {"Ys_spgg", "DrugSpec"}, {"Ys_spdw", "DrugUnit"}, {"Ys_sl", "instocktotal"},
    {"Ys_sppzwh", "passno"}, {"Ys_spsccj", "Manufacturer"}, {"Ys_ph", "PasselNo"}, {"Ys_zlzk", "Quality"},
    {"Ys_zczhm", "Ys_zczhm"}, {"Ys_xq", "ValidTime"}, {"Ys_jybgs", "Ys_jybgs"}, {"Ys_cflb", "DrugKind"},
    {"Ys_ysjl", "Quality"}, {"ys_ysr", "CheckName"}};
// Read from viewYsOut through acceptance(), like kDrugAcceptance; only the stored condition
// differs (qxys instead of ypys).
const Columns kDeviceAcceptance{
    {"id", "stock_ID"}, {"inputTime", "checkdate"}, {"Qx_ysrq", "checkdate"}, {"Qx_ghqymc", "name"}, {"Qx_gyslx", "SL_SaleMode"},
    {"Qx_cpmc", "DrugName"}, {"Qx_gg", "DrugSpec"}, {"Qx_dw", "DrugUnit"}, {"qx_sl", "instocktotal"}, {"Qx_zczbh", "Ys_zczhm"},
    {"Qx_sccj", "Manufacturer"}, {"Qx_mjph", "passelno"}, {"Qx_scph", "Passelno"}, {"Qx_xq", "ValidTime"},
    {"Qx_ysjl", "Quality"}, {"qx_ysr", "CheckName"}};
// Used only by the file's tyhjl kind, over ViewConserve bounded by checkdate; Instocktotal feeds
// both Yh_yssl and Yh_yhsl.
const Columns kDrugMaintenance{
    {"id", "stock_ID"}, {"inputTime", "checkdate"}, {"Yh_yhrq", "checkdate"}, {"Yh_tym", "DrugName"}, {"yh_spm", "Secondname"},
    {"Yh_gg", "DrugSpec"}, {"Yh_scqy", "Manufacturer"}, {"Yh_ph", "PasselNo"}, {"yh_xq", "ValidTime"}, {"Yh_dw", "DrugUnit"},
    {"Yh_yssl", "Instocktotal"}, {"Yh_yhsl", "instocktotal"}, {"Yh_zlqk", "Quality"}, {"Yh_yhcs", "DoWay"},
    {"Yh_cljg", "Quality"}, {"Yh_yhyqm", "CheckName"}};
// Sources are qualified because kStockFrom joins Stock and DrugInfo. Jx_clyj is a quoted literal,
// the same on every row, and the file writer types it as text by its name.
const Columns kDrugStock{
    {"ID", "Stock.Stock_ID"}, {"inputTime", "Stock.checkdate"}, {"Jx_rq", "Stock.checkdate"}, {"Jx_tym", "DrugInfo.DrugName"},
    {"Jx_spm", "DrugInfo.secondname"}, {"Jx_spgg", "DrugInfo.DrugSpec"}, {"Jx_spdw", "DrugInfo.DrugUnit"},
    {"Jx_sl", "Stock.InStocktotal"}, {"Jx_spsccj", "DrugInfo.Manufacturer"}, {"Jx_ph", "Stock.PasselNO"},
    {"Js_yxq", "Stock.ValidTime"}, {"DrugType", "DrugInfo.DrugType"}, {"DrugKind", "DrugInfo.DrugKind"}, {"Jx_clyj", "'继续销售'"}};
// advice is pasted into the select list as SQL, so it must be a quoted literal or an expression.
// The file passes '继续销售' and the device-stock preview passes '处理意见'.
Columns deviceStock(const Sql &advice)
{
    // Qq_kcrq is the server's current time when the query runs, not a stored date; the file writer
    // types it as a date and time by its name.
    return {{"ID", "Stock.Stock_ID"}, {"inputTime", "Stock.checkDate"}, {"Qq_jcrq", "Stock.checkdate"}, {"Qq_kcrq", "GetDate()"},
            {"Qq_zczbh", "DrugInfo.sp_xkzhm"}, {"Qq_cpmc", "DrugInfo.DrugName"}, {"Qq_gg", "DrugInfo.DrugSpec"},
            {"Qq_dw", "DrugInfo.DrugUnit"}, {"Qq_sl", "Stock.InStocktotal"}, {"Qq_scqy", "DrugInfo.Manufacturer"},
            {"Qq_scph", "Stock.PasselNO"}, {"Qq_xq", "Stock.ValidTime"}, {"DrugType", "DrugInfo.DrugType"},
            {"DrugKind", "DrugInfo.DrugKind"}, {"Qq_clyj", advice}};
}
// SaleDetail.AutoIndex comes first and keys each sale line; Xs_cflb is the computed prescription
// class.
const Columns kSales{
    {"ID", "SaleDetail.AutoIndex"}, {"inputTime", "SaleDetail.saletime"}, {"Xs_rq", "SaleDetail.SaleTime"},
    {"xs_tym", "DrugInfo.DrugName"}, {"xs_spm", "DrugInfo.SecondName"}, {"xs_spgg", "DrugInfo.DrugSpec"},
    {"xs_spdw", "DrugInfo.DrugUnit"}, {"xs_sl", "SaleDetail.SaleAmount"}, {"xs_spsccj", "DrugInfo.Manufacturer"},
    {"xs_ph", "Stock.passelno"}, {"Xs_cflb", kPrescriptionClass}, {"Xs_cfys", "Salecf.Doctor"}, {"xs_spid", "DrugInfo.Drug_id"},
    {"xs_zdysqm", "Salecf.MakeMan"}, {"xs_cfdw", "Salecf.cf_Source"}, {"DrugType", "DrugInfo.DrugType"},
    {"DrugKind", "DrugInfo.DrugKind"}};
// inputTime comes from gys_htksrq, the same column deviceSuppliers bounds by the period, while
// Gh_ksghrq reads gys_syrq.
const Columns kDeviceSuppliers{
    {"ID", "Supplyer_ID"}, {"inputTime", "gys_htksrq"}, {"Gh_ksghrq", "gys_syrq"}, {"gh_mc", "Name"}, {"gh_xkzhm", "sl_no"},
    {"gh_xkzxq", "SL_ValidTime"}, {"gh_yyzzhm", "L_no"}, {"gh_yyzzxq", "L_ValidTime"}, {"gh_yqlbjy", "sl_salemode"},
    {"gh_jyfw", "L_Busiscope"}, {"gh_frdb", "L_Manager"}, {"gh_zcdz", "L_RegisterAdd"}, {"gh_scdz", "L_BussiAdd"},
    {"gh_htqdrq", "Gys_htksrq"}, {"gh_lxr", "c_man"}, {"gh_lxdh", "tel"}};

Sql firstSuppliers(bool file, const ExportPeriod &period)
{
    // With file true, inputTime is kept and disused suppliers stay in; previews drop both.
    // isSyqy=1 follows the period's where.
    return selectList(kFirstSuppliers, file) + " FROM SupplyerInfo" + periodOn("lrrq", period) + " and isSyqy=1 " + (file ? Sql() : kDisUse);
}

Sql firstDrugs(bool file, const ExportPeriod &period)
{
    // Same shape as firstSuppliers, over DrugInfo with isSy=1.
    return selectList(kFirstDrugs, file) + " FROM DrugInfo" + periodOn("lrrq", period) + " and isSy=1 " + (file ? Sql() : kDisUse);
}

Sql acceptance(const Columns &columns, bool file, const ExportPeriod &period, const QString &condition)
{
    // Previews add InVoiceNo after the select list and files never do. The period applies to the
    // possibly narrowed viewYsOut by checkdate.
    return selectList(columns, file) + (file ? Sql() : Sql(", InVoiceNo")) + fromView("viewYsOut", condition) + periodOn("checkdate", period);
}

Sql deviceSuppliers(bool file, const ExportPeriod &period, const QString &condition)
{
    // The stored condition comes before kDisUse, and both follow the period's where.
    return selectList(kDeviceSuppliers, file) + " FROM SupplyerInfo" + periodOn("Gys_htksrq", period) + andCondition(condition)
         + (file ? Sql() : kDisUse);
}

Sql sales(bool file, const ExportPeriod &period, const QString &condition)
{
    // Previews cap the result at 20000 rows with top and add the stock's invoice number; the file
    // takes every sale line in the period.
    return selectList(kSales, file, file ? Sql("SELECT ") : Sql("SELECT top 20000 ")) + (file ? Sql() : Sql(", Stock.InvoiceNo AS InvoiceNo"))
         + kSalesFrom + periodOn("SaleDetail.SaleTime", period) + andCondition(condition);
}

Sql maintenanceRecords(const ExportPeriod &period)
{
    // A fixed select over ViewyhRecord by yhrq, with no inputTime and no stored condition; sl
    // feeds both quantity columns.
    return Sql("SELECT stock_ID AS id, yhrq AS Yh_yhrq, DrugName AS Yh_tym, Secondname AS yh_spm, DrugSpec AS Yh_gg, "
               "Manufacturer AS Yh_scqy, PasselNo AS Yh_ph, ValidTime AS yh_xq, DrugUnit AS Yh_dw, sl AS Yh_yssl, "
               "sl AS Yh_yhsl, zl AS Yh_zlqk, yhfs AS Yh_yhcs, cljg AS Yh_cljg, yhy AS Yh_yhyqm, InVoiceNo FROM ViewyhRecord")
         + periodOn("yhrq", period);
}

Sql candidatesFrom(const ExportConditions &conditions)
{
    // Shared by the candidate list and chooseAllStatement, so choosing all inserts exactly the
    // rows the candidate list shows under the same ypjxq condition.
    return kStockFrom + andCondition(conditions.ypjxq);
}

} // namespace

// All nine statements are built before any runs. A condition that typedCondition refuses therefore
// throws while the list is built, before RegulatorFile::write writes anything.
QList<ExportQuery> fileQueries(const ExportPeriod &period, const ExportConditions &conditions)
{
    // The element names become the file's record names, and this order is the file's order. The
    // drug-stock kind reads Stock directly under ypjxq, not the rows chosen into ztc_ypkc.
    return {
        {QStringLiteral("tgyszl"), firstSuppliers(true, period)},
        {QStringLiteral("tspzl"), firstDrugs(true, period)},
        {QStringLiteral("tysjl"), acceptance(kDrugAcceptance, true, period, conditions.ypys)},
        {QStringLiteral("tqxysjl"), acceptance(kDeviceAcceptance, true, period, conditions.qxys)},
        {QStringLiteral("tyhjl"), selectList(kDrugMaintenance, true) + fromView("ViewConserve", conditions.ypyh) + periodOn("checkdate", period)},
        {QStringLiteral("tjxqsp"), selectList(kDrugStock, true) + kStockFrom + andCondition(conditions.ypjxq)},
        {QStringLiteral("tqxjxqkcsp"), selectList(deviceStock("'继续销售'"), true) + kStockFrom + andCondition(conditions.qxjxq)},
        {QStringLiteral("txsjl"), sales(true, period, conditions.cfxs)},
        {QStringLiteral("tghqyzl"), deviceSuppliers(true, period, conditions.qxgys)},
    };
}

Sql previewStatement(Page page, const ExportPeriod &period, const ExportConditions &conditions)
{
    // Every Page value returns inside the switch; the empty Sql after it is reached only by a
    // value outside the enum.
    switch (page) {
    case Page::FirstSuppliers:
        return firstSuppliers(false, period);
    case Page::DeviceSuppliers:
        return deviceSuppliers(false, period, conditions.qxgys);
    case Page::FirstDrugs:
        return firstDrugs(false, period);
    case Page::DrugStock:
        // Previews the chosen rows rather than the candidates, with no period and no condition.
        return chosenStockStatement();
    case Page::PrescriptionSales:
        return sales(false, period, conditions.cfxs);
    case Page::DrugAcceptance:
        return acceptance(kDrugAcceptance, false, period, conditions.ypys);
    case Page::DeviceAcceptance:
        return acceptance(kDeviceAcceptance, false, period, conditions.qxys);
    case Page::DrugMaintenance:
        return maintenanceRecords(period);
    case Page::DeviceStock:
        // Unlike the file's device-stock kind, this preview fills Qq_clyj with '处理意见', drops
        // inputTime and adds the invoice number.
        return selectList(deviceStock("'处理意见'"), false) + ", Stock.InVoiceNo AS InVoiceNo" + kStockFrom + andCondition(conditions.qxjxq);
    }
    return {};
}

Sql chosenStockStatement()
{
    // select * returns ztc_ypkc's columns in the table's own order, and no period bounds the rows.
    return "select * from ztc_ypkc ";
}

Sql stockCandidatesStatement(const ExportConditions &conditions)
{
    // Stock_ID is selected under its own name; it is the column chooseAllStatement also stores in
    // ztc_ypkc. The other aliases match kDrugStock's elements.
    return Sql("SELECT Stock.Stock_ID AS Stock_ID, DrugInfo.DrugName AS Jx_tym, DrugInfo.DrugSpec AS Jx_spgg, "
               "DrugInfo.DrugKind AS DrugKind, DrugInfo.Passno AS Passno, DrugInfo.DrugUnit AS Jx_spdw, "
               "Stock.InStocktotal AS Jx_sl, DrugInfo.Manufacturer AS Jx_spsccj, Stock.PasselNO AS Jx_ph, "
               "Stock.ValidTime AS Js_yxq, Stock.InVoiceNo AS InVoiceNo")
         + candidatesFrom(conditions);
}

Sql chooseAllStatement(const ExportConditions &conditions)
{
    // Columns map by position: twelve insert columns take twelve selected values, and clsl is 0 on
    // every row. The insert adds to whatever ztc_ypkc already holds.
    return Sql("insert into ztc_ypkc (tym,spm,gg,dw,kcsl,clsl,scqy,scph,pzwh,yxq,cflb,Stock_ID) "
               "SELECT DrugInfo.DrugName, DrugInfo.SecondName, DrugInfo.DrugSpec, DrugInfo.DrugUnit, Stock.InStocktotal, 0, "
               "DrugInfo.Manufacturer, Stock.PasselNO, DrugInfo.Passno, Stock.ValidTime, DrugInfo.DrugKind, Stock.Stock_ID")
         + candidatesFrom(conditions);
}

QList<Sql> interfaceRefill(const ExportPeriod &period, const ExportConditions &conditions)
{
    // Eight truncate and insert pairs, each truncate directly before its own table's insert, and
    // every insert maps its columns by position. Left() cuts texts to their first 42, 2 or 10
    // characters.
    return {
        Sql("TrunCate Table ztc_syqy"),
        Sql("insert into ztc_syqy (sjlrsj, syrq, qymc, xkzbh, xkzxq, yyzzbh, yyzzxq, qylb, scjyfw, gspzsbh, gspzsxq, htksrq, htjsrq) "
             "select lrrq, Gys_syrq, Name, sL_No, sL_ValidTime, L_No, L_ValidTime, SL_SaleMode, Left(L_Busiscope,42) as scjyfw, "
             "Gys_gsphm, Gys_gspxq, Gys_htksrq, Gys_htjsrq FROM SupplyerInfo")
            + periodOn("lrrq", period) + " and isSyqy=1 " + kDisUse,
        Sql("TrunCate Table ztc_sypz"),
        Sql("insert into ztc_sypz (sjlrsj, syrq, tym, spm, gg, dw, pzwh, scqy, xkzhm, xkzxq, yyzzbh, yyzzxq, gspzsbh, gspzsxq, "
             "htksrq, htjsrq) select lrrq, sp_syrq, DrugName, SecondName, DrugSpec, Left(DrugUnit,2) as dw, passno, Manufacturer, "
             "Sp_xkzhm, Sp_xkzxq, Sp_yyzzhm, Sp_yyzzxq, sp_gsphm, Sp_gspxq, sp_htksrq, sp_htjsrq FROM DrugInfo")
            + periodOn("lrrq", period) + " and isSy=1 " + kDisUse,
        Sql("TrunCate Table ztc_ypys"),
        Sql("insert into ztc_ypys (sjlrsj, spysrq, gyslx, gysmc, tym, spm, gg, dw, sl, pzwh, scqy, scph, zlzk, zczbh, yxq, cpjybgs, "
             "cflb, ysjl, ysr) select checkdate, instocktime, SL_SaleMode, Name, DrugName, secondName, DrugSpec, "
             "Left(DrugUnit,2) as dw, instocktotal, passno, Manufacturer, PasselNo, Quality, Ys_zczhm, ValidTime, Ys_jybgs, "
             "Left(DrugKind,2) as cflb, Quality, CheckName")
            + fromView("viewYsOut", conditions.ypys) + periodOn("checkdate", period),
        Sql("TrunCate Table ztc_qxys"),
        Sql("insert into ztc_qxys (sjlrsj, ysrq, ghqymc, gyslx, cpmc, ggxh, dw, sl, zczbh, scqy, mjph, scph, yxq, ysjl, ysr) "
             "select checkdate, instocktime, name, SL_SaleMode, DrugName, DrugSpec, Left(DrugUnit,2) as dw, instocktotal, "
             "Ys_zczhm, Manufacturer, passelno, Passelno, ValidTime, Quality, CheckName")
            + fromView("viewYsOut", conditions.qxys) + periodOn("checkdate", period),
        Sql("TrunCate Table ztc_ypyh"),
        Sql("insert into ztc_ypyh (sjlrsj, yhrq, tym, spm, gg, scqy, scph, yxq, dw, yssl, yhsl, zlqk, yhcs, cljg, yhyqm) "
             "select yhrq, yhrq, DrugName, Secondname, DrugSpec, Manufacturer, PasselNo, ValidTime, DrugUnit, sl, sl, zl, yhfs, "
             "cljg, left(yhy,10) as yhyqm")
            + " FROM ViewyhRecord" + periodOn("yhrq", period),
        Sql("TrunCate Table ztc_qxkc"),
        Sql("insert into ztc_qxkc (qxmc, ggxh, dw, kcsl, scqy, scph, yxq) select DrugInfo.DrugName, DrugInfo.DrugSpec, "
             "Left(DrugInfo.DrugUnit,2) as dw, Stock.InStocktotal, DrugInfo.Manufacturer, Stock.PasselNO, Stock.ValidTime")
            + kStockFrom + andCondition(conditions.qxjxq),
        Sql("TrunCate Table  ztc_cfxs"),
        Sql("insert into ztc_cfxs (sjlrsj, xsrq, tym, spm, gg, dw, sl, scqy, scph, cflb, cfys, cfdw, zdysxm) "
             "select SaleDetail.SaleTime, SaleDetail.SaleTime, DrugInfo.DrugName, DrugInfo.SecondName, DrugInfo.DrugSpec, "
             "Left(DrugInfo.DrugUnit,2) as dw, SaleDetail.SaleAmount, DrugInfo.Manufacturer, Stock.passelno, ")
            + kPrescriptionClass + ", Salecf.Doctor, Salecf.cf_Source, Salecf.MakeMan" + kSalesFrom
            + periodOn("SaleDetail.SaleTime", period) + andCondition(conditions.cfxs),
        Sql("TrunCate Table ztc_qxghqy"),
        Sql("insert into ztc_qxghqy (sjlrsj, ksghr, qymc, xkzbh, xkzxq, yyzzbh, yyzzxq, qylb, scjyfw, frdb, zcdz, ckscdz, htqdrq, "
             "lxr, lxdh) select Gys_htksrq, gys_syrq, Name, sl_no, SL_ValidTime, L_no, L_ValidTime, sl_salemode, "
             "Left(L_Busiscope,42) as scjyfw, L_Manager, L_RegisterAdd, L_BussiAdd, Gys_htksrq, c_man, tel FROM SupplyerInfo")
            + periodOn("Gys_htksrq", period) + andCondition(conditions.qxgys) + kDisUse,
    };
}

} // namespace qwn::RegulatorExportStatements
