-- The seasonal quality inspections, one row per inspected stock line and month; only inserted.
CREATE TABLE SeasonCheck (
    CheckMonth            datetime,
    DrugName              varchar(100),
    DrugSpec              varchar(50),
    PasselNo              varchar(50),
    ManuFacturer          varchar(100),
    Quality               varchar(50),
    Memo                  varchar(200),
    UserName              varchar(50),
    DrugNameSpec          varchar(150)
)
GO
-- The stock batches with their drug, warehouse, supplier and last maintenance, one row per batch:
-- what the maintenance list shows and filters on. The retail price is the batch's own where it
-- carries one, else its drug's, as the stock valuation takes it.
CREATE VIEW viewConserve AS
SELECT S.Stock_ID         AS Stock_ID,
       D.DrugName         AS DrugName,
       D.SecondName       AS Secondname,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.MedicamentType   AS MedicamentType,
       D.PY_Code          AS PY_Code,
       D.DrugNo           AS DrugNo,
       D.DrugType         AS DrugType,
       D.DrugType1        AS DrugType1,
       D.DrugKind         AS DrugKind,
       D.DrugNation       AS DrugNation,
       D.Manufacturer     AS Manufacturer,
       S.PasselNO         AS PasselNO,
       S.ManufacturerTime AS ManufacturerTime,
       S.ValidTime        AS ValidTime,
       S.InStockTime      AS InStockTime,
       S.InStockTotal     AS InStockTotal,
       S.InPrice          AS InPrice,
       S.InStockMoney     AS InStockMoney,
       IsNull(NullIf(S.RetailMoney, 0), D.RetailMoney) AS RetailMoney,
       S.CabinetName      AS CabinetName,
       SU.Name            AS Name,
       S.Quality          AS Quality,
       S.DoWay            AS DoWay,
       S.CheckDate        AS CheckDate,
       S.CheckName        AS CheckName
FROM Stock S
JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID
GO
-- The stock batches with the drug fields of the seasonal inspection and the purchase data of
-- the price comparison (price, tax, supplier, invoice code). DrugNameSpec is the drug's
-- key there: its name immediately followed by its packing, both without blanks around them, as
-- the inspection rows write it.
CREATE VIEW ViewStockinfo AS
SELECT S.Stock_ID         AS Stock_ID,
       S.Drug_ID          AS Drug_ID,
       S.InStockTotal     AS InStockTotal,
       LTrim(RTrim(IsNull(D.DrugName, ''))) + LTrim(RTrim(IsNull(D.DrugSpec, ''))) AS DrugNameSpec,
       D.PY_Code          AS PY_Code,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       S.PasselNO         AS PasselNO,
       D.Manufacturer     AS Manufacturer,
       D.DrugType         AS DrugType,
       D.DrugKind         AS DrugKind,
       S.CabinetName      AS CabinetName,
       S.InStockTime      AS InStocktime,
       D.DrugNo           AS DrugNo,
       S.InPrice          AS InPrice,
       IsNull(D.ShlV, 0)  AS shlv,
       Round(S.InPrice * (100 + IsNull(D.ShlV, 0)) * 0.01, 4) AS hshj,
       D.DrugType1        AS DrugType1,
       D.MedicamentType   AS MedicamentType,
       D.DrugUnit         AS DrugUnit,
       SU.Name            AS Supplyer,
       S.InVoiceNo        AS InVoiceNo
