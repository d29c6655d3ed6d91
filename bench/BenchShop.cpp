#include "bench/BenchShop.h"

#include "data/SocketConnection.h"

#include <QStringList>

#include <algorithm>
#include <cctype>

namespace qwn::bench {

void fillShop(SocketConnection &c)
{
    const QString provider = QStringLiteral("CommandQry");
    c.execute(provider, QStringLiteral("insert into Cabinet (Name) values ('A')"));
    QStringList rows;
    auto flush = [&](const QString &head) {
        if (!rows.isEmpty())
            c.execute(provider, head + rows.join(QLatin1Char(',')));
        rows.clear();
    };
    const QString drugHead = QStringLiteral("insert into DrugInfo (DrugNo, PY_Code, DrugName, DrugSpec, DrugUnit, Item_Code, Manufacturer, "
                                            "isChecked, RetailMoney, TradePrice, TradePrice2) values ");
    for (int i = 1; i <= kDrugs; ++i) {
        // Pinyin codes of three letters spread over the alphabet; bar codes 690 + the number.
        const QString py = QString(QChar(u'A' + i % 26)) + QChar(u'A' + (i / 26) % 26) + QChar(u'A' + (i / 676) % 26);
        rows << QStringLiteral("('%1','%2','药品%3','10片','盒','690%4','药厂%5','1',12.5,11,10)")
                    .arg(QStringLiteral("01%1").arg(i, 6, 10, QLatin1Char('0')), py)
                    .arg(i)
                    .arg(i, 8, 10, QLatin1Char('0'))
                    .arg(i % 500);
        if (rows.size() == 1000)
            flush(drugHead);
    }
    flush(drugHead);
    const QString stockHead = QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTime, ValidTime, InStockTotal, InPrice, "
                                             "CabinetName, Cabinet_ID) values ");
    for (int i = 1; i <= kBatches; ++i) {
        rows << QStringLiteral("(%1,%2,'P%1','2024-01-01','2030-01-01',1000,5,'A',1)").arg(i).arg((i - 1) % kDrugs + 1);
        if (rows.size() == 1000)
            flush(stockHead);
    }
    flush(stockHead);
}

int tsqlCollation(void *, int la, const void *a, int lb, const void *b)
{
    auto trimmed = [](const char *p, int n) {
        while (n > 0 && p[n - 1] == ' ')
            --n;
        return n;
    };
    la = trimmed(static_cast<const char *>(a), la);
    lb = trimmed(static_cast<const char *>(b), lb);
    const int common = std::min(la, lb);
    for (int i = 0; i < common; ++i) {
        const int ca = std::tolower(static_cast<const unsigned char *>(a)[i]);
        const int cb = std::tolower(static_cast<const unsigned char *>(b)[i]);
        if (ca != cb)
            return ca - cb;
    }
    return la - lb;
}

void fillCustomers(SocketConnection &c, int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("('客户%1','K%1',100,0,0)").arg(i);
    c.execute(QStringLiteral("CommandQry"),
              QStringLiteral("insert into Customer (Name, InsureID, Discount, Consume, Receive) values ") + rows.join(QLatin1Char(',')));
}

} // namespace qwn::bench
