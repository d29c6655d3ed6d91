CREATE TABLE StockInfoTemp (
    Stock_ID              int identity(1,1) NOT NULL PRIMARY KEY,
    InStock_ID            varchar(30),
    Stock_ID2             int,
    Drug_ID               int,
    Supplyer_ID           int,
    InStocktime           datetime,
    ManufacturerTime      datetime,
    PasselNO              varchar(50),
    ValidTime             datetime,
    InStocktotal          float,
    InPrice               float,
    InStockMoney          float,
    InStockNO             varchar(30),
    InvoiceNo             varchar(30),
    RetailMoney           float,
    Retail1               float,
    Retail2               float,
    Retail3               float,
    Retail4               float,
    CabinetName           varchar(50),
    Quality               varchar(50),
    TradePrice            float,
    TradePrice2           float,
    Cabinet_ID            int,
    Flag                  int,
    Oper_ID               varchar(50),
    ProducingArea         varchar(100),
    DeDuctMoney           float,
    ReturnMoney           float,
    Shlv                  float
    -- identity kept on truncate: the staged keys become batch keys of Stock
)
GO
CREATE TABLE Stock (
    Stock_ID              int NOT NULL PRIMARY KEY,
    InStock_ID            varchar(30),
    Drug_ID               int,
    Supplyer_ID           int,
    InStockTime           datetime,
    ManufacturerTime      datetime,
    PasselNO              varchar(50),
    ValidTime             datetime,
    InStockTotal          float,
    InPrice               float,
    InStockMoney          float,
    InStockNO             varchar(30),
    InVoiceNo             varchar(30),
    CabinetName           varchar(50),
    Quality               varchar(50),
    Cabinet_ID            int,
    ProducingArea         varchar(100),
    RetailMoney           float,
    TradePrice            float,
    DeDuctMoney           float,
    ReturnMoney           float,
    Oper_ID               varchar(50),
    CheckName             varchar(50),
    CheckDate             datetime,
    DoWay                 varchar(50),
    flag                  int,
    trueAmount            float,
    instocktotal_tmp      float,
    instocktotal_rec      int,
    yhflag                int
)
GO
-- A batch emptied before the postings stored a rest within their tolerance (1E-6) as 0 may hold
-- what binary sums of typed quantities leave (0.5 less 0.1, 0.1 and 0.3 is 5.55E-17): the tills
-- list it as in stock and refuse it as used up. Such a rest is stored as 0.
UPDATE Stock SET InStockTotal=0 WHERE InStockTotal<>0 AND abs(InStockTotal)<=0.000001
GO
CREATE TABLE StockInfo (
    Stock_ID              int NOT NULL PRIMARY KEY,
    InStock_ID            varchar(30),
    Drug_ID               int,
    Supplyer_ID           int,
    InStockTime           datetime,
    ManufacturerTime      datetime,
    PasselNO              varchar(50),
    ValidTime             datetime,
    InStockTotal          float,
    InPrice               float,
    InStockMoney          float,
    InStockNO             varchar(30),
    InVoiceNo             varchar(30),
    RetailMoney           float,
    CabinetName           varchar(50),
    Quality               varchar(50),
    TradePrice            float,
    TradePrice2           float,
    Oper_ID               varchar(50),
    ProducingArea         varchar(100),
    Remark                varchar(1000),
    Change_InStocktotal   float,
    CheckName             varchar(50),
    CheckDate             datetime,
    DoWay                 varchar(50),
    Ys_zczhm              varchar(100),
    Ys_jybgs              varchar(100)
)
GO
CREATE TABLE Stockinfo_js (
    Stock_ID              int NOT NULL,
    InStock_ID            varchar(30),
    Drug_ID               int,
    Supplyer_ID           int,
    InStockTime           datetime,
    ManufacturerTime      datetime,
    PasselNO              varchar(50),
    ValidTime             datetime,
    InStockTotal          float,
    InPrice               float,
    InStockMoney          float,
    InStockNO             varchar(30),
    InVoiceNo             varchar(30),
    CabinetName           varchar(50),
    Quality               varchar(50),
    Cabinet_ID            int,
    ProducingArea         varchar(100)
)
GO
CREATE TABLE A_Instock_ID (
    AID                   int identity(1,1) NOT NULL PRIMARY KEY,
    InStock_ID            varchar(30) UNIQUE
)
GO
CREATE TABLE StockInfoCaoGao (
    Stock_ID              int identity(1,1) NOT NULL PRIMARY KEY,
    InStock_ID            varchar(30),
    Drug_ID               int,
    Supplyer_ID           int,
    InStocktime           datetime,
    ManufacturerTime      datetime,
    PasselNO              varchar(50),
    ValidTime             datetime,
    InStocktotal          float,
    InPrice               float,
    InStockMoney          float,
    InStockNO             varchar(30),
    InvoiceNo             varchar(30),
    RetailMoney           float,
    Retail1               float,
    Retail2               float,
    Retail3               float,
    Retail4               float,
    CabinetName           varchar(50),
    Quality               varchar(50),
    TradePrice            float,
    TradePrice2           float,
    Cabinet_ID            int,
    Oper_ID               varchar(50),
    ProducingArea         varchar(100),
    DeDuctMoney           float,
    ReturnMoney           float,
    Shlv                  float,
    SupplyerName          varchar(100),
    remark                varchar(500),
    htbh                  varchar(50),
    ht_stock_ID           int
)
GO
CREATE TABLE SupplyerDetail (
    AutoIndex             int identity(1,1) NOT NULL PRIMARY KEY,
    PayTime               datetime,
    Supplyer_ID           int,
    Pay                   float,
    NeedPay               float,
    IncPay                float,
    DecPay                float,
    Pay_Type              varchar(20),
    Pay_Items             varchar(30),
    PayMan                varchar(50),
    OpMan                 varchar(50),
    Memo                  varchar(500)
)
GO
CREATE VIEW viewInStockCaoGao AS
SELECT C.Stock_ID         AS Stock_ID,
       C.InStock_ID       AS InStock_ID,
       C.htbh             AS htbh,
       C.ht_stock_ID      AS ht_Stock_ID,
       C.CabinetName      AS CabinetName,
       C.Cabinet_ID       AS Cabinet_ID,
       C.InStocktime      AS InStockTime,
       C.Supplyer_ID      AS Supplyer_ID,
       C.SupplyerName     AS SupplyerName,
       C.Oper_ID          AS Oper_ID,
       C.remark           AS Remark,
       C.Drug_ID          AS Drug_ID,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.Manufacturer     AS Manufacturer,
       D.PassNo           AS PassNo,
       C.ProducingArea    AS ProducingArea,
       C.ManufacturerTime AS ManufacturerTime,
       C.ValidTime        AS ValidTime,
       C.PasselNO         AS PasselNO,
       C.InStocktotal     AS InStockTotal,
       C.InPrice          AS InPrice,
       C.InStockMoney     AS InStockMoney,
       C.Shlv             AS Shlv,
       C.RetailMoney      AS RetailMoney,
       C.TradePrice       AS TradePrice,
       C.TradePrice2      AS TradePrice2,
       C.Quality          AS Quality
