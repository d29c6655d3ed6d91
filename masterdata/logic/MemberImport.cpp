#include "masterdata/MemberImport.h"

#include "data/NumberText.h"
#include "masterdata/MemberBatch.h"
#include "masterdata/MemberRecord.h"
#include "platform/sheet/HeadedSheet.h"
#include "platform/sheet/SheetError.h"

#include <cmath>

namespace qwn {

namespace {

// A code is a text of digits that a spreadsheet program may have turned into a number; a rate is
// the share of the price a member pays.
enum class Kind { Text, Code, Float, Integer, Rate };

struct Column
{
    const char *heading;
    const char *name;
    Kind kind;
};

// The Customer columns an import fills, by the headings of the member list; the card number first.
const QList<Column> &columns()
{
    static const QList<Column> all = {
        {"会员卡号", "InsureID", Kind::Code},   {"客户名称", "Name", Kind::Text},          {"编号", "CarID", Kind::Code},
        {"卡类型", "vipname", Kind::Text},      {"备注", "Remark", Kind::Text},            {"折扣率", "Discount", Kind::Rate},
        {"性别", "sex", Kind::Text},            {"身份证", "id", Kind::Code},              {"地址", "Address", Kind::Text},
        {"电话", "Tel", Kind::Code},            {"拼音编码", "PY_Code", Kind::Text},       {"应收款项", "Receive", Kind::Float},
        {"应付款项", "Pay", Kind::Float},       {"信用额度", "Credit", Kind::Float},       {"总消费", "Consume", Kind::Float},
        {"低分", "LowPoint", Kind::Integer},    {"计数", "CountPoint", Kind::Float},       {"积分", "ConsumePoint", Kind::Integer},
        {"使用", "useable", Kind::Integer},
    };
    return all;
}

// The member's rate as the member form and the all-members setting take it: a plain number above 0
// and at most 100. A rate outside it prices every bill of the member below nothing or above its
// price; "1e3" is a spreadsheet's number, never a rate typed.
Sql rate(const QString &cell, qsizetype sheetRow)
{
    double number = 0;
    if (MemberBatch::readDiscount(cell, &number) != MemberBatch::Answer::Fine)
        throw SheetRefusal(QStringLiteral("第%1行[折扣率]列的“%2”不是有效的折扣率，折扣率数值应为：1~100").arg(sheetRow).arg(cell.trimmed()));
    return Sql::number(number);
}

Sql value(const QString &cell, const Column &column, qsizetype sheetRow)
{
    if (column.kind == Kind::Text || column.kind == Kind::Code)
        return cell.isEmpty() ? Sql::null() : Sql::text(cell);
    // A blank figure is the member's as the editor starts it (the rate 100: no discount), not
    // NULL: NULL plus every later bill stays NULL, and the member's consumption and debt would
    // never grow.
    if (cell.trimmed().isEmpty())
        return Sql::number(MemberRecord::storedDefault(QLatin1String(column.name)));
    if (column.kind == Kind::Rate)
        return rate(cell, sheetRow);
    QString text = cell;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    double number = 0;
    const bool read = readNumberText(text, &number);
    if (!read || (column.kind == Kind::Integer && (std::trunc(number) != number || std::abs(number) > 2147483647.0)))
        throw SheetRefusal(QStringLiteral("第%1行[%2]列的“%3”不是有效的数").arg(sheetRow).arg(QString::fromUtf8(column.heading), cell));
    return Sql::number(number);
}

} // namespace

SheetRows MemberImport::read(const QString &path, SheetProgress *progress)
{
    QStringList headings;
    for (const Column &column : columns())
        headings << QString::fromUtf8(column.heading);
    return HeadedSheet::read(path, headings, SheetChoice::Active, progress);
}

CheckedSheet MemberImport::checked(const SheetRows &rows)
{
    QList<int> codes;
    QStringList headings;
    for (qsizetype k = 0; k < columns().size(); ++k) {
        headings << QString::fromUtf8(columns().at(k).heading);
        if (columns().at(k).kind == Kind::Code)
            codes << int(k);
    }
    HeadedSheet::checkCodes(rows, codes, headings);
    CheckedSheet sheet;
    for (const qsizetype r : HeadedSheet::dataRows(rows)) {
        const QStringList cells = rows.at(r);
        const qsizetype sheetRow = r + 2;
        if (cells.constFirst().trimmed() == QStringLiteral("合计")) {
            sheet.skipped.append({sheetRow, cells.constFirst().trimmed(), SkippedRow::Reason::Total, 0, QString()});
            continue;
        }
        QList<Sql> values;
        for (qsizetype k = 0; k < columns().size(); ++k)
            values << value(cells.value(k), columns().at(k), sheetRow);
        sheet.rows.append({sheetRow, cells.constFirst(), Sql::join(values, ",")});
    }
    return sheet;
}

ImportOutcome MemberImport::importNew(SocketConnection &connection, const CheckedSheet &sheet)
{
    QStringList names;
    for (const Column &column : columns())
        names << QLatin1String(column.name);
    return KeyedRowsImport::addNew(connection, QStringLiteral("UserQry"), QStringLiteral("Customer"), names,
                                   QStringLiteral("InsureID"), sheet);
}

} // namespace qwn