FROM Stock S
JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID
GO
-- The storeroom log: one row per day and warehouse, read twice a day.
CREATE TABLE RoomTemperature (
    ADate                 datetime,
    Cabinet               varchar(50),
    AmTemperature         float,
    AmHumidity            float,
    AmStep                varchar(200),
    AmStepTemperature     float,
    AmStepHumidity        float,
    AMUserName            varchar(50),
    PmTemperature         float,
    PmHumidity            float,
    PMStep                varchar(200),
    PmStepTemperature     float,
    PmStepHumidity        float,
    PMUserName            varchar(50)
)
GO
-- The outdoor weather log: one row per day.
CREATE TABLE OutDoorsTemperature (
    ADate                 datetime,
    AMTemperature         float,
    AMHumidity            float,
    PMTemperature         float,
    PMHumidity            float,
    HighTemperature       float,
    LowTemperature        float,
    Memo                  varchar(200),
    UserName              varchar(50)
)
GO
-- The log of the regulator export's generations, one row each.
CREATE TABLE sjscrq (
    aid                   int identity(1,1) NOT NULL PRIMARY KEY,
    sj_scrq               datetime,
    sj_ksrq               datetime,
    sj_jsrq               datetime,
    sj_sbrq               datetime,
    sj_czr                varchar(50)
)
GO
-- The acceptance list reads a day range and the batch acceptance the unaccepted lines; the
-- seasonal due list looks inspections up by month and drug; the logs are read by day.
CREATE INDEX IX_StockInfo_InStockTime ON StockInfo (InStockTime)
GO
CREATE INDEX IX_StockInfo_CheckDate ON StockInfo (CheckDate)
GO
CREATE INDEX IX_SeasonCheck_Month_Drug ON SeasonCheck (CheckMonth, DrugNameSpec)
GO
CREATE INDEX IX_RoomTemperature_ADate_Cabinet ON RoomTemperature (ADate, Cabinet)
GO
CREATE INDEX IX_OutDoorsTemperature_ADate ON OutDoorsTemperature (ADate)
GO
-- The maintenance records of the stock register: one row per batch looked after, with the date,
-- the quantity at that moment and the findings as texts.
CREATE TABLE yhRecord (
    AutoID                int identity(1,1) NOT NULL PRIMARY KEY,
    yhrq                  datetime,
    stock_id              int,
    sl                    float,
    wgbz                  varchar(20),
    zl                    varchar(20),
    yhfs                  varchar(20),
    cljg                  varchar(20),
    yhy                   varchar(50),
    remark                varchar(200)
)
GO
-- The maintenance records with their batch and drug; yhfs is the record's own text.
CREATE VIEW viewYHRecord AS
SELECT R.AutoID           AS AutoID,
       R.yhrq             AS yhrq,
       R.stock_id         AS stock_id,
       R.sl               AS sl,
       R.wgbz             AS wgbz,
       R.zl               AS zl,
       R.yhfs             AS yhfs,
       R.cljg             AS cljg,
       R.yhy              AS yhy,
       R.remark           AS ReMark,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.SecondName       AS Secondname,
       D.DrugSpec         AS DrugSpec,
       D.Manufacturer     AS Manufacturer,
       D.PassNo           AS PassNo,
       D.DrugUnit         AS DrugUnit,
       S.CabinetName      AS CabinetName,
       IsNull(D.ShlV, 0)  AS shlv,
       S.ManufacturerTime AS ManufacturerTime,
       S.ValidTime        AS ValidTime,
       S.PasselNO         AS PasselNO,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       D.DrugType         AS DrugType,
       D.DrugType1        AS DrugType1,
       D.DrugKind         AS DrugKind,
       D.DrugNation       AS DrugNation,
       D.QuYu             AS QuYu,
       IsNull(S.InVoiceNo, '') AS InVoiceNo,
       D.ybflag           AS ybflag,
       D.cflb             AS cflb
FROM yhRecord R
LEFT JOIN Stock S ON S.Stock_ID = R.stock_id
LEFT JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID
GO
-- The record list reads a range of maintenance dates; records are found by their batch.
CREATE INDEX IX_yhRecord_yhrq ON yhRecord (yhrq)
GO
CREATE INDEX IX_yhRecord_stock_id ON yhRecord (stock_id)
GO
-- The first-supplier reviews: one row per review of a new supplier's certificates and licences,
-- with the opinions of the quality department and of the manager.
CREATE TABLE FirstServerCompetency (
    ID                    int identity(1,1) NOT NULL PRIMARY KEY,
    ADate                 datetime,
    Supperly              varchar(100),
    DrugKind              varchar(200),
    Eligible              varchar(100),
    EligibleNO            varchar(50),
    Licence               varchar(100),
    LicenceNo             varchar(50),
    BusinessLIcence       varchar(100),
    BusinessNO            varchar(50),
    MMQualityIdea         varchar(500),
    MMManagerIdea         varchar(500)
)
GO
-- The monthly quality-system check sheet: 20 items per month, the month keyed as the year
-- followed by the month without a leading zero ("20265", "202611"). A month never holds an
-- item twice.
CREATE TABLE RunCheckNote (
    ADate                 varchar(6) NOT NULL,
    ID                    int NOT NULL,
    ItemName              varchar(100),
    UserName              varchar(50),
    RunThing              varchar(500),
    CheckTable            varchar(200),
    UNIQUE (ADate, ID)
)
GO
-- The GSP document tree as one text (one line per node, a TAB per level, CR LF); one row at most.
CREATE TABLE GspTreeFile (
    GspFile               text
)
GO
-- One row per document of the tree: its path of node names, each followed by "\", its summary
-- and its file relative to the GSP document folder.
CREATE TABLE GspFilePath (
    TreeNodeName          varchar(500) UNIQUE,
    FileMemo              varchar(500),
    FilePath              varchar(500)
)
GO
-- The posted purchase lines with their acceptance, supplier and drug, as the regulator export
-- reads the drug and device acceptance.
CREATE VIEW viewYsOut AS
SELECT I.Stock_ID         AS stock_ID,
       I.CheckDate        AS checkdate,
       I.InStockTime      AS instocktime,
       I.InStockTotal     AS instocktotal,
       I.PasselNO         AS PasselNo,
       I.ValidTime        AS ValidTime,
       I.Quality          AS Quality,
       I.Ys_zczhm         AS Ys_zczhm,
       I.Ys_jybgs         AS Ys_jybgs,
       I.CheckName        AS CheckName,
       I.InVoiceNo        AS InVoiceNo,
       SU.Name            AS Name,
       SU.SL_SaleMode     AS SL_SaleMode,
       D.DrugName         AS DrugName,
       D.SecondName       AS secondName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.PassNo           AS passno,
       D.Manufacturer     AS Manufacturer,
       D.DrugKind         AS DrugKind,
       D.DrugType         AS DrugType