FROM StockInfoCaoGao C
LEFT JOIN DrugInfo D ON D.Drug_ID = C.Drug_ID
GO
-- Purchase contracts: staging rows, lines, the register of stored contract numbers and drafts.
CREATE TABLE StockInfoTemp_cght (
    Stock_id              int identity(1,1) NOT NULL PRIMARY KEY,
    InStock_ID            varchar(30),
    Drug_ID               int,
    Supplyer_ID           int,
    InStocktime           datetime,
    ManufacturerTime      datetime,
    PasselNO              varchar(50),
    ValidTime             datetime,
    InStocktotal          float,
    InPrice               float,
    InStockMoney          float,
    InStockNO             varchar(30),
    InvoiceNo             varchar(30),
    RetailMoney           float,
    Retail1               float,
    Retail2               float,
    Retail3               float,
    Retail4               float,
    CabinetName           varchar(50),
    Quality               varchar(50),
    TradePrice            float,
    TradePrice2           float,
    Cabinet_ID            int,
    Oper_ID               varchar(50),
    ProducingArea         varchar(100),
    DeDuctMoney           float,
    ReturnMoney           float,
    Shlv                  float,
    SaleAmount            float
    -- identity kept on truncate: the staged keys become contract line keys of Stock_cght
)
GO
CREATE TABLE Stock_cght (
    Stock_id              int NOT NULL PRIMARY KEY,
    inStock_ID            varchar(30),
    Drug_ID               int,
    Supplyer_ID           int,
    InStockTime           datetime,
    ManufacturerTime      datetime,
    PasselNO              varchar(50),
    ValidTime             datetime,
    InStockTotal          float,
    Inprice               float,
    InStockMoney          float,
    InStockNO             varchar(30),
    InVoiceNo             varchar(30),
    CabinetName           varchar(50),
    Quality               varchar(50),
    Cabinet_ID            int,
    ProducingArea         varchar(100),
    oper_ID               varchar(50),
    saleAmount            float          DEFAULT 0,
    finishAmount          float          DEFAULT 0,
    flag                  int            DEFAULT 0,
    flag2                 int            DEFAULT 0,
    ispass                int            DEFAULT 0,
    passman               varchar(50)    DEFAULT ''
)
GO
CREATE TABLE A_Instock_ID_ht (
    AID                   int identity(1,1) NOT NULL PRIMARY KEY,
    InStock_ID            varchar(30) UNIQUE
)
GO
CREATE TABLE StockInfoCaoGao_cght (
    Stock_id              int identity(1,1) NOT NULL PRIMARY KEY,
    InStock_ID            varchar(30),
    Drug_ID               int,
    Supplyer_ID           int,
    InStocktime           datetime,
    ManufacturerTime      datetime,
    PasselNO              varchar(50),
    ValidTime             datetime,
    InStocktotal          float,
    InPrice               float,
    InStockMoney          float,
    InStockNO             varchar(30),
    InvoiceNo             varchar(30),
    RetailMoney           float,
    Retail1               float,
    Retail2               float,
    Retail3               float,
    Retail4               float,
    CabinetName           varchar(50),
    Quality               varchar(50),
    TradePrice            float,
    TradePrice2           float,
    Cabinet_ID            int,
    Oper_ID               varchar(50),
    ProducingArea         varchar(100),
    DeDuctMoney           float,
    ReturnMoney           float,
    Shlv                  float,
    SupplyerName          varchar(100),
    remark                varchar(500)
)
GO
CREATE VIEW viewStock_cght AS
SELECT S.Stock_id         AS Stock_ID,
       S.inStock_ID       AS InStock_ID,
       S.InStockTime      AS InStockTime,
       S.oper_ID          AS Oper_ID,
       S.oper_ID          AS UserName,
       S.Supplyer_ID      AS Supplyer_ID,
       SU.Name            AS Name,
       S.CabinetName      AS CabinetName,
       S.Cabinet_ID       AS Cabinet_ID,
       S.ispass           AS ispass,
       S.passman          AS passman,
       H.AID              AS AID,
       S.InVoiceNo        AS InVoiceNo,
       S.Drug_ID          AS Drug_ID,
       S.flag             AS flag,
       S.flag2            AS flag2,
       S.InStockTotal     AS InStockTotal,
       S.finishAmount     AS finishAmount,
       S.InStockTotal - IsNull(S.finishAmount, 0) AS cgAmount,
       S.Inprice          AS Inprice,
       S.InStockMoney     AS InStockMoney,
       S.InStockMoney     AS FactMoney,
       S.InStockMoney * (IsNull(D.ShlV, 0) + 100) * 0.01 AS ShlvMoney,
       IsNull(D.ShlV, 0)  AS Shlv,
       S.Inprice * (IsNull(D.ShlV, 0) + 100) * 0.01 AS hshj,
       0                  AS Change_InStockTotal,
       S.ProducingArea    AS ProducingArea,
       D.PassNo           AS PassNo,
       S.ManufacturerTime AS ManufacturerTime,
       S.ValidTime        AS ValidTime,
       S.PasselNO         AS PasselNO,
       S.Quality          AS Quality,
       S.saleAmount       AS SaleAmount,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.Manufacturer     AS Manufacturer,
       D.MedicamentType   AS MedicamentType,
       D.DrugType         AS DrugType,
       D.DrugKind         AS DrugKind,
       D.DrugNation       AS DrugNation,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       D.RetailMoney      AS RetailMoney,
       D.TradePrice       AS TradePrice,
       D.TradePrice2      AS TradePrice2,
       D.lastjj           AS lastjj,
       LS.Name            AS name2
