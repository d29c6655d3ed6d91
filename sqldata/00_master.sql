CREATE TABLE quorvaneDrugDB(ID int identity(1,1) not null,AccountName nvarchar(50),DatabaseName nvarchar(50),cDateTime DateTime,canUse char(1),Remark nvarchar(60))
GO
