#pragma once

#include <QDate>
#include <QString>

#include <array>

namespace qwn {

class SocketConnection;
class Sql;

// One first-supplier review as its boxes hold it: the review date and the ten texts in the
// table's column order (supplier, kinds, the three certificates' bodies and numbers, the two
// opinions).
struct SupplierReview
{
    enum Text { Supperly, DrugKind, Eligible, EligibleNO, Licence, LicenceNo, BusinessLicence, BusinessNO,
                MMQualityIdea, MMManagerIdea, TextCount };
    QDate date;
    std::array<QString, TextCount> texts;
};

// The statements of the first-supplier reviews. Every text is trimmed and quoted.
class FirstSupplierReview
{
public:
    explicit FirstSupplierReview(SocketConnection &connection) : m_connection(connection) {}

    // The stored columns in the order of SupplierReview::Text.
    static const std::array<QString, SupplierReview::TextCount> &columns();

    // Every review, newest first.
    static Sql listStatement();
    // The reviews whose supplier begins with the supplier text and whose kinds begin with the
    // kind text; empty texts select every review.
    static Sql queryStatement(const QString &supplier, const QString &kind);

    // Each throws DataError.
    void add(const SupplierReview &review);
    void change(qint64 id, const SupplierReview &review);
    void remove(qint64 id);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