FROM Stock_cght S
LEFT JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID
LEFT JOIN SupplyerInfo LS ON LS.Supplyer_ID = D.supplyer_id
LEFT JOIN A_Instock_ID_ht H ON H.InStock_ID = S.inStock_ID
GO
-- Drafts keep no sales quantity: the draft list shows 0.
CREATE VIEW viewInStockCaoGao_cght AS
SELECT C.Stock_id         AS Stock_id,
       C.InStock_ID       AS InStock_ID,
       C.InStocktime      AS InStockTime,
       C.Oper_ID          AS Oper_ID,
       SU.Name            AS Name,
       C.SupplyerName     AS SupplyerName,
       C.remark           AS Remark,
       C.CabinetName      AS CabinetName,
       C.Cabinet_ID       AS Cabinet_ID,
       C.Supplyer_ID      AS Supplyer_ID,
       C.Drug_ID          AS Drug_ID,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.Manufacturer     AS Manufacturer,
       C.ProducingArea    AS ProducingArea,
       D.PassNo           AS PassNo,
       C.ManufacturerTime AS ManufacturerTime,
       C.ValidTime        AS ValidTime,
       C.PasselNO         AS PasselNO,
       C.InStocktotal     AS InStockTotal,
       C.InPrice          AS Inprice,
       C.InStockMoney     AS InStockMoney,
       C.Shlv             AS Shlv,
       C.RetailMoney      AS RetailMoney,
       C.TradePrice       AS TradePrice,
       C.TradePrice2      AS TradePrice2,
       C.Quality          AS Quality,
       0                  AS SaleAmount
