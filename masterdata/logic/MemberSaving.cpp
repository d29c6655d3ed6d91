/*
 * Checks an edited member and writes it to Customer through the CommandQry provider. add and
 * change both run check first, then test the card number against other rows, and only then execute
 * one insert or update; a refusal returns before any statement runs. Both statements are built by
 * walking MemberRecord's column table, and each column's kind decides how its box text becomes an
 * SQL value. An add overwrites receivable, consumption and points with 0, while a change leaves
 * receivable, payable and consumption out of the update.
 */
#include "masterdata/MemberSaving.h"

#include "data/NumberText.h"
#include "data/SocketConnection.h"

#include <cmath>

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

// What a change writes: every column but the balances that sales and collections keep.
bool writtenByChange(const char *column)
{
    return qstrcmp(column, "Receive") != 0 && qstrcmp(column, "Pay") != 0 && qstrcmp(column, "Consume") != 0;
}

// What an add takes from the boxes as they stand: receivable and consumption start at 0.
bool checkedOnAdd(const char *column)
{
    return qstrcmp(column, "Receive") != 0 && qstrcmp(column, "Consume") != 0;
}

// A column's value in SQL; the record has passed check(), so every number reads.
Sql sqlValue(const MemberRecord &record, const MemberRecord::Column &column)
{
    // Every kind works on the trimmed text, so a Text box holding " ab " is stored as ab.
    const QString text = record.text(column.name).trimmed();
    double number = 0;
    qint64 whole = 0;
    switch (column.kind) {
    case MemberRecord::Kind::Text:
        return Sql::text(text);
    case MemberRecord::Kind::Number:
        readNumberText(text, &number);
        return Sql::number(number);
    case MemberRecord::Kind::Points:
        // An empty Points box is written as NULL; a filled one falls through and is read like a
        // Whole column, so " 42 " becomes 42.
        if (text.isEmpty())
            return Sql::null();
        [[fallthrough]];
    case MemberRecord::Kind::Whole:
        MemberSaving::readWhole(text, &whole);
        return Sql::integer(whole);
    case MemberRecord::Kind::Index:
        break;
    }
    // Index: only exactly "1" after trimming sets the bit; "0", "yes" or an empty box clear it.
    return Sql::bit(text == QLatin1String("1"));
}

} // namespace

QString MemberRefusal::message() const
{
    switch (kind) {
    case PinyinEmpty:
        return QStringLiteral("拼音编码不能为空值!");
    case NameEmpty:
        return QStringLiteral("客户名称不能为空值！");
    case CardEmpty:
        return QStringLiteral("会员卡号不能为空值！");
    case NotANumber:
        return QStringLiteral("输入的不是一个有效数量，请重输！");
    case DiscountRange:
        return QStringLiteral("折扣率数值应为：1~100 ");
    case CardTaken:
        return QStringLiteral("此卡号已存在，请更换卡号！");
    case None:
        break;
    }
    return QString();
}

QString MemberSaving::cutPinyinCode(const QString &code)
{
    // The second trim drops a blank that the cut leaves at the end, e.g. 19 letters followed by
    // blanks end up as just the 19 letters.
    return code.trimmed().left(20).trimmed();
}

bool MemberSaving::readWhole(const QString &text, qint64 *value)
{
    double number = 0;
    // Only integral values within ±2147483647 pass: "12" gives 12, while "12.5" and "3000000000"
    // are refused; on refusal *value is left unchanged.
    if (!readPlainNumberText(text, &number, NumberSign::Any) || number != std::trunc(number) || std::abs(number) > 2147483647.0)
        return false;
    *value = qint64(number);
    return true;
}

std::optional<qint64> MemberSaving::points(const QString &consume, const QString &count)
{
    double consumption = 0;
    qint64 perPoint = 0;
    // Example: consumption 250.8 with count 100 gives trunc(2.508) = 2; negatives truncate toward
    // zero, so -250 gives -2. A count of 0 gives nothing instead of dividing.
    if (!readPlainNumberText(consume, &consumption, NumberSign::Any) || !readWhole(count, &perPoint) || perPoint == 0)
        return std::nullopt;
    return qint64(std::trunc(consumption / double(perPoint)));
}

QString MemberSaving::cardTypeRate(const QString &typeName)
{
    const ResultSet rows = m_connection.query(kProvider, Sql("select * from viptype where vipname=") + Sql::trimmedText(typeName));
    // The type is looked up by its trimmed name; no row, or isusehy set to anything but 0, gives
    // "100", otherwise zk is read as a whole number.
    if (rows.rowCount() == 0 || rows.value(0, QStringLiteral("isusehy")).toInt() != 0)
        return QStringLiteral("100");
    return QString::number(rows.value(0, QStringLiteral("zk")).toLongLong());
}

