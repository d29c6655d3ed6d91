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