FROM StockInfoCaoGao_cght C
LEFT JOIN DrugInfo D ON D.Drug_ID = C.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = C.Supplyer_ID
GO
-- The posted purchase lines and the rejected lines with drug, supplier, user and register data;
-- a missing tax rate counts as 0. Rejected lines keep no user.
CREATE VIEW ViewStockNote AS
SELECT A.AID               AS AID,
       N.InStock_ID       AS InStock_ID,
       N.Stock_ID         AS Stock_ID,
       N.InStockTime      AS InStockTime,
       N.Supplyer_ID      AS Supplyer_ID,
       SU.Name            AS Name,
       N.Oper_ID          AS Oper_ID,
       U.UserName         AS UserName,
       N.InVoiceNo        AS InVoiceNo,
       N.Drug_ID          AS Drug_ID,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.MedicamentType   AS MedicamentType,
       D.Manufacturer     AS Manufacturer,
       D.PassNo           AS PassNo,
       D.PY_Code          AS PY_Code,
       D.DrugType         AS DrugType,
       D.DrugType1        AS DrugType1,
       D.DrugKind         AS DrugKind,
       D.DrugNation       AS DrugNation,
       D.gspys            AS gspys,
       N.PasselNO         AS PasselNO,
       N.ManufacturerTime AS ManufacturerTime,
       N.ValidTime        AS ValidTime,
       N.ProducingArea    AS ProducingArea,
       N.CabinetName      AS CabinetName,
       N.Quality          AS Quality,
       N.InStockTotal     AS InStockTotal,
       N.InPrice          AS InPrice,
       IsNull(D.ShlV, 0)  AS shlv,
       N.InStockMoney     AS InstockMoney,
       N.InStockMoney * (IsNull(D.ShlV, 0) + 100) * 0.01 AS ShlvMoney,
       N.InPrice * (IsNull(D.ShlV, 0) + 100) * 0.01 AS hshj,
       N.InStockMoney     AS FactMoney,
       N.RetailMoney      AS RetailMoney,
       N.Change_InStocktotal AS Change_InStocktotal,
       N.Remark           AS Remark,
       N.CheckName        AS CheckName,
       N.CheckDate        AS CheckDate,
       N.DoWay            AS DoWay,
       (N.RetailMoney - N.InPrice) * N.InStockTotal AS Gain,
       (N.RetailMoney - N.InPrice * (IsNull(D.ShlV, 0) + 100) * 0.01) * N.InStockTotal AS hshGain
