CREATE TABLE DrugInfo (
    Drug_ID               int identity(1,1) NOT NULL PRIMARY KEY,
    DrugNo                varchar(30),
    PY_Code               varchar(20),
    SecondName            varchar(100),
    DrugName              varchar(100),
    DrugSpec              varchar(50),
    DrugUnit              varchar(20),
    Item_Code             varchar(50),
    DrugType              varchar(50),
    DrugType1             varchar(50),
    DrugType2             varchar(50),
    DrugKind              varchar(50),
    PassNo                varchar(50),
    MedicamentType        varchar(50),
    RegisterNO            varchar(10)    DEFAULT '有',
    AllowNo               varchar(10)    DEFAULT '有',
    ValidTime             int            DEFAULT 6,
    UpperLevel            float          DEFAULT 0,
    LowLevel              float          DEFAULT 0,
    DrugNation            char(1)        DEFAULT '0',
    IsSpecial             char(1)        DEFAULT '0',
    Manufacturer          varchar(100),
    DrugApply             varchar(500),
    isChecked             char(1)        DEFAULT '0',
    ybbh                  varchar(50),
    ybmc                  varchar(100),
    ybflag                char(1)        DEFAULT '0',
    zfbl                  float          DEFAULT 1,
    yplb                  int,
    TypeID                varchar(30),
    RetailMoney           float          DEFAULT 0,
    TradePrice            float          DEFAULT 0,
    TradePrice2           float          DEFAULT 0,
    DeDuctMoney           float          DEFAULT 0,
    ReturnMoney           float          DEFAULT 0,
    Retail1               float          DEFAULT 0,
    Retail2               float          DEFAULT 0,
    Retail3               float          DEFAULT 0,
    Retail4               float          DEFAULT 0,
    ShlV                  float          DEFAULT 0,
    ShelfNumber           varchar(30),
    isSy                  bit            DEFAULT 0,
    sp_syrq               datetime,
    Sp_xkzhm              varchar(50),
    Sp_xkzxq              datetime,
    Sp_yyzzhm             varchar(50),
    Sp_yyzzxq             datetime,
    sp_gsphm              varchar(50),
    sp_gspxq              datetime,
    sp_htksrq             datetime,
    sp_htjsrq             datetime,
    lrrq                  datetime,
    cflb                  int            DEFAULT 0,
    id                    varchar(20),
    pid                   varchar(20),
    Leve                  int,
    DisUse                bit            DEFAULT 0,
    NotZk                 bit            DEFAULT 0,
    QuYu                  varchar(50),
    yhfs                  char(1)        DEFAULT '0',
    gspys                 char(1)        DEFAULT '0',
    isTj                  bit            DEFAULT 0,
    lastjj                float,
    supplyer_id           int
)
GO
-- The pinyin code of one Chinese character, consulted before the first-level initial table when a
-- drug's pinyin code is formed; filled by the character script, only read by the client.
CREATE TABLE hz_pym (
    hanzi                 nvarchar(2),
    zjm                   varchar(10)
)
GO
-- The medical-insurance drug catalogue, filled by the insurance program; the drug editor only reads it.
CREATE TABLE sys_yb_ypml (
    ypdm                  varchar(50),
    zwm                   varchar(200),
    ypcd                  varchar(200),
    zffl                  varchar(20),
    PYJM                  varchar(50)
)
GO
CREATE TABLE DrugType (
    Type_ID               int identity(1,1) NOT NULL PRIMARY KEY,
    CodeID                varchar(20),
    Name                  varchar(50)
)
GO
CREATE TABLE DrugType1 (
    Type_ID               int identity(1,1) NOT NULL PRIMARY KEY,
    CodeID                varchar(20),
    Parent                int,
    Name                  varchar(50),
    parent_CodeID         varchar(20)
)
GO
CREATE TABLE DrugType2 (
    Type_ID               int identity(1,1) NOT NULL PRIMARY KEY,
    CodeID                varchar(20),
    parent_CodeID         varchar(20),
    Son_CodeID            varchar(20),
    Parent                int,
    Name                  varchar(50)
)
GO
CREATE TABLE DrugKind (
    Type_ID               int identity(1,1) NOT NULL PRIMARY KEY,
    Name                  varchar(50),
    ChangeSale            varchar(4)     DEFAULT '否'
)
GO
CREATE TABLE DrugUnit (
    Unit_ID               int identity(1,1) NOT NULL PRIMARY KEY,
    Name                  varchar(20)
)
GO
CREATE TABLE MedicamentType (
    MedicamentType_ID     int identity(1,1) NOT NULL PRIMARY KEY,
    Name                  varchar(50)
)
GO
-- The category tree: a node's id is its parent's id followed by five digits of its own.
CREATE TABLE wpflset (
    id                    varchar(30),
    pid                   varchar(30),
    name                  varchar(50),
    Leve                  int
)
GO
CREATE TABLE DrugPart (
    Part_ID               int identity(1,1) NOT NULL PRIMARY KEY,
    Drug_ID               int,
    PartName              varchar(100),
    PartSpec              varchar(50),
    PartAmount            float,
    PartUnit              varchar(20)
)
GO
CREATE VIEW ViewDrugPart AS
SELECT P.Part_ID          AS Part_ID,
       P.Drug_ID          AS Drug_ID,
       P.PartName         AS PartName,
       P.PartSpec         AS PartSpec,
       P.PartUnit         AS PartUnit,
       P.PartAmount       AS PartAmount,
       D.DrugNo           AS DrugNo,
       D.PY_Code          AS PY_Code,
       D.Item_Code        AS Item_Code,
       D.DrugName         AS DrugName,
       D.SecondName       AS SecondName,
       D.DrugSpec         AS DrugSpec,
       D.DrugUnit         AS DrugUnit,
       D.DrugType         AS DrugType,
       D.DrugKind         AS DrugKind,
       D.MedicamentType   AS MedicamentType,
       D.Manufacturer     AS Manufacturer,
       D.RetailMoney      AS RetailMoney,
       D.isChecked        AS IsChecked