FROM StockInfo I
JOIN DrugInfo D ON D.Drug_ID = I.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = I.Supplyer_ID
GO
-- The stored conditions of the regulator export's pages, one row per name (ypys_set and its kin).
CREATE TABLE sqlSetStr (
    Name                  varchar(50),
    sstring               text
)
GO
-- The interface tables that the regulator's client program reads: eight refilled by each
-- generation, ztc_ypkc chosen by hand.
CREATE TABLE ztc_syqy (
    sjlrsj datetime, syrq datetime, qymc varchar(100), xkzbh varchar(50), xkzxq datetime, yyzzbh varchar(50),
    yyzzxq datetime, qylb varchar(50), scjyfw varchar(42), gspzsbh varchar(50), gspzsxq datetime, htksrq datetime,
    htjsrq datetime
)
GO
CREATE TABLE ztc_sypz (
    sjlrsj datetime, syrq datetime, tym varchar(300), spm varchar(300), gg varchar(100), dw varchar(2), pzwh varchar(100),
    scqy varchar(200), xkzhm varchar(50), xkzxq datetime, yyzzbh varchar(50), yyzzxq datetime, gspzsbh varchar(50),
    gspzsxq datetime, htksrq datetime, htjsrq datetime
)
GO
CREATE TABLE ztc_ypys (
    sjlrsj datetime, spysrq datetime, gyslx varchar(50), gysmc varchar(100), tym varchar(300), spm varchar(300),
    gg varchar(100), dw varchar(2), sl float, pzwh varchar(100), scqy varchar(200), scph varchar(50), zlzk varchar(50),
    zczbh varchar(50), yxq datetime, cpjybgs varchar(100), cflb varchar(2), ysjl varchar(50), ysr varchar(50)
)
GO
CREATE TABLE ztc_qxys (
    sjlrsj datetime, ysrq datetime, ghqymc varchar(100), gyslx varchar(50), cpmc varchar(300), ggxh varchar(100),
    dw varchar(2), sl float, zczbh varchar(50), scqy varchar(200), mjph varchar(50), scph varchar(50), yxq datetime,
    ysjl varchar(50), ysr varchar(50)
)
GO
CREATE TABLE ztc_ypyh (
    sjlrsj datetime, yhrq datetime, tym varchar(300), spm varchar(300), gg varchar(100), scqy varchar(200),
    scph varchar(50), yxq datetime, dw varchar(20), yssl float, yhsl float, zlqk varchar(20), yhcs varchar(20),
    cljg varchar(20), yhyqm varchar(10)
)
GO
CREATE TABLE ztc_qxkc (
    qxmc varchar(300), ggxh varchar(100), dw varchar(2), kcsl float, scqy varchar(200), scph varchar(50), yxq datetime
)
GO
CREATE TABLE ztc_cfxs (
    sjlrsj datetime, xsrq datetime, tym varchar(300), spm varchar(300), gg varchar(100), dw varchar(2), sl float,
    scqy varchar(200), scph varchar(50), cflb varchar(10), cfys varchar(50), cfdw varchar(100), zdysxm varchar(50)
)
GO
CREATE TABLE ztc_qxghqy (
    sjlrsj datetime, ksghr datetime, qymc varchar(100), xkzbh varchar(50), xkzxq datetime, yyzzbh varchar(50),
    yyzzxq datetime, qylb varchar(50), scjyfw varchar(42), frdb varchar(50), zcdz varchar(200), ckscdz varchar(200),
    htqdrq datetime, lxr varchar(50), lxdh varchar(50)
)
GO
CREATE TABLE ztc_ypkc (
    tym varchar(300), spm varchar(300), gg varchar(100), dw varchar(20), kcsl float, clsl float, scqy varchar(200),
    scph varchar(50), pzwh varchar(100), yxq datetime, cflb varchar(50), Stock_ID int
)
GO
-- The export's first-sale kinds read entry dates; the maintenance kind the batches' last check.
CREATE INDEX IX_Stock_CheckDate ON Stock (CheckDate)
GO
CREATE INDEX IX_SupplyerInfo_lrrq ON SupplyerInfo (lrrq)
GO
CREATE INDEX IX_DrugInfo_lrrq ON DrugInfo (lrrq)
GO