FROM StockInfo N
LEFT JOIN DrugInfo D ON D.Drug_ID = N.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = N.Supplyer_ID
LEFT JOIN UserInfo U ON U.UserID = N.Oper_ID
LEFT JOIN A_Instock_ID A ON A.InStock_ID = N.InStock_ID
GO
CREATE VIEW viewStockNote_js AS
SELECT A.AID               AS AID,
       N.InStock_ID       AS InStock_ID,
       N.Stock_ID         AS Stock_ID,
       N.InStockTime      AS InStockTime,
       N.Supplyer_ID      AS Supplyer_ID,
       SU.Name            AS Name,
       NULL               AS Oper_ID,
       NULL               AS UserName,
       N.InVoiceNo        AS InVoiceNo,
       N.Drug_ID          AS Drug_ID,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.MedicamentType   AS MedicamentType,
       D.Manufacturer     AS Manufacturer,
       D.PassNo           AS PassNo,
       D.PY_Code          AS PY_Code,
       D.DrugType         AS DrugType,
       D.DrugType1        AS DrugType1,
       D.DrugKind         AS DrugKind,
       D.DrugNation       AS DrugNation,
       D.gspys            AS gspys,
       N.PasselNO         AS PasselNO,
       N.ManufacturerTime AS ManufacturerTime,
       N.ValidTime        AS ValidTime,
       N.ProducingArea    AS ProducingArea,
       N.CabinetName      AS CabinetName,
       N.Quality          AS Quality,
       N.InStockTotal     AS InStockTotal,
       N.InPrice          AS InPrice,
       IsNull(D.ShlV, 0)  AS shlv,
       N.InStockMoney     AS InstockMoney,
       N.InStockMoney * (IsNull(D.ShlV, 0) + 100) * 0.01 AS ShlvMoney,
       N.InPrice * (IsNull(D.ShlV, 0) + 100) * 0.01 AS hshj,
       N.InStockMoney     AS FactMoney,
       D.RetailMoney      AS RetailMoney,
       0 AS Change_InStocktotal,
       ''           AS Remark,
       NULL               AS CheckName,
       NULL               AS CheckDate,
       NULL               AS DoWay,
       (D.RetailMoney - N.InPrice) * N.InStockTotal AS Gain,
       (D.RetailMoney - N.InPrice * (IsNull(D.ShlV, 0) + 100) * 0.01) * N.InStockTotal AS hshGain
