#pragma once

// The ways SQLite has of giving the till's first screen of one letter on its own: the first rows of
// the one-letter list (batches in stock of approved drugs whose pinyin code begins with the letter,
// in the till's warehouses, by name, validity date and keys), each forced as a SQLite developer
// would force it: walking the drugs in name order until the rows are there, reading the letter's
// drugs through the pinyin index and sorting their batches, reading every batch and sorting those
// of the letter, or judging the batches of the letter's drugs from the pinyin index before any
// drug's row is read. Which is best depends on the shop: the first where the letter's batches in
// stock are dense in the name order, the others where they are sparse.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace qwn::bench {

struct RawPlan
{
    const char *name;
    QString sql;
};

// `rows` rows (0: the whole list) for a letter, the warehouses' keys (none: every warehouse) and
// the workstation's LIKE prefix ("%" finds the letter anywhere in the code).
inline QList<RawPlan> firstScreenPlans(QChar letter, const QList<int> &cabinets, const QString &likePrefix, int rows)
{
    const QString upper = QString(letter.toUpper());
    // What a batch must be, and what its drug must be beside the letter.
    QString batch = QStringLiteral(" S.InStockTotal>0 and upper(D.PY_Code) like '%1%2%'").arg(likePrefix, upper);
    if (!cabinets.isEmpty()) {
        QStringList keys;
        for (const int key : cabinets)
            keys << QString::number(key);
        batch += QStringLiteral(" and S.Cabinet_ID in (%1)").arg(keys.join(QLatin1Char(',')));
    }
    const QString checked = QStringLiteral(" and D.isChecked='1'");
    const QString columns =
        QStringLiteral("select D.DrugName,S.ValidTime,D.DrugNo,D.DrugSpec,S.InStockTotal,S.CabinetName,D.Manufacturer,S.PasselNO,D.RetailMoney,"
                       "D.PY_Code,D.TradePrice,D.TradePrice2,(select max(ChangeSale) from DrugKind K where K.Name=D.DrugKind) as ChangeSale,"
                       "S.InPrice,S.Stock_ID,S.Drug_ID,D.DrugUnit,D.NotZk,D.isTj from ");
    const QString order = QStringLiteral(" order by D.DrugName,S.ValidTime,D.PY_Code,S.Drug_ID,S.Stock_ID")
                          + (rows > 0 ? QStringLiteral(" limit %1").arg(rows) : QString());
    const QString drugsThenBatches = QStringLiteral(" cross join Stock S on S.Drug_ID=D.Drug_ID where");
    const QString batchesThenDrugs = QStringLiteral("Stock S cross join DrugInfo D on D.Drug_ID=S.Drug_ID where");
    // The pinyin index serves a code's beginning as a range; with a prefix the letter may stand
    // anywhere, and the index is read whole.
    const QString pinyinIndex = QStringLiteral("DrugInfo D indexed by IX_DrugInfo_PY_Code");
    const QString range = likePrefix.isEmpty()
                              ? QStringLiteral(" and D.PY_Code>='%1' and D.PY_Code<'%2'").arg(upper, QString(QChar(letter.toUpper().unicode() + 1)))
                              : QString();
    return {
        {"names in order", columns + QStringLiteral("DrugInfo D indexed by IX_DrugInfo_DrugName") + drugsThenBatches + batch + checked + order},
        {"pinyin index", columns + pinyinIndex + drugsThenBatches + batch + range + checked + order},
        {"batches first", columns + batchesThenDrugs + batch + checked + order},
        // The batches of the letter's drugs judged from the index before any drug's row is read.
        {"letter's batches first", columns + batchesThenDrugs + QStringLiteral(" S.Stock_ID in (select S.Stock_ID from ") + pinyinIndex
                                       + drugsThenBatches + batch + range + QStringLiteral(")") + checked + order},
    };
}

} // namespace qwn::bench
