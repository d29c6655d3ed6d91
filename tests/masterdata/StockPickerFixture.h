#pragma once

#include "data/SocketConnection.h"
#include "tests/support/AccountSetFixture.h"

#include <QList>
#include <QString>

namespace qwn::test {

// A shop for the pickers: warehouses "A" and "B", five drugs and eight batches.
//
//   drug               pinyin  bar code number approved  batches (warehouse, stock, valid from today)
//   阿莫西林胶囊        AMXLJN  6901     0101   '1'       1 (A, 10, +365), 2 (B, 5, +20), 3 (A, 3, +365, hidden invoice "H1")
//   阿司匹林片          ASPLP   6902     0102   '0'       4 (A, 4, +365)
//   维生素C片 (disused)  WSSCP   6903     0201   '1'       5 (A, 6, yesterday), 6 (A, 6, today)
//   O'Brien片           OBRP    6904     0301   ''        7 (B, 2, +365)
//   无库存片            WKCP    6905     0401   '1'       8 (A, 0, +365)
//
// Every batch has the purchase price 5; the first drug sells at 8 (wholesale 7, member 7.5,
// preset 1 at 6, preset 2 empty), the others at 10.
class StockPickerFixture
{
public:
    StockPickerFixture();

    AccountSetFixture &set() { return m_set; }
    SocketConnection &connection() { return m_set.connection(); }

    int drugOf(int stockId);
    // An open line of a till's bill in SaleTemp.
    void addSaleTempLine(const QString &billId, int stockId, double amount);

    // The keys in a result's column, sorted, for comparing with a list of cases.
    static QList<int> keys(const ResultSet &result, const QString &column);

private:
    AccountSetFixture m_set;
};

} // namespace qwn::test