FROM DrugPart P
LEFT JOIN DrugInfo D ON D.Drug_ID = P.Drug_ID
GO
-- One row per first-sale approval: copies of the drug's texts as they stood when it was approved,
-- CheckTime the day of the approval (or of its last change) as yyyy-MM-dd.
CREATE TABLE DrugCheck (
    AutoIndex             int identity(1,1) NOT NULL PRIMARY KEY,
    CheckTime             varchar(10),
    DrugName              varchar(100),
    DrugSpec              varchar(50),
    DrugUnit              varchar(20),
    DrugType              varchar(50),
    MedicamentType        varchar(50),
    ValidTime             varchar(20),
    PassNo                varchar(100),
    RegisterNo            varchar(50),
    AllowNO               varchar(50),
    Manufacturer          varchar(100),
    DrugApply             varchar(200),
    XingNeng              varchar(200),
    CheckType             varchar(200),
    StorAgeRequire        varchar(200),
    Quality               varchar(200),
    Package               varchar(200),
    BiaoQian              varchar(200),
    ShuoMingShu           varchar(200),
    Wujiapijian           varchar(200),
    QualityAsure          varchar(200),
    RenZhengZhengShu      varchar(200),
    QualityAccept         varchar(200),
    Oper_ID               varchar(50)
)
GO
CREATE TABLE SupplyerInfo (
    Supplyer_ID           int identity(1,1) NOT NULL PRIMARY KEY,
    PY_Code               varchar(50),
    Name                  varchar(100),
    Receive               float          DEFAULT 0,
    Pay                   float          DEFAULT 0,
    C_Man                 varchar(30),
    Tel                   varchar(50),
    Zip_Code              varchar(20),
    Address               varchar(200),
    C_ManShangGang        varchar(4),
    C_ManWeiTuo           varchar(4),
    C_ManID               varchar(30),
    C_ManMemo             varchar(200),
    L_No                  varchar(50),
    L_RegisterAdd         varchar(200),
    L_BussiAdd            varchar(200),
    L_Manager             varchar(30),
    L_BusisCope           varchar(200),
    L_ValidTime           datetime,
    L_Department          varchar(100),
    SL_NO                 varchar(50),
    SL_SaleMode           varchar(10),
    SL_ValidTime          datetime,
    SL_Department         varchar(100),
    Gys_gsphm             varchar(50),
    Gys_gspxq             datetime,
    Gys_htksrq            datetime,
    Gys_htjsrq            datetime,
    gys_syrq              datetime,
    lrrq                  datetime,
    isSyqy                bit            DEFAULT 0,
    DisUse                bit            DEFAULT 0,
    InvoiceNo             varchar(30)    DEFAULT '-1'
)
GO
CREATE TABLE Customer (
    Customer_ID           int identity(1,1) NOT NULL PRIMARY KEY,
    PY_Code               varchar(20),
    Name                  varchar(100),
    InsureID              varchar(50),
    CarID                 varchar(50),
    vipname               varchar(50),
    sex                   varchar(10),
    id                    varchar(30),
    Tel                   varchar(50),
    Address               varchar(200),
    Remark                varchar(500),
    Receive               float          DEFAULT 0,
    Pay                   float          DEFAULT 0,
    Credit                float          DEFAULT 0,
    DisCount              float          DEFAULT 100,
    Consume               float          DEFAULT 0,
    LowPoint              int            DEFAULT 0,
    CountPoint            int            DEFAULT 100,
    ConsumePoint          int            DEFAULT 0,
    Useable               int            DEFAULT 0
)
GO
-- Members that older imports stored with blank figures get the defaults: a NULL balance plus a
-- bill stays NULL, so such a member's consumption and debt never grew, and the tills and the
-- editor turned the member away.
UPDATE Customer SET Receive=IsNull(Receive,0), Pay=IsNull(Pay,0), Credit=IsNull(Credit,0),
    DisCount=IsNull(DisCount,100), Consume=IsNull(Consume,0), LowPoint=IsNull(LowPoint,0),
    CountPoint=IsNull(CountPoint,100), ConsumePoint=IsNull(ConsumePoint,0)