FROM Stockinfo_js N
LEFT JOIN DrugInfo D ON D.Drug_ID = N.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = N.Supplyer_ID
LEFT JOIN A_Instock_ID A ON A.InStock_ID = N.InStock_ID
GO
-- The work lists of purchase planning: the drugs above their upper limit, below their lower
-- limit, and the drugs sold in a period; each rebuilt as a whole.
CREATE TABLE UpperLevel (
    Drug_ID               int,
    LowLevel              float,
    UpperLevel            float,
    InputCount            float
)
GO
CREATE TABLE LowLevel (
    Drug_ID               int,
    LowLevel              float,
    UpperLevel            float,
    InputCount            float,
    flag                  int
)
GO
CREATE TABLE RetailInGoods (
    Drug_ID               int,
    InputCount            float,
    flag                  int,
    SaleAmount            float
)
GO
-- The purchase plan: the drugs to buy with their quantity, from the shortage list or from the
-- sales of a period (then with the quantity sold); replaced whole by each generation.
CREATE TABLE UpperLowLevel (
    Drug_ID               int,
    Need                  float,
    SaleAmount            float
)
GO
-- The work lists with their drugs' data and stock batches, one row per drug and batch: a drug's
-- rows sum to its total stock. A drug without batches has no row.
CREATE VIEW viewULLevel AS
SELECT W.Drug_ID          AS Drug_ID,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       D.DrugSpec         AS DrugSpec,
       D.Manufacturer     AS Manufacturer,
       S.InStockTotal     AS InstockTotal,
       W.UpperLevel       AS UpperLevel,
       W.LowLevel         AS LowLevel,
       W.InputCount       AS InputCount
FROM UpperLevel W
JOIN DrugInfo D ON D.Drug_ID = W.Drug_ID
JOIN Stock S ON S.Drug_ID = W.Drug_ID
GO
CREATE VIEW viewLLLevel AS
SELECT W.Drug_ID          AS Drug_ID,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       D.DrugSpec         AS DrugSpec,
       D.Manufacturer     AS Manufacturer,
       S.InStockTotal     AS InstockTotal,
       W.UpperLevel       AS UpperLevel,
       W.LowLevel         AS LowLevel,
       W.InputCount       AS InputCount
FROM LowLevel W
JOIN DrugInfo D ON D.Drug_ID = W.Drug_ID
JOIN Stock S ON S.Drug_ID = W.Drug_ID
GO
-- The drugs of the plan's picker with their total stock; -1 for a drug that never had a batch.
CREATE VIEW viewDrugCaiGou AS
SELECT D.Drug_ID          AS Drug_id,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.Manufacturer     AS Manufacturer,
       D.RetailMoney      AS RetailMoney,
       D.LowLevel         AS LowLevel,
       D.UpperLevel       AS UpperLevel,
       D.DrugUnit         AS DrugUnit,
       IsNull((SELECT SUM(S.InStockTotal) FROM Stock S WHERE S.Drug_ID = D.Drug_ID), -1) AS instocktotal,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       IsNull(D.ShlV, 0)  AS shlv
FROM DrugInfo D
GO
-- The plan as the contract entry takes it: one row per plan row, with its drug's data.
CREATE VIEW viewjhCaiGou AS
SELECT P.Drug_ID          AS Drug_ID,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.Manufacturer     AS Manufacturer,
       D.PassNo           AS PassNo,
       P.Need             AS Need,
       IsNull(D.ShlV, 0)  AS Shlv,
       D.RetailMoney      AS RetailMoney,
       D.TradePrice       AS TradePrice,
       D.TradePrice2      AS TradePrice2,
       P.SaleAmount       AS SaleAmount
FROM UpperLowLevel P
LEFT JOIN DrugInfo D ON D.Drug_ID = P.Drug_ID
GO
-- Indexes of the lookups that every bill and the point of sale make.
CREATE INDEX IX_Stock_Drug_ID ON Stock (Drug_ID)
GO
CREATE INDEX IX_StockInfo_InStock_ID ON StockInfo (InStock_ID)
GO
CREATE INDEX IX_StockInfoTemp_InStock_ID ON StockInfoTemp (InStock_ID)
GO
CREATE INDEX IX_StockInfoCaoGao_InStock_ID ON StockInfoCaoGao (InStock_ID)
GO
CREATE INDEX IX_Stock_cght_InStock_ID ON Stock_cght (inStock_ID)
GO
CREATE INDEX IX_StockInfoCaoGao_cght_InStock_ID ON StockInfoCaoGao_cght (InStock_ID)
GO
