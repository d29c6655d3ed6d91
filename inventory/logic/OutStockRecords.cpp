#include "inventory/OutStockRecords.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"

namespace qwn {

QString outStockRecordsSql(const OutStockRecordFilter &filter)
{
    const QString all = QStringLiteral("全部");
    QString sql = QStringLiteral("Select * from ViewStockOutinfoNote Where StockOutDate>=")
                  + dateLiteral(filter.start) + QStringLiteral(" and StockOutDate<=")
                  + dateLiteral(filter.end);
    const auto add = [&sql](const QString &condition) { sql += QStringLiteral(" and ") + condition; };
    const auto like = [](const QString &text) { return likeStartLiteral(text.trimmed()); };
    if (!filter.pinyin.trimmed().isEmpty())
        add(QStringLiteral("Upper(PY_Code) like ") + likeStartLiteral(filter.pinyin.trimmed(), filter.likePrefix));
    if (!filter.drugName.trimmed().isEmpty())
        add(QStringLiteral("DrugName like ") + like(filter.drugName));
    if (filter.drugType.trimmed() != all)
        add(QStringLiteral("DrugType=") + sqlTextLiteral(filter.drugType.trimmed()));
    if (filter.drugKind.trimmed() != all)
        add(QStringLiteral("DrugKind=") + sqlTextLiteral(filter.drugKind.trimmed()));
    if (!filter.outType.trimmed().isEmpty())
        add(QStringLiteral("StockOutType=") + sqlTextLiteral(filter.outType.trimmed()));
    if (!filter.receiver.trimmed().isEmpty())
        add(QStringLiteral("name like ") + like(filter.receiver));
    if (!filter.oldSupplier.trimmed().isEmpty())
        add(QStringLiteral("oldname like ") + like(filter.oldSupplier));
    if (!filter.reason.trimmed().isEmpty())
        add(QStringLiteral("ActionMemo like ") + like(filter.reason));
    if (!filter.invoiceNo.trimmed().isEmpty())
        add(QStringLiteral("InVoiceNo<>") + sqlTextLiteral(filter.invoiceNo.trimmed()));
    return sql;
}

} // namespace qwn
