#include "masterdata/DictionaryMaintenance.h"

#include "common/GbText.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "masterdata/DrugPartUnits.h"
#include "masterdata/DrugPinyin.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("UserQry");
// Rows written between two commits: each commit waits for the disk, so one per row would make the
// batch over a large dictionary take many minutes.
constexpr int kRowsPerCommit = 500;

qint64 drugKey(ClientDataSet &list)
{
    bool valid = false;
    const qint64 key = list.fieldByName(QStringLiteral("Drug_ID")).asString().trimmed().toLongLong(&valid);
    if (!valid)
        throw DataError(QStringLiteral("药品记录没有有效的编号，拼音生成中止。"));
    return key;
}

// The current row's name split when it reads "word packing", and its pinyin code made anew.
void rewriteCurrentRow(ClientDataSet &list, SocketConnection &connection, const PinyinCodeTable &codes)
{
    const qint64 key = drugKey(list);
    const BatchName batch = BatchName::of(list.fieldByName(QStringLiteral("DrugKind")).asString(),
                                          list.fieldByName(QStringLiteral("DrugName")).asString());
    if (batch.split)
        connection.execute(kProvider, Sql("update druginfo set drugName=") + Sql::text(batch.name) + ",DrugSpec=" + Sql::text(batch.packing)
                                          + " Where Drug_ID=" + Sql::key(key));
    const QString code = leftGbBytes(codes.codeOf(batch.name), 20).trimmed();
    connection.execute(kProvider, Sql("Update DrugInfo Set PY_Code=") + Sql::text(code) + " Where Drug_ID=" + Sql::key(key));
}

} // namespace

BatchName BatchName::of(const QString &kind, const QString &name)
{
    BatchName result{name.trimmed(), QString(), false};
    const QString trimmedKind = kind.trimmed();
    if (trimmedKind == QStringLiteral("中药饮片") || trimmedKind == QStringLiteral("贵细药材"))
        return result;
    const qsizetype blank = result.name.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return result;
    result.packing = result.name.mid(blank + 1).trimmed();
    result.name = result.name.left(blank).trimmed();
    result.split = true;
    return result;
}

void regeneratePinyinCodes(ClientDataSet &list, SocketConnection &connection, const std::function<void()> &afterRow)
{
    if (!list.active() || list.isEmpty())
        return;
    const PinyinCodeTable codes(connection);
    const int last = list.recordCount();
    for (int row = qMax(list.recNo(), 1); row <= last;) {
        TransactionScope scope(connection, kProvider);
        const int end = qMin(last, row + kRowsPerCommit - 1);
        try {
            for (; row <= end; ++row) {
                list.setRecNo(row);
                rewriteCurrentRow(list, connection, codes);
                if (afterRow)
                    afterRow();
            }
        } catch (const DataError &) {
            // The refused statement left nothing; the rows before it keep their new texts.
            try {
                scope.commit();
            } catch (const DataError &) {
                // The refused statement's error, rethrown below, is the one that counts.
            }
            throw;
        }
        scope.commit();
    }
}

void purgeDictionary(SocketConnection &connection)
{
    connection.execute(kProvider, dictionaryPurgeStatement());
}

} // namespace qwn
