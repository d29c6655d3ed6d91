#pragma once

#include "wire/ResultSet.h"

#include <QDateTime>

namespace qwn::test {

// A small data packet as the server sends it, with a column of each kind, nulls, mixed-case and
// Chinese texts, and a date at midnight beside one with a time.
inline ResultSet drugPacket()
{
    ResultSet rs;
    rs.columns = {{QStringLiteral("Drug_ID"), QStringLiteral("integer")},
                  {QStringLiteral("DrugNo"), QStringLiteral("varchar(20)")},
                  {QStringLiteral("DrugName"), QStringLiteral("varchar(60)")},
                  {QStringLiteral("Price"), QStringLiteral("float")},
                  {QStringLiteral("ValidTime"), QStringLiteral("DATETIME")},
                  {QStringLiteral("isTj"), QStringLiteral("bit")},
                  {QStringLiteral("Remark"), QStringLiteral("varchar(40)")}};
    const auto row = [&rs](qint64 id, const char *no, const QString &name, const QVariant &price, const QVariant &valid,
                           qint64 tj, const QVariant &remark) {
        rs << QVariant(id) << QVariant(QString::fromUtf8(no)) << QVariant(name) << price << valid
                  << QVariant(tj) << remark;
    };
    row(1, "A01", QStringLiteral("阿司匹林"), 12.5, QStringLiteral("2025-01-31"), 1, QVariant());
    row(2, "a02", QStringLiteral("板蓝根"), 3.0, QStringLiteral("2024-06-30"), 0, QStringLiteral("ok"));
    row(3, "B10", QStringLiteral("穿心莲"), 7.25, QStringLiteral("2026-03-01 08:00:00"), 1, QString(QLatin1String("")));
    row(4, "A011", QStringLiteral("阿莫西林"), QVariant(), QVariant(), 0, QStringLiteral("it's"));
    row(5, "C5", QStringLiteral("VC片"), 0.1, QStringLiteral("2024-06-30"), 0, QStringLiteral("VC"));
    return rs;
}

} // namespace qwn::test
