#pragma once

#include "data/SocketConnection.h"
#include "selling/RetailTill.h"
#include "tests/support/AccountSetFixture.h"

#include <QDateTime>
#include <QString>

namespace qwn::test {

// A shop with two warehouses ("A" id 1, "AB" id 2), two pay ways (现金, 刷卡), and the drugs,
// batches and members a test adds, on a fresh account set; the till's user is the administrator "741".
class TillFixture
{
public:
    TillFixture();

    AccountSetFixture &set() { return m_set; }
    SocketConnection &connection() { return m_set.connection(); }

    // Adds a drug and one batch of it; returns the batch key. validDays counts from today.
    int addBatch(const QString &name, const QString &barCode, double stock, double retail, double inPrice,
                 int validDays = 365, int cabinetId = 1, double memberPrice = 0, bool notZk = false, bool isTj = false);
    // A second batch of an existing drug.
    int addBatchOf(int drugId, double stock, int validDays = 365, int cabinetId = 1);
    int drugOf(int stockId);
    // A member with a card, a discount and a usable flag.
    int addMember(const QString &card, double discount, bool usable = true, int countPoint = 10, double consume = 0);
    // An opened pack of a batch: units left and their price.
    int addOpenPack(int stockId, double units, double price);

    // The batch as the till's look-up returns it.
    StockRow stockRow(int stockId);

    // Many rows at once: `head` ("insert into T (columns) values ") with the rows' value lists.
    void insertMany(const QString &head, const QStringList &values);

    double scalar(const QString &sql);
    QDateTime serverNow();

private:
    AccountSetFixture m_set;
    int m_nextStock = 1;
};

} // namespace qwn::test
