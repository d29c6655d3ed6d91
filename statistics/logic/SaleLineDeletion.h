#pragma once

#include <QString>

namespace qwn {

class ResultSet;
class SocketConnection;

// Deleting a posted sale line corrects the sales figures and everything the sale changed, in one
// transaction with its row in the operation log: a whole-pack line gives its quantity back to its
// batch and its amounts back to the bill's cash row and, for a member, to the member's ledger.
// A split-pack sale is reversed by deleting its split-pack line (the opened pack gets the quantity
// back); the copy of it among the whole-pack lines is only deleted, so it is never reversed twice.
// A failure rolls everything back and is thrown as DataError.
class SaleLineDeletion
{
public:
    explicit SaleLineDeletion(SocketConnection &connection, const QString &userName);

    // Deletes the SaleDetail line; true when it was the copy of a split-pack sale.
    bool deleteSaleLine(int autoIndex);
    // Deletes the PartSaleDetail line.
    void deleteSplitPackLine(int autoIndex);

    static QString reminderAfterSplitCopy();

private:
    struct Line;
    static Line lineFrom(const ResultSet &row);
    void reverseBill(const Line &line);

    SocketConnection &m_connection;
    QString m_userName;
};

} // namespace qwn
