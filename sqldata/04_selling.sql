CREATE TABLE SaleDetail (
    AutoIndex             int identity(1,1) NOT NULL PRIMARY KEY,
    Sale_ID               varchar(50),
    SaleTime              datetime,
    Stock_ID              int,
    Drug_ID               int,
    DrugName              varchar(300),
    SaleAmount            float,
    SaleOnce              varchar(10),
    InPrice               float,
    OutPrice              float,
    Customer_ID           int,
    Oper_ID               varchar(50),
    Discount              float,
    Rt                    int,
    PartStock_ID          int,
    PayCode               varchar(20),
    ywy_ID                varchar(50),
    Remarks               varchar(500)
)
GO
-- A batch's ChangeSale is read for the rows the view gives: joined to the kinds grouped by name, it
-- made the planner walk every drug in name order rather than an index of a narrow search.
CREATE VIEW viewStock AS
SELECT S.Stock_ID         AS Stock_ID,
       S.Drug_ID          AS Drug_ID,
       S.Supplyer_ID      AS Supplyer_ID,
       SU.Name            AS Supplyer,
       D.DrugNo           AS DrugNo,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.DrugType         AS DrugType,
       D.DrugKind         AS DrugKind,
       D.MedicamentType   AS MedicamentType,
       D.Manufacturer     AS Manufacturer,
       D.PassNo           AS PassNo,
       D.ShelfNumber      AS ShelfNumber,
       D.LowLevel         AS LowLevel,
       IsNull(D.DisUse, 0) AS DisUse,
       D.isChecked        AS IsChecked,
       D.NotZk            AS NotZK,
       D.isTj             AS isTj,
       (SELECT Max(ChangeSale) FROM DrugKind K WHERE K.Name = D.DrugKind) AS ChangeSale,
       S.PasselNO         AS PasselNO,
       S.InStockTime      AS InStockTime,
       S.ManufacturerTime AS ManufacturerTime,
       S.ValidTime        AS ValidTime,
       DateDiff(day, S.InStockTime, GetDate()) AS ValidDay,
       S.InStockTotal     AS InStockTotal,
       S.InPrice          AS InPrice,
       Round(S.InPrice * (100 + IsNull(D.ShlV, 0)) * 0.01, 4) AS hshj,
       IsNull(D.ShlV, 0)  AS Shlv,
       D.RetailMoney      AS RetailMoney,
       D.TradePrice       AS TradePrice,
       D.TradePrice2      AS TradePrice2,
       D.Retail1          AS Retail1,
       D.Retail2          AS Retail2,
       D.Retail3          AS Retail3,
       D.Retail4          AS Retail4,
       CASE WHEN D.RetailMoney <> 0
            THEN Round((D.RetailMoney - S.InPrice * (100 + IsNull(D.ShlV, 0)) * 0.01) / D.RetailMoney * 100, 2)
       END                AS MLL,
       D.DeDuctMoney      AS DeDuctMoney,
       D.ReturnMoney      AS ReturnMoney,
       S.CabinetName      AS CabinetName,
       S.Cabinet_ID       AS Cabinet_ID,
       S.ProducingArea    AS ProducingArea,
       S.InStockNO        AS InStockNo,
       IsNull(S.InVoiceNo, '') AS InVoiceNo,
       S.Quality          AS Quality,
       S.flag             AS flag