WHERE Receive IS NULL OR Pay IS NULL OR Credit IS NULL OR DisCount IS NULL OR Consume IS NULL
    OR LowPoint IS NULL OR CountPoint IS NULL OR ConsumePoint IS NULL
GO
-- VIP card types: members keep the type's name in Customer.vipname, not its key.
CREATE TABLE viptype (
    aID                   int identity(1,1) NOT NULL PRIMARY KEY,
    vipName               varchar(50),
    zk                    int            DEFAULT 0,
    isusehy               bit            DEFAULT 0,
    remark                varchar(200)
)
GO
CREATE TABLE syspara (
    ParaName              varchar(50),
    ParaContent           varchar(100),
    dwqc                  varchar(200),
    tel                   varchar(50),
    post                  varchar(20),
    address               varchar(200),
    swdj                  varchar(50),
    yhzh                  varchar(100)
)
GO
CREATE TABLE FDAEnterprise (
    cEnterpriseCode       varchar(50)
)
GO
CREATE TABLE PDSet (
    NoPasselNo            bit            DEFAULT 0,
    blfs                  int            DEFAULT 0
)
GO
CREATE TABLE ruleautoid (
    leverule              varchar(10)    DEFAULT '1211'
)
GO
CREATE TABLE NoteAddLSHset (
    NoteAddLSH            bit            DEFAULT 0,
    BillMaxRow            int            DEFAULT 100,
    NoteOutTj             bit            DEFAULT 0
)
GO
CREATE TABLE hyCarWay (
    carway                bit            DEFAULT 0,
    firststr              varchar(20),
    CarWay_Delay          int            DEFAULT 3,
    AnyReadCar            bit            DEFAULT 0
)
GO
CREATE TABLE clSaleSet (
    AddAll                bit            DEFAULT 1
)
GO
-- The small lists offered by name in the drop-down boxes of other windows.
CREATE TABLE DoWay (
    F_ID                  int identity(1,1) NOT NULL PRIMARY KEY,
    Name                  varchar(50),
    PY_Code               varchar(50)
)
GO
CREATE TABLE Conclusion (
    F_ID                  int identity(1,1) NOT NULL PRIMARY KEY,
    Name                  varchar(50),
    PY_Code               varchar(50)
)
GO
CREATE TABLE Area (
    F_ID                  int identity(1,1) NOT NULL PRIMARY KEY,
    Name                  varchar(50),
    PY_Code               varchar(50)
)
GO
CREATE TABLE OtherInfo (
    F_ID                  int identity(1,1) NOT NULL PRIMARY KEY,
    Name                  varchar(50),
    PY_Code               varchar(50)
)
GO
CREATE TABLE QuYu (
    F_ID                  int identity(1,1) NOT NULL PRIMARY KEY,
    Name                  varchar(50),
    PY_Code               varchar(50)
)
GO
CREATE TABLE PayWay (
    PayCode               int identity(1,1) NOT NULL PRIMARY KEY,
    PayName               varchar(50)
)
GO
CREATE TABLE ManufactureInfo (
    Manu_ID               int identity(1,1) NOT NULL PRIMARY KEY,
    PY_Code               varchar(50),
    Manu_Name             varchar(100),
    Tel                   varchar(50),
    Zip_Code              varchar(20),
    Address               varchar(200),
    Product_Range         varchar(200),
    Comment               varchar(500)
)
GO
-- Warehouses; stock rows refer to them by Cabinet_ID and repeat the name in CabinetName.
CREATE TABLE Cabinet (
    Cabinet_ID            int identity(1,1) NOT NULL PRIMARY KEY,
    Name                  varchar(50),
    CType                 varchar(20),
    LowTemperature        float          DEFAULT 0,
    HighTemperature       float          DEFAULT 0,
    LowHumidity           float          DEFAULT 0,
    HighHumidity          float          DEFAULT 0,
    Remark                varchar(200)
)
GO
-- Indexes of the drug lookups by bar code, name, number and pinyin code.
CREATE INDEX IX_DrugInfo_Item_Code ON DrugInfo (Item_Code)
GO
CREATE INDEX IX_DrugInfo_DrugName ON DrugInfo (DrugName)
GO
CREATE INDEX IX_DrugInfo_DrugNo ON DrugInfo (DrugNo)
GO
CREATE INDEX IX_DrugInfo_PY_Code ON DrugInfo (PY_Code)
GO
-- Members are found by card number at the till, in the editor's check and in the import.
CREATE INDEX IX_Customer_InsureID ON Customer (InsureID)
GO
