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
