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
