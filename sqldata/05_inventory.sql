-- The change log of stock prices, one row per saved change of one batch.
CREATE TABLE ChangePriceLog (
    ChangeDate            datetime,
    Stock_ID              int,
    PriceBefore           float,
    PriceAfter            float,
    TradePriceBefore      float,
    TradePriceAfter       float,
    TradePrice2Before     float,
    TradePrice2After      float,
    StockAmount           float,
    Oper_ID               varchar(50),
    ChangeCase            int,
    Remark                varchar(500)
)
GO
-- The posted out-stock lines of other out-stock bills and purchase returns.
CREATE TABLE StockOutInfo (
    OutStock_ID           varchar(50),
    Stock_ID              int,
    StockOutDate          datetime,
    StockOutAmount        float,
    StockOutPrice         float,
    StockOutType          varchar(20),
    Oper_ID               varchar(50),
    Actionmemo            varchar(200),
    Supplyer_ID           int
)
GO
-- One row per stock-take: flag 0 open, 1 closed; CabinetName a warehouse or "所有仓库". Remark
-- starts as the time of the snapshot and lists, after it, each warehouse whose stock was backed
-- up by its first posting, every name followed by ",".
CREATE TABLE saveStock_Rec (
    AutoID                int identity(1,1) NOT NULL PRIMARY KEY,
    UserID                varchar(50),
    saveDate              varchar(10),
    Remark                varchar(2000),
    flag                  int,
    CabinetName           varchar(50)
)
GO
-- One row per snapshot line (a group of batches): trueAmount NULL = not counted; flag 0 not
-- posted, 2 settled by the posting.
CREATE TABLE saveStock (
    AutoID                int identity(1,1) NOT NULL PRIMARY KEY,
    Rec_AutoID            int,
    Drug_ID               int,
    PasselNO              varchar(50),
    InPrice               float,
    InStockTotal          float,
    CabinetName           varchar(50),
    Cabinet_ID            int,
    InvoiceNo             varchar(30),
    UserID                varchar(50),
    save_Date             varchar(10),
    flag                  int,
    trueAmount            float,
    Remark                varchar(200)
)
GO
-- The temporary count sheet: counted before the snapshot exists, merged into it later.
CREATE TABLE saveStock_temp (
    AutoID                int identity(1,1) NOT NULL PRIMARY KEY,
    Rec_AutoID            int,
    Drug_ID               int,
    PasselNO              varchar(50),
    InPrice               float,
    InStockTotal          float,
    CabinetName           varchar(50),
    Cabinet_ID            int,
    InvoiceNo             varchar(30),
    UserID                varchar(50),
    save_Date             varchar(10),
    flag                  int,
    trueAmount            float,
    Remark                varchar(200)
)
GO
-- Draft lines of out-stock bills and of wholesale sales orders, one draft per OutStock_ID.
CREATE TABLE OutStockCaoGao (
    OutStock_ID           varchar(30),
    Stock_ID              int,
    Drug_ID               int,
    OutStockTime          datetime,
    OutType               varchar(20),
    SupplyerName          varchar(100),
    OutAmount             float,
    OutPrice              float,
    Actionmemo            varchar(200),
    Remark                varchar(200),
    OpMan                 varchar(50),
    Inprice               float
)
GO
-- A draft's lines with the batch as it stands now and its drug.
CREATE VIEW viewOutStockCaoGao AS
SELECT C.OutStock_ID      AS OutStock_ID,
       C.Stock_ID         AS Stock_ID,
       C.Drug_ID          AS Drug_ID,
       C.OutStockTime     AS OutStockTime,
       C.OutType          AS OutType,
       C.SupplyerName     AS SupplyerName,
       C.OutAmount        AS OutAmount,
       C.OutPrice         AS OutPrice,
       C.Actionmemo       AS Actionmemo,
       C.Remark           AS Remark,
       C.OpMan            AS OpMan,
       C.Inprice          AS InPrice,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.Manufacturer     AS Manufacturer,
       D.PassNo           AS PassNo,
       IsNull(D.ShlV, 0)  AS Shlv,
       D.RetailMoney      AS RetailMoney,
       D.TradePrice       AS TradePrice,
       D.TradePrice2      AS TradePrice2,
       S.ProducingArea    AS ProducingArea,
       S.ManufacturerTime AS ManufacturerTime,
       S.ValidTime        AS ValidTime,
       S.PasselNO         AS PasselNO,
       S.CabinetName      AS CabinetName,
       S.InStockTotal     AS InStockTotal
FROM OutStockCaoGao C
LEFT JOIN Stock S ON S.Stock_ID = C.Stock_ID
LEFT JOIN DrugInfo D ON D.Drug_ID = C.Drug_ID
GO
-- Drafts are listed, read and deleted by their number.
CREATE INDEX IX_OutStockCaoGao_OutStock_ID ON OutStockCaoGao (OutStock_ID)
GO
-- The posted loss, overflow and count bills (headers).
CREATE TABLE LoseOverBill (
    BillNo                varchar(25),
    Type_Flag             char(3),
    bAmount               float,
    Money                 float,
    BillDateTime          datetime,
    CaBinet_ID            int,
    emplMan               char(10),
    UserMan               char(10),
    Remark                varchar(255)
)
GO
-- Warehouse transfer lines, stamped with the date when the bill ships.
CREATE TABLE StockTiaoBo (
    InStock_ID            varchar(30),
    Stock_ID              int,
    DrugName              varchar(100),
    DrugSpec              varchar(50),
    Manufacturer          varchar(100),
    PasselNO              varchar(50),
    TiaoBototal           float,
    InPrice               float,
    TiaoBoMoney           float,
    fCabinetName          varchar(50),
    sCabinetName          varchar(50),
    Oper_Man              varchar(50),
    S_Man                 varchar(50),
    TiaoBoDate            datetime
)
GO
CREATE INDEX IX_saveStock_Rec_Cabinet ON saveStock (Rec_AutoID, CabinetName, flag)
GO
CREATE INDEX IX_Stock_CabinetName ON Stock (CabinetName)
GO
CREATE INDEX IX_Stock_Drug_Cabinet_Passel ON Stock (Drug_ID, CabinetName, PasselNO)
GO
