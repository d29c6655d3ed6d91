-- The cash receipts against members' receivables: one row per receipt, never changed afterwards.
CREATE TABLE CustomerReceiveRec (
    AutoIndex             int identity(1,1) NOT NULL PRIMARY KEY,
    ReceiveDate           datetime,
    InsureID              varchar(50),
    Customer_ID           int,
    ReceiveMoney          float,
    UserName              varchar(50)
)
GO
CREATE INDEX IX_CustomerReceiveRec_Customer_ID ON CustomerReceiveRec (Customer_ID)
GO
CREATE INDEX IX_CustomerReceiveRec_ReceiveDate ON CustomerReceiveRec (ReceiveDate)
GO
CREATE INDEX IX_SupplyerDetail_Supplyer_ID ON SupplyerDetail (Supplyer_ID, AutoIndex)
GO
CREATE INDEX IX_SupplyerDetail_PayTime ON SupplyerDetail (PayTime)
GO
-- Every stock batch with its drug, warehouse and supplier, valued: Cost at the purchase price,
-- Moeny (so spelled) at the retail price, Gain their difference; an empty tax rate counts as 0.
-- The retail price, commission and rebate are the batch's own where it carries them (a batch a
-- transfer split off does) and its drug's where it does not (a stock-in writes them to the
-- drug and the stock-in record, not to the batch).
-- A batch without invoice code has the empty code, so a user's hidden-invoice condition keeps it.
-- The stock valuation and the stock register read it.
CREATE VIEW ViewStockTotal_OK AS
SELECT S.Stock_ID         AS stock_id,
       D.DrugNo           AS DrugNo,
       D.DrugName         AS DrugName,
       D.DrugSpec         AS DrugSpec,
       D.PassNo           AS PassNo,
       S.CabinetName      AS CabinetName,
       S.InStockTotal     AS InstockTotal,
       S.InPrice          AS InPrice,
       IsNull(D.ShlV, 0)  AS shlv,
       Round(S.InPrice * (100 + IsNull(D.ShlV, 0)) * 0.01, 4) AS hshj,
       IsNull(NullIf(S.RetailMoney, 0), D.RetailMoney) AS RetailMoney,
       S.InStockTime      AS InStocktime,
       S.ManufacturerTime AS ManufacturerTime,
       D.DrugKind         AS DrugKind,
       S.PasselNO         AS PasselNO,
       D.DrugUnit         AS DrugUnit,
       S.ValidTime        AS ValidTime,
       S.InStockTotal * S.InPrice AS Cost,
       S.InStockTotal * IsNull(NullIf(S.RetailMoney, 0), D.RetailMoney) AS Moeny,
       S.InStockTotal * IsNull(NullIf(S.RetailMoney, 0), D.RetailMoney) - S.InStockTotal * S.InPrice AS Gain,
       S.Quality          AS Quality,
       D.DrugType         AS DrugType,
       D.DrugType1        AS DrugType1,
       D.MedicamentType   AS MedicamentType,
       D.Manufacturer     AS Manufacturer,
       S.ProducingArea    AS ProducingArea,
       SU.Name            AS Supplyer,
       S.Supplyer_ID      AS Supplyer_ID,
       D.ybflag           AS ybflag,
       D.zfbl             AS zfbl,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       IsNull(NullIf(S.DeDuctMoney, 0), D.DeDuctMoney) AS DeDuctMoney,
       IsNull(NullIf(S.ReturnMoney, 0), D.ReturnMoney) AS ReturnMoney,
       D.DrugNation       AS DrugNation,
       D.QuYu             AS QuYu,
       IsNull(S.InVoiceNo, '') AS InVoiceNo,
       D.yhfs             AS yhfs,
       D.cflb             AS cflb,
       S.yhflag           AS yhflag
FROM Stock S
JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID
GO
-- Every opened pack of the split-pack stock with its drug and batch, valued like the batches:
-- Cost at the split purchase price (InPrince, so spelled), Money at the split retail price.
CREATE VIEW ViewPartTotalinfo AS
SELECT P.AutoIndex        AS AutoIndex,
       D.DrugNo           AS DrugNo,
       DP.PartName        AS PartName,
       DP.PartSpec        AS PartSpec,
       D.DrugType         AS DrugType,
       D.DrugType1        AS DrugType1,
       S.PasselNO         AS PasselNO,
       D.DrugKind         AS DrugKind,
       DP.PartUnit        AS PartUnit,
       P.InPrince         AS InPrince,
       P.StockAmount * P.InPrince AS Cost,
       P.OutPrice         AS OutPrice,
       P.StockAmount      AS StockAmount,
       P.StockAmount * P.OutPrice AS Money,
       P.StockAmount * P.OutPrice - P.StockAmount * P.InPrince AS Gain,
       P.Cabinet          AS Cabinet,
       S.InStockTime      AS InStocktime,
       S.ValidTime        AS ValidTime,
       D.Manufacturer     AS Manufacturer,
       SU.Name            AS Name,
       D.PY_Code          AS PY_Code
FROM PartStockInfo P
JOIN DrugPart DP ON DP.Part_ID = P.Part_ID
JOIN DrugInfo D ON D.Drug_ID = DP.Drug_ID
LEFT JOIN Stock S ON S.Stock_ID = P.Stock_ID
LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID
GO
-- The register's expiry range reads batches by their validity date.
CREATE INDEX IX_Stock_ValidTime ON Stock (ValidTime)
GO
-- Every posted sale line with its drug's tax rate, for the statistics by tax rate: the lines of
-- this system's tills (SaleOnce 8) and those the outside insurance program recorded (SaleOnce
-- empty). TotalMoney is the amount as sold, tax included; TotalMoney0 the same without tax; gain
-- the profit on the purchase price as booked, gain2 on the purchase price plus tax. saleTime is
-- the day of the sale; InVoiceNo the invoice code of the sold batch.
CREATE VIEW ViewshlvGain AS
SELECT IsNull(D.ShlV, 0)  AS shlv,
       SD.SaleAmount      AS SaleAmount,
       Round(SD.OutPrice * SD.SaleAmount * SD.Discount / 100, 2) AS TotalMoney,
       Round(SD.OutPrice * SD.SaleAmount * SD.Discount / 100, 2) * 100 / (100 + IsNull(D.ShlV, 0)) AS TotalMoney0,
       Round(SD.OutPrice * SD.SaleAmount * SD.Discount / 100 - SD.InPrice * SD.SaleAmount, 2) AS gain,
       Round(SD.OutPrice * SD.SaleAmount * SD.Discount / 100
             - SD.InPrice * SD.SaleAmount * (100 + IsNull(D.ShlV, 0)) * 0.01, 2) AS gain2,
       Left(SD.SaleTime, 10) AS saleTime,
       SD.Oper_ID         AS UserID,
       SD.PayCode         AS PayCode,
       SD.Rt              AS RT,
       SD.SaleOnce        AS SaleOnce,
       D.DrugNo           AS DrugNo,
       S.InVoiceNo        AS InVoiceNo
FROM SaleDetail SD
LEFT JOIN DrugInfo D ON D.Drug_ID = SD.Drug_ID
LEFT JOIN Stock S ON S.Stock_ID = SD.Stock_ID
GO
-- The insurance program's own sale lines, for the reconciliation with its data.
CREATE VIEW ViewshlvGain2 AS
SELECT shlv, SaleAmount, TotalMoney0, TotalMoney, gain, gain2, saleTime, UserID, PayCode, RT
FROM ViewshlvGain
WHERE SaleOnce IS NULL
GO