FROM Stock S
INNER JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID
GO
-- Indexes of the sales lists by day and of the sales of one batch.
CREATE INDEX IX_SaleDetail_SaleTime ON SaleDetail (SaleTime)
GO
CREATE INDEX IX_SaleDetail_Stock_ID ON SaleDetail (Stock_ID)
GO
-- Open and held lines of the tills' bills. NotZK has no default: a split-pack line leaves it
-- empty, so a member's repricing (which touches NotZK=0 lines only) keeps its discount.
CREATE TABLE SaleTemp (
    Temp_ID               int identity(1,1) NOT NULL PRIMARY KEY,
    Sale_ID               varchar(50),
    SaleTime              datetime,
    Stock_ID              int,
    PartStock_ID          int,
    Part_ID               int,
    Drug_ID               int,
    Manufacturer          varchar(100),
    DrugSpec              varchar(50),
    SaleAmount            float,
    InPrice               float,
    OutPrice              float,
    Customer_ID           int,
    Oper_ID               varchar(50),
    DrugName              varchar(300),
    Discount              float,
    OutPrice2             float,
    OutPriceTemp          float,
    SaleOnce              varchar(10),
    PasselNo              varchar(50),
    HangIt                int            DEFAULT 0,
    DrugNo                varchar(30),
    DrugUnit              varchar(20),
    NotZK                 bit,
    isTj                  bit,
    Rt                    int
)
GO
CREATE TABLE SaleTotal (
    AutoID                int identity(1,1) NOT NULL PRIMARY KEY,
    sale_id               varchar(50),
    saleMoney             float,
    Discount              float,
    trueMoney             float,
    ShouMoney             float,
    ZhaoMoney             float,
    PayWay                varchar(10),
    SaleTime              datetime,
    userID                varchar(50)
)
GO
CREATE TABLE PartSaleDetail (
    AutoIndex             int identity(1,1) NOT NULL PRIMARY KEY,
    Sale_ID               varchar(50),
    SaleTime              datetime,
    PartStock_ID          int,
    Stock_ID              int,
    Part_Id               int,
    DrugName              varchar(300),
    SaleAmount            float,
    SaleOnce              varchar(10),
    InPrice               float,
    OutPrice              float,
    Customer_ID           int,
    Oper_ID               varchar(50),
    Discount              float,
    Rt                    int
)
GO
CREATE TABLE PartStockInfo (
    AutoIndex             int identity(1,1) NOT NULL PRIMARY KEY,
    Stock_ID              int,
    Part_ID               int,
    InPrince              float,
    OutPrice              float,
    DrugAmount            float,
    StockAmount           float,
    Cabinet               varchar(50)
)
GO
-- The same for a split-sale pool emptied before (2 less 0.2, 0.6 and 1.2 is 2.22E-16).
UPDATE PartStockInfo SET StockAmount=0 WHERE StockAmount<>0 AND abs(StockAmount)<=0.000001
GO
CREATE TABLE CustomerDetail (
    SaleTime              datetime,
    Customer_ID           int,
    TotalMoney            float,
    Discount              float,
    Cash                  float,
    ActionMemo            varchar(100),
    Oper_ID               varchar(50),
    Sale_ID               varchar(50)
)
GO
-- Insurance sales; only the outside insurance program writes here.
CREATE TABLE sale_yb_head (
    rq                    varchar(20),
    sfr                   varchar(50),
    ybzf                  float,
    zje                   float,
    xjzf                  float,
    bz                    varchar(200)
)
GO
-- Bill numbers held by bills whose open lines carry them before they are posted. A number once
-- reserved is never handed out again, even when its bill is abandoned.
CREATE TABLE ReservedBillNumbers (
    BillNo                varchar(30) NOT NULL PRIMARY KEY,
    ReservedTime          datetime
)
GO
-- The prescription registration of a sale, one row per bill.
CREATE TABLE Salecf (
    AutoID                int identity(1,1) NOT NULL PRIMARY KEY,
    sale_id               varchar(50),
    saletime              datetime,
    cf_id                 varchar(50),
    cf_date               datetime,
    cf_source             varchar(100),
    doctor                varchar(50),
    examineman            varchar(50),
    examineresult         varchar(50),
    sickMan               varchar(50),
    sex                   varchar(4),
    age                   varchar(10),
    tel                   varchar(50),
    content               varchar(1000),
    Recheckman            varchar(50),
    makeman               varchar(50),
    cf_content            varchar(4000)
)
GO
-- The record of sales returns, one row per return.
CREATE TABLE DrugRT (
    AutoID                int identity(1,1) NOT NULL PRIMARY KEY,
    RTDate                datetime,
    SaleDate              datetime,
    DrugName              varchar(300),
    DrugSpec              varchar(50),
    RtAmount              float,
    OutPrice              float,
    RtMoney               float,
    UserName              varchar(50),
    rtCase                varchar(200),
    OpUserName            varchar(50),
    ProducingArea         varchar(100),
    CustomerName          varchar(100),
    PassNo                varchar(50),
    PasselNo              varchar(50),
    ValidTime             datetime
)
GO
-- A line's amounts as the bill books them, each to the cent: before the discount at the price it is
-- sold at (SaleMoney) and at the ordinary price (GeneralUserMoney), and after the discount
-- (FactMoeny). The till books its lines with the same expressions.
CREATE VIEW ViewSaleTemp AS
SELECT T.Temp_ID, T.Sale_ID, T.SaleTime, T.Stock_ID, T.PartStock_ID, T.Part_ID, T.Drug_ID,
       T.Manufacturer, T.DrugSpec, T.SaleAmount, T.InPrice, T.OutPrice, T.Customer_ID, T.Oper_ID,
       T.DrugName, T.Discount, T.OutPrice2, T.OutPriceTemp, T.SaleOnce, T.PasselNo, T.HangIt,
       T.DrugNo, T.DrugUnit, T.NotZK, T.isTj, T.Rt,
       Round(T.OutPrice * T.SaleAmount, 2)                    AS SaleMoney,
       Round(T.OutPriceTemp * T.SaleAmount, 2)                AS GeneralUserMoney,
       Round(T.OutPrice * T.SaleAmount * T.Discount / 100, 2) AS FactMoeny,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       D.MedicamentType   AS MedicamentType
