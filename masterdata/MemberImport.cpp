/*
 * Turns a member sheet into Customer inserts and runs them. read picks the sheet's columns by
 * heading in the order of columns(). statements turns each kept row into one guarded insert, with
 * value() writing each cell. importNew sends those statements in batches inside one transaction.
 * All three share the column order: index 0, the card number, is both the key for dropping
 * repeated rows and the value the not-exists guard compares.
 */
#include "masterdata/MemberImport.h"

#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "platform/sheet/HeadedSheet.h"
#include "platform/sheet/SheetError.h"

#include <cmath>

namespace qwn {

namespace {

enum class Kind { Text, Float, Integer };

struct Column
{
    const char *heading;
    const char *name;
    Kind kind;
};

// The Customer columns an import fills, by the headings of the member list; the card number first.
const QList<Column> &columns()
{
    // Built once on first use. The heading finds the sheet column, the name is the Customer
    // column, and the kind decides how value() writes the cell.
    static const QList<Column> all = {
        {"会员卡号", "InsureID", Kind::Text},   {"客户名称", "Name", Kind::Text},          {"编号", "CarID", Kind::Text},
        {"卡类型", "vipname", Kind::Text},      {"备注", "Remark", Kind::Text},            {"折扣率", "Discount", Kind::Float},
        {"性别", "sex", Kind::Text},            {"身份证", "id", Kind::Text},              {"地址", "Address", Kind::Text},
        {"电话", "Tel", Kind::Text},            {"拼音编码", "PY_Code", Kind::Text},       {"应收款项", "Receive", Kind::Float},
        {"应付款项", "Pay", Kind::Float},       {"信用额度", "Credit", Kind::Float},       {"总消费", "Consume", Kind::Float},
        {"低分", "LowPoint", Kind::Integer},    {"计数", "CountPoint", Kind::Float},       {"积分", "ConsumePoint", Kind::Integer},
        {"使用", "useable", Kind::Integer},
    };
    return all;
}

// Statements sent to the server in one request; the whole import stays one transaction.
constexpr qsizetype kStatementsPerRequest = 500;

QString value(const QString &cell, const Column &column)
{
    // An empty cell becomes NULL whatever its kind. Other text cells are passed to sqlTextLiteral
    // as they stand.
    if (cell.isEmpty())
        return QStringLiteral("NULL");
    if (column.kind == Kind::Text)
        return sqlTextLiteral(cell);
    // A number loses only its trailing whitespace before parsing. An Integer column also needs a
    // whole value within ±2147483647: "12 " passes as 12, while "12.5" or "3000000000" throws
    // SheetError naming the heading and the raw cell.
    QString text = cell;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    double number = 0;
    const bool read = readNumberText(text, &number);
    if (!read || (column.kind == Kind::Integer && (std::trunc(number) != number || std::abs(number) > 2147483647.0)))
        throw SheetError(QStringLiteral("[%1]列的“%2”不是有效的数").arg(QString::fromUtf8(column.heading), cell));
    return generalNumberText(number);
}

} // namespace

QList<QStringList> MemberImport::read(const QString &path)
{
    QStringList headings;
    for (const Column &column : columns())
        headings << QString::fromUtf8(column.heading);
    return HeadedSheet::read(path, headings);
}

QStringList MemberImport::statements(const QList<QStringList> &rows)
{
    QStringList names;
    for (const Column &column : columns())
        names << QLatin1String(column.name);
    const QString head = QStringLiteral("insert into Customer (") + names.join(QLatin1Char(',')) + QStringLiteral(") select ");
    QStringList result;
    for (const QStringList &cells : HeadedSheet::withDistinctKeys(rows, 0)) {
        if (cells.constFirst().trimmed() == QStringLiteral("合计"))
            continue;
        QStringList values;
        // cells.value(k) gives an empty string for a row shorter than the columns, so its missing
        // trailing cells become NULL.
        for (qsizetype k = 0; k < columns().size(); ++k)
            values << value(cells.value(k), columns().at(k));
        result << head + values.join(QLatin1Char(',')) + QStringLiteral(" where not exists (select * from Customer where InsureID=")
                      + values.constFirst() + QLatin1Char(')');
    }
    return result;
}

qint64 MemberImport::importNew(SocketConnection &connection, const QList<QStringList> &rows)
{
    // Every statement is built before the transaction opens, so a SheetError from a bad cell is
    // thrown before anything is sent.
    const QStringList all = statements(rows);
    const QString provider = QStringLiteral("UserQry");
    qint64 added = 0;
    TransactionScope transaction(connection, provider);
    // Batches of 500 are joined by newlines, e.g. 1203 statements go in requests of 500, 500 and
    // 203, and the counts that execute returns are summed. A throw skips commit().
    for (qsizetype from = 0; from < all.size(); from += kStatementsPerRequest)
        added += connection.execute(provider, all.mid(from, kStatementsPerRequest).join(QLatin1Char('\n')));
    transaction.commit();
    return added;
}

} // namespace qwn