MemberRefusal MemberSaving::check(const MemberRecord &record, Mode mode)
{
    // The required texts are tested in the order pinyin, name, card, so the first empty one takes
    // the focus.
    if (record.text("PY_Code").trimmed().isEmpty())
        return {MemberRefusal::PinyinEmpty, QStringLiteral("PY_Code")};
    if (record.text("Name").trimmed().isEmpty())
        return {MemberRefusal::NameEmpty, QStringLiteral("Name")};
    if (record.text("InsureID").trimmed().isEmpty())
        return {MemberRefusal::CardEmpty, QStringLiteral("InsureID")};
    // Every column is parsed, but a failure only refuses when the column is written in this mode:
    // an add ignores Receive and Consume, which it sets to 0, and a change ignores Receive, Pay
    // and Consume. Text and Index columns are never parsed, and an empty Points box passes.
    for (const MemberRecord::Column &column : MemberRecord::columns()) {
        const bool written = mode == Mode::Add ? checkedOnAdd(column.name) : writtenByChange(column.name);
        const QString text = record.text(column.name);
        double number = 0;
        qint64 whole = 0;
        bool fine = true;
        if (column.kind == MemberRecord::Kind::Number)
            fine = readPlainNumberText(text, &number, NumberSign::Any); // balances may lie below zero
        else if (column.kind == MemberRecord::Kind::Whole || (column.kind == MemberRecord::Kind::Points && !text.trimmed().isEmpty()))
            fine = readWhole(text, &whole);
        if (written && !fine)
            return {MemberRefusal::NotANumber, QLatin1String(column.name)};
    }
    // The rate is the share of the price a member pays, as the all-members setting allows it.
    double rate = 0;
    // A DisCount that cannot be read leaves rate at 0, which the range test refuses; e.g. 0.5 and
    // 100 pass, 0 and 100.5 do not.
    readNumberText(record.text("DisCount"), &rate);
    if (rate <= 0 || rate > 100)
        return {MemberRefusal::DiscountRange, QStringLiteral("DisCount")};
    return {};
}

bool MemberSaving::cardTaken(const QString &card, const std::optional<qint64> &exceptId)
{
    Sql sql = Sql("select Customer_ID from Customer where InsureID=") + Sql::text(card);
    if (exceptId)
        sql += Sql(" and Customer_ID<>") + Sql::key(*exceptId);
    return m_connection.query(kProvider, sql).rowCount() > 0;
}

Sql MemberSaving::insertStatement(const MemberRecord &record)
{
    QList<Sql> names;
    QList<Sql> values;
    for (const MemberRecord::Column &column : MemberRecord::columns()) {
        names << Sql::name(QLatin1String(column.name));
        values << sqlValue(record, column);
    }
    // Names and values come from the same walk over columns(), so both lists line up position by
    // position.
    return Sql("Insert into Customer (") + Sql::join(names, ",") + ") Values (" + Sql::join(values, ",") + ")";
}

Sql MemberSaving::updateStatement(const MemberRecord &record, const StoredMember &stored)
{
    QList<Sql> assignments;
    for (const MemberRecord::Column &column : MemberRecord::columns()) {
        if (writtenByChange(column.name))
            assignments << Sql::name(QLatin1String(column.name)) + "=" + sqlValue(record, column);
    }
    // Without a key the row is found by the card number and name it held when the editor was
    // filled, not by the edited ones.
    const Sql where = stored.id ? Sql(" Where Customer_ID=") + Sql::key(*stored.id)
                                : Sql(" Where InsureID=") + Sql::text(stored.insureId) + " and Name=" + Sql::text(stored.name);
    return Sql("Update Customer Set  ") + Sql::join(assignments, ",") + where;
}

MemberRefusal MemberSaving::add(MemberRecord &record)
{
    if (const MemberRefusal refusal = check(record, Mode::Add); refusal.kind != MemberRefusal::None)
        return refusal;
    // The card is trimmed for the lookup; sqlValue trims it again when the insert is built.
    const QString card = record.text("InsureID").trimmed();
    if (cardTaken(card, std::nullopt))
        return {MemberRefusal::CardTaken, QStringLiteral("InsureID")};
    // A new member has consumed nothing yet, so it has no points either, whatever was typed.
    record.setText("Receive", QStringLiteral("0"));
    record.setText("Consume", QStringLiteral("0"));
    record.setText("ConsumePoint", QStringLiteral("0"));
    // The record is changed before the insert, so the caller sees the zeros that were stored.
    m_connection.execute(kProvider, insertStatement(record));
    return {};
}

MemberRefusal MemberSaving::change(const MemberRecord &record, const StoredMember &stored)
{
    if (const MemberRefusal refusal = check(record, Mode::Change); refusal.kind != MemberRefusal::None)
        return refusal;
    const QString card = record.text("InsureID").trimmed();
    // The lookup runs only when the trimmed card differs from the stored one; an unchanged card is
    // never tested against other rows.
    if (card != stored.insureId.trimmed() && cardTaken(card, stored.id))
        return {MemberRefusal::CardTaken, QStringLiteral("InsureID")};
    m_connection.execute(kProvider, updateStatement(record, stored));
    return {};
}

} // namespace qwn