FROM SaleTemp T
LEFT JOIN DrugInfo D ON D.Drug_ID = T.Drug_ID
GO
CREATE VIEW ViewPartOutinfo AS
SELECT P.AutoIndex        AS AutoIndex,
       P.Stock_ID         AS Stock_ID,
       P.Part_ID          AS Part_ID,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       DP.PartName        AS PartName,
       DP.PartSpec        AS PartSpec,
       DP.PartUnit        AS PartUnit,
       P.OutPrice         AS OutPrice,
       P.StockAmount      AS StockAmount,
       P.InPrince         AS inprince,
       S.PasselNO         AS PasselNO,
       P.Cabinet          AS Cabinet,
       D.Manufacturer     AS Manufacturer,
       S.ValidTime        AS ValidTime,
       (SELECT Max(ChangeSale) FROM DrugKind K WHERE K.Name = D.DrugKind) AS ChangeSale,
       D.isChecked        AS IsChecked
FROM PartStockInfo P
INNER JOIN Stock S ON S.Stock_ID = P.Stock_ID
INNER JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID
LEFT JOIN DrugPart DP ON DP.Part_ID = P.Part_ID
WHERE P.StockAmount > 0
GO
CREATE VIEW ViewStockPart AS
SELECT S.Stock_ID         AS Stock_Id,
       DP.Part_ID         AS Part_Id,
       D.Drug_ID          AS Drug_ID,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       S.PasselNO         AS PasselNO,
       S.InStockTotal     AS InStockTotal,
       D.RetailMoney      AS RetailMoney,
       S.InPrice          AS Inprice,
       S.CabinetName      AS CabinetName,
       S.Cabinet_ID       AS Cabinet_ID,
       S.ValidTime        AS ValidTime,
       D.Manufacturer     AS Manufacturer,
       D.isChecked        AS IsChecked,
       DP.PartName        AS PartName,
       DP.PartSpec        AS PartSpec,
       DP.PartUnit        AS PartUnit,
       DP.PartAmount      AS PartAmount,
       CASE WHEN DP.PartAmount > 0 THEN Round(D.RetailMoney / DP.PartAmount, 4) ELSE D.RetailMoney END AS PartInPrice
