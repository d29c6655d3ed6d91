CREATE TABLE OperLog (
    AutoIndex             int identity(1,1) NOT NULL PRIMARY KEY,
    ADate                 datetime,
    UserName              varchar(50),
    Memo                  varchar(2000)
)
GO
CREATE TABLE UserInfo (
    AutoIndex             int identity(1,1) NOT NULL PRIMARY KEY,
    UserID                varchar(20),
    UserName              varchar(50),
    UserPsw               varchar(200),
    UserSex               varchar(10),
    Diploma               varchar(20),
    Birthday              varchar(20),
    WorkTime              varchar(20),
    Tech                  varchar(50),
    Tel                   varchar(50),
    Address               varchar(200),
    Incumbency            varchar(4)     DEFAULT '否',
    ShopMan               varchar(4)     DEFAULT '否',
    WholeSale             varchar(4)     DEFAULT '否',
    Oper                  varchar(100)   DEFAULT '0000000000000000000',
    MemberSale            varchar(4)     DEFAULT '否',
    Allow_Hang            int            DEFAULT 0,
    StoreHouseSale        varchar(2000),
    StoreHouseAllowSale   varchar(2000),
    InVoiceNo             varchar(30),
    limMax                int            DEFAULT 0,
    EditInPrice           int            DEFAULT 0,
    InStock_EnChangePrice int            DEFAULT 0,
    enDisCount            int            DEFAULT 0
)
GO
CREATE TABLE UserOperation (
    UserID                varchar(20),
    Menu_Item             varchar(50),
    Add_it                int,
    delete_it             int,
    config_it             int,
    print_it              int,
    exp_it                int,
    content               varchar(2000)
)
GO
CREATE TABLE SysPass (
    SysPassword           varchar(200)
)
GO
CREATE TABLE employee (
    AutoIndex             int identity(1,1) NOT NULL PRIMARY KEY,
    UserID                varchar(20),
    UserName              varchar(50),
    UserSex               varchar(10),
    Diploma               varchar(20),
    Birthday              varchar(20),
    WorkTime              varchar(20),
    Tech                  varchar(50),
    Tel                   varchar(50),
    Address               varchar(200),
    Specialty             varchar(50),
    GraduateTime          varchar(20),
    GraduateSchool        varchar(100),
    InTime                varchar(20),
    ZYZG                  varchar(50),
    ZGZS                  varchar(50),
    Remark                varchar(500),
    ID                    varchar(30),
    BankID                varchar(50)
)
GO
CREATE TABLE GongGao (
    AID                   int identity(1,1) NOT NULL PRIMARY KEY,
    rq                    datetime,
    zhuti                 varchar(100),
    content               varchar(4000)
)
GO
CREATE TABLE BillNumbers (
    BillNo                varchar(30) NOT NULL PRIMARY KEY,
    IssuedTime            datetime
)
GO
-- Sales lines saved out of SaleDetail by data maintenance. A line keeps its own AutoIndex here,
-- so a release puts back exactly the lines that are missing and never the same line twice.
CREATE TABLE SaleDetail2 (
    AutoIndex             int NOT NULL PRIMARY KEY,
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
