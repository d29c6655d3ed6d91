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