FROM Stock S
INNER JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID
INNER JOIN DrugPart DP ON DP.Drug_ID = D.Drug_ID
GO
-- Posted sales lines with their drug, batch, supplier, customer and cashier. Every line stays,
-- also when its batch or drug is gone (those columns are then empty). SaleTime is the day of the
-- sale, ST the full time. The money measures are rounded per line as the statistics sum them:
-- amounts to 2 decimals, costs to 4; an empty tax rate counts as 0.
CREATE VIEW viewSaleRetail2 AS
SELECT SD.AutoIndex       AS AutoIndex,
       SD.Sale_ID         AS Sale_id,
       SD.SaleTime        AS ST,
       Left(SD.SaleTime, 10) AS SaleTime,
       SD.Stock_ID        AS Stock_Id,
       SD.PartStock_ID    AS PartStock_ID,
       SD.Drug_ID         AS Drug_ID,
       D.DrugNo           AS DrugNo,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       SD.DrugName        AS DrugName,
       D.SecondName       AS SecondName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.MedicamentType   AS MedicamentType,
       D.Manufacturer     AS Manufacturer,
       D.DrugType         AS DrugType,
       D.DrugType1        AS DrugType1,
       D.DrugKind         AS DrugKind,
       D.PassNo           AS PassNo,
       S.PasselNO         AS PasselNo,
       S.CabinetName      AS CabinetName,
       S.InStockTime      AS InStocktime,
       S.ManufacturerTime AS ManufacturerTime,
       S.ValidTime        AS ValidTime,
       S.ProducingArea    AS ProducingArea,
       S.Supplyer_ID      AS Supplyer_ID,
       SU.Name            AS Name,
       SD.Oper_ID         AS Oper_ID,
       U.UserID           AS UserID,
       U.UserName         AS UserName,
       SD.Customer_ID     AS Customer_ID,
       C.Name             AS CustomerName,
       Round(SD.SaleAmount, 2) AS SaleAmount,
       Round(SD.InPrice, 2)    AS InPrice,
       Round(SD.OutPrice, 2)   AS OutPrice,
       SD.Discount        AS Discount,
       Round(SD.OutPrice * SD.SaleAmount * SD.Discount / 100, 2) AS TotalMoney,
       Round(SD.InPrice * SD.SaleAmount, 4) AS inTotalMoney,
       Round(SD.InPrice * SD.SaleAmount * (100 + IsNull(D.ShlV, 0)) * 0.01, 4) AS hshj,
       Round(SD.OutPrice * SD.SaleAmount * SD.Discount / 100 - SD.InPrice * SD.SaleAmount, 2) AS gain,
       Round(SD.OutPrice * SD.SaleAmount * SD.Discount * 0.01
             - SD.InPrice * SD.SaleAmount * (100 + IsNull(D.ShlV, 0)) * 0.01, 2) AS gain2,
       IsNull(D.ShlV, 0) AS shlv,
       IsNull(D.DeDuctMoney, 0) * SD.SaleAmount AS DeDuctMoney,
       IsNull(D.ReturnMoney, 0) * SD.SaleAmount AS ReturnMoney,
       SD.Rt              AS RT,
       SD.SaleOnce        AS SaleOnce,
       SD.PayCode         AS PayCode,
       S.InVoiceNo        AS InVoiceNo,
       D.ShelfNumber      AS ShelfNumber,
       D.QuYu             AS QuYu,
       D.cflb             AS cflb
