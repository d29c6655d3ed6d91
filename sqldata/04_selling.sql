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
       K.ChangeSale       AS ChangeSale,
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
LEFT JOIN (SELECT Name, Max(ChangeSale) AS ChangeSale FROM DrugKind GROUP BY Name) K ON K.Name = D.DrugKind
GO
-- Indexes of the sales lists by day and of the sales of one batch.
CREATE INDEX IX_SaleDetail_SaleTime ON SaleDetail (SaleTime)
GO
CREATE INDEX IX_SaleDetail_Stock_ID ON SaleDetail (Stock_ID)
GO