FROM SaleDetail SD
LEFT JOIN DrugInfo D ON D.Drug_ID = SD.Drug_ID
LEFT JOIN Stock S ON S.Stock_ID = SD.Stock_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID
LEFT JOIN Customer C ON C.Customer_ID = SD.Customer_ID
LEFT JOIN UserInfo U ON U.UserID = SD.Oper_ID
GO
CREATE VIEW viewSaleRetail AS
SELECT * FROM viewSaleRetail2
GO
-- Posted split-pack lines with their split unit, drug and the opened pack's batch and supplier.
-- A line's split unit is its PartStock_ID; Part_Id is the opened pack, whose unit stands in for
-- lines written without one (the return of a split-pack sale taken back as a sale line).
CREATE VIEW ViewPartSaleDetail AS
SELECT P.AutoIndex        AS AutoIndex,
       P.Sale_ID          AS Sale_ID,
       P.SaleTime         AS SaleTime,
       P.Part_Id          AS Part_ID,
       P.PartStock_ID     AS PartStock_ID,
       P.Stock_ID         AS Stock_ID,
       D.DrugNo           AS DrugNo,
       D.PY_Code          AS PY_Code,
       IsNull(D.DrugName, P.DrugName) AS DrugName,
       D.Manufacturer     AS Manufacturer,
       D.DrugUnit         AS DrugUnit,
       D.MedicamentType   AS MedicamentType,
       D.DrugType         AS DrugType,
       D.DrugType1        AS DrugType1,
       D.DrugKind         AS DrugKind,
       DP.PartName        AS PartName,
       DP.PartSpec        AS PartSpec,
       DP.PartUnit        AS PartUnit,
       S.PasselNO         AS PasselNO,
       SU.Name            AS Name,
       P.SaleAmount       AS SaleAmount,
       P.InPrice          AS InPrice,
       P.OutPrice         AS OutPrice,
       P.Discount         AS Discount,
       Round(P.OutPrice * P.SaleAmount * P.Discount / 100, 2) AS Money,
       Round(P.OutPrice * P.SaleAmount * P.Discount / 100, 2) - P.InPrice * P.SaleAmount AS Gain,
       P.Customer_ID      AS Customer_ID,
       P.Oper_ID          AS Oper_ID,
       P.Rt               AS RT
FROM PartSaleDetail P
LEFT JOIN Stock S ON S.Stock_ID = P.Stock_ID
LEFT JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID
LEFT JOIN PartStockInfo PS ON PS.AutoIndex = P.Part_Id
LEFT JOIN DrugPart DP ON DP.Part_ID = IsNull(P.PartStock_ID, PS.Part_ID)
GO
-- A drug's batches in the order of their keys, with their stock and warehouse: the tills' look-ups
-- judge a letter's batches from the index alone and read the rows of those that pass only, which
-- in a shop with little in stock, or a warehouse holding few of the batches, are few.
CREATE INDEX IX_Stock_Drug_Batch ON Stock (Drug_ID, Stock_ID, InStockTotal, Cabinet_ID)
GO
-- The tills read a bill's lines by its number, and a cashier's sales by time.
CREATE INDEX IX_SaleTemp_Sale_ID ON SaleTemp (Sale_ID)
GO
CREATE INDEX IX_SaleDetail_Sale_ID ON SaleDetail (Sale_ID)
GO
CREATE INDEX IX_SaleDetail_Oper_ID ON SaleDetail (Oper_ID, SaleTime)
GO
CREATE INDEX IX_PartSaleDetail_Sale_ID ON PartSaleDetail (Sale_ID)
GO
-- The sales statistics bound split-pack lines and insurance headers by time.
CREATE INDEX IX_PartSaleDetail_SaleTime ON PartSaleDetail (SaleTime)
GO
CREATE INDEX IX_sale_yb_head_rq ON sale_yb_head (rq)
GO
-- A sale's prescription is found by its bill number, and the register keeps prescription numbers unique.
CREATE INDEX IX_Salecf_sale_id ON Salecf (sale_id)
GO
CREATE INDEX IX_Salecf_cf_id ON Salecf (cf_id)
GO
-- A customer's last price of a drug, for the wholesale order's default price and its history.
CREATE INDEX IX_SaleDetail_Drug_Customer ON SaleDetail (Drug_ID, Customer_ID, AutoIndex)
GO
-- The return records are queried by the time of the return.
CREATE INDEX IX_DrugRT_RTDate ON DrugRT (RTDate)
GO
