/*
 * Validates a DrugRecord from the drug editor, turns it into one insert or update on DrugInfo, and
 * refreshes the opener's list afterwards. The path is save() → check() → insertStatement() or
 * updateStatement() → execute. check() edits the record in place and may query for a duplicate
 * drug number. The options decide whether a category is required, whether duplicate numbers are
 * allowed, and whether new drugs start approved. refreshList() is called separately once the save
 * has gone through.
 */
#include "masterdata/DrugSaving.h"

#include "common/GbText.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

#include <QDate>

namespace qwn {

namespace {

// Lengths are counted in GB18030 bytes, where a common hanzi takes two. So 10 hanzi already reach
// 20.
constexpr int kPinyinBytes = 20;
constexpr int kSpecBytes = 20;

const QString kNotANumber = QStringLiteral("输入的不是一个有效的数量！!");

// The output is written only on success, so the caller's default survives a failed parse. For
// example, " 12 " gives 12, while "1.5" returns false and leaves the output untouched.
bool isWholeNumber(const QString &text, qint64 *value = nullptr)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (ok && value)
        *value = number;
    return ok;
}

QString bit(const QString &flag)
{
    // Anything but exactly "1" is written as 0.
    return flag == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
}

// The value of one column as it is put into the statements.
Sql sqlValue(const DrugRecord &record, const DrugColumn &column)
{
    const QString value = record.value(QLatin1String(column.name));
    switch (column.kind) {
    case DrugValueKind::Text:
        return Sql::trimmedText(value);
    case DrugValueKind::Number: {
        double number = 0;
        readNumberText(value, &number); // checked before any statement is made
        return Sql::number(number);
    }
    case DrugValueKind::TextFlag:
        return Sql::text(bit(value));
    case DrugValueKind::Bit:
        return Sql::bit(value == QLatin1String("1"));
    case DrugValueKind::QuotedDigit:
        // ybflag turns its text back into its list position. The other quoted digits clamp to 0 or
        // more: "-1" and "" both become '0'.
        if (qstrcmp(column.name, "ybflag") == 0)
            return Sql::text(QString::number(DrugSaving::insuranceTypeOf(value)));
        return Sql::text(QString::number(qMax<qint64>(0, value.toLongLong())));
    case DrugValueKind::Integer: {
        qint64 number = 0;
        // A failed parse leaves 0, while yplb's "-1" (no choice) is written as -1.
        isWholeNumber(value, &number);
        return Sql::integer(number);
    }
    case DrugValueKind::Date: {
        const QDate date = QDate::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd"));
        // A day the box does not hold is written as an empty text, not as NULL.
        return Sql::text(date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    }
    case DrugValueKind::Approval:
        // Approval yields an empty Sql. insertStatement writes isChecked itself, and
        // updateStatement never assigns it.
        break;
    }
    return Sql();
}

bool hasNode(const DrugRecord &record)
{
    // A non-empty Leve decides whether id, pid and Leve are taken from the record or set to zero
    // on insert, and whether the update assigns them at all.
    return !record.value(QStringLiteral("Leve")).trimmed().isEmpty();
}

} // namespace

StoredDrug StoredDrug::fromCurrentRow(ClientDataSet &list)
{
    StoredDrug stored;
    const auto text = [&list](const char *field) { return list.fieldByName(QLatin1String(field)).asString().trimmed(); };
    stored.drugId = text("Drug_ID");
    stored.drugNo = text("DrugNo");
    stored.name = text("DrugName");
    stored.packing = text("DrugSpec");
    stored.manufacturer = text("Manufacturer");
    return stored;
}

QString DrugSaving::numberRefusal(const QString &typed, const QString &notANumber)
{
    double number = 0;
    // The first try accepts zero or more. The second try tells a negative number from text: "-3"
    // gets the negative message, while "abc" gets the box's own message or the editor's default.
    if (readPlainNumberText(typed, &number, NumberSign::NotNegative))
        return QString();
    if (readPlainNumberText(typed, &number, NumberSign::Any))
        return QStringLiteral("输入的数不能为负数！");
    return notANumber.isEmpty() ? kNotANumber : notANumber;
}

int DrugSaving::insuranceTypeOf(const QString &text)
{
    // indexOf returns -1 for unknown text, which the clamp turns into 0, the first entry. For
    // example, "医保药品" gives 1.
    return qMax(0, int(DrugRecord::insuranceTypes().indexOf(text.trimmed())));
}

DrugRefusal DrugSaving::refuse(const QString &message, const char *column, bool select, DrugRefusal::Kind kind)
{
    DrugRefusal refusal;
    refusal.kind = kind;
    refusal.message = message;
    refusal.column = QLatin1String(column);
    // An unknown column leaves tab at -1. TypeID is listed with tab -1 too, so its refusal names
    // no tab.
    if (const DrugColumn *found = DrugRecord::column(refusal.column))
        refusal.tab = found->tab;
    refusal.select = select;
    return refusal;
}

bool DrugSaving::numberTaken(const QString &drugNo)
{
    // Any matching row counts as taken.
    return m_connection.query(QStringLiteral("CommandQuery"), Sql("Select DrugNO from Druginfo where DrugNO=") + Sql::trimmedText(drugNo)).rowCount()
           > 0;
}

DrugRefusal DrugSaving::check(DrugRecord &record, DrugSaveMode mode, const StoredDrug &stored)
{
    const auto text = [&record](const char *column) { return record.value(QLatin1String(column)).trimmed(); };
    // The cut runs first, so the emptiness check and the statement both see the cut value. It
    // stays cut even when a later check refuses.
    record.setValue(QStringLiteral("PY_Code"), leftGbBytes(text("PY_Code"), kPinyinBytes).trimmed());
    // The spec is measured in bytes: for example, 11 hanzi make 22 bytes and are refused.
    if (toGb18030(text("DrugSpec")).size() > kSpecBytes)
        return refuse(QStringLiteral("规格太长，最多20个字符!"), "DrugSpec");
    // A missing category is refused only when the addCheckType option is off.
    if (!m_options.addCheckType && text("TypeID").isEmpty())
        return refuse(QStringLiteral("当前类型不明，请选择！"), "TypeID", false, DrugRefusal::Kind::Category);
    if (text("DrugName").isEmpty())
        return refuse(QStringLiteral("药品的通用名不能为空。"), "DrugName");
    if (text("PY_Code").isEmpty())
        return refuse(QStringLiteral("药品的拼音编码不能为空."), "PY_Code");
    // Empty limits become "0" before the number checks, so they pass those checks and are saved as
    // zero.
    for (const char *limit : {"UpperLevel", "LowLevel"}) {
        if (text(limit).isEmpty())
            record.setValue(QLatin1String(limit), QStringLiteral("0"));
    }
    const std::pair<const char *, QString> namedChecks[] = {
        {"LowLevel", QStringLiteral("库存下限:输入的不是一个有效的数量!")},
        {"ValidTime", QStringLiteral("有限期:输入的不是一个有效的数量！!")},
        {"zfbl", QStringLiteral("自负比:输入的不是一个有效的数值！!")},
    };
    // These three are checked first, in this order, each with its own message. The loop below
    // re-checks them harmlessly, and gives UpperLevel and the prices the generic message.
    for (const auto &[column, message] : namedChecks) {
        const QString refused = numberRefusal(record.value(QLatin1String(column)), message);
        if (!refused.isEmpty())
            return refuse(refused, column, true);
    }
    // Every other number box too, so that text in a price never reaches the statement.
    for (const DrugColumn &column : DrugRecord::columns()) {
        if (column.kind != DrugValueKind::Number)
            continue;
        const QString refused = numberRefusal(record.value(QLatin1String(column.name)), kNotANumber);
        if (!refused.isEmpty())
            return refuse(refused, column.name, true);
    }
    // A change that keeps its number skips the duplicate query, since the stored number was
    // trimmed when read.
    const bool numberChanged = mode == DrugSaveMode::Add || stored.drugNo != text("DrugNo");
    // With addRepeat on, duplicate drug numbers are saved without asking.
    if (!m_options.addRepeat && numberChanged && numberTaken(text("DrugNo")))
        return refuse(QStringLiteral("此药品编号已存在，请更改！"), "DrugNo", true, DrugRefusal::Kind::Duplicate);
    return DrugRefusal();
}

DrugRefusal DrugSaving::save(DrugRecord &record, DrugSaveMode mode, const StoredDrug &stored)
{
    const DrugRefusal refusal = check(record, mode, stored);
    if (refusal)
        return refusal;
    // The addIgnore option decides whether an inserted drug starts approved.
    const Sql sql = mode == DrugSaveMode::Add ? insertStatement(record, m_options.addIgnore) : updateStatement(record, stored);
    m_connection.execute(QStringLiteral("CommandQuery"), sql);
    // At this point the refusal is None. If execute throws, the exception leaves this function
    // before it returns.
    return refusal;
}

Sql DrugSaving::insertStatement(const DrugRecord &record, bool approved)
{
    const bool node = hasNode(record);
    QList<Sql> names, values;
    for (const DrugColumn &column : DrugRecord::columns()) {
        const QString name = QLatin1String(column.name);
        // Names and values are filled in the same loop, so their positions stay aligned.
        names << Sql::name(name);
        if (column.kind == DrugValueKind::Approval)
            values << (approved ? Sql("'1'") : Sql("'0'"));
        else if (!node && (name == QLatin1String("id") || name == QLatin1String("pid")))
            values << Sql("'0'");
        else if (!node && name == QLatin1String("Leve"))
            values << Sql("0");
        else
            values << sqlValue(record, column);
    }
    return Sql("Insert into DrugInfo (") + Sql::join(names, ",") + ") Values (" + Sql::join(values, ",") + ")";
}

Sql DrugSaving::updateStatement(const DrugRecord &record, const StoredDrug &stored)
{
    // Together the three arrays name every column but isChecked, so an update never changes the
    // approval.
    static const char *const leading[] = {
        "DrugNo",      "PY_Code",     "SecondName", "DrugName",  "DrugSpec",  "DrugUnit",  "Item_Code",  "DrugType",
        "DrugType1",   "DrugType2",   "DrugKind",   "PassNo",    "MedicamentType", "RegisterNO", "AllowNo", "ValidTime",
        "UpperLevel",  "LowLevel",    "DrugNation", "IsSpecial", "Manufacturer", "DrugApply", "ybbh",      "ybmc",
        "ybflag",      "zfbl",        "yplb",       "TypeID",    "RetailMoney", "TradePrice", "TradePrice2", "DeDuctMoney",
        "ReturnMoney", "Retail1",     "Retail2",    "Retail3",   "Retail4",   "ShlV",      "ShelfNumber", "isSy",
        "sp_syrq",     "Sp_xkzhm",    "Sp_xkzxq",   "Sp_yyzzhm", "Sp_yyzzxq", "sp_gsphm",  "sp_gspxq",   "sp_htksrq",
        "sp_htjsrq",   "lrrq",        "cflb"};
    static const char *const node[] = {"id", "pid", "Leve"};
    static const char *const trailing[] = {"DisUse", "NotZk", "isTj", "yhfs", "gspys", "QuYu"};
    QList<Sql> assignments;
    const auto assign = [&](const char *name) {
        // Each name passed here must be one listed in columns(), because the lookup result is
        // dereferenced.
        assignments << Sql::name(QLatin1String(name)) + "=" + sqlValue(record, *DrugRecord::column(QLatin1String(name)));
    };
    for (const char *name : leading)
        assign(name);
    if (hasNode(record)) {
        for (const char *name : node)
            assign(name);
    }
    for (const char *name : trailing)
        assign(name);
    Sql where;
    qint64 id = 0;
    // A numeric stored Drug_ID selects the row by key. Otherwise the row is matched by the four
    // texts read from the list.
    if (isWholeNumber(stored.drugId, &id)) {
        where = Sql(" Where Drug_ID=") + Sql::key(id);
    } else {
        where = Sql(" Where DrugName=") + Sql::text(stored.name) + " and DrugSpec=" + Sql::text(stored.packing) + " and Manufacturer="
                + Sql::text(stored.manufacturer) + " and DrugNo=" + Sql::text(stored.drugNo);
    }
    return Sql("Update  DrugInfo Set ") + Sql::join(assignments, ",") + where;
}

void DrugSaving::refreshList(ClientDataSet &list, int openMode, DrugSaveMode mode, const StoredDrug &stored, const QString &drugName)
{
    const Sql name = Sql::trimmedText(drugName);
    // From a drug picker, only drugs with the saved generic name are listed.
    if (openMode == 2) {
        list.close();
        list.setCommandText(Sql("Select * from DrugInfo where DrugName=") + name);
        list.open();
        return;
    }
    list.close();
    // A change reopens the list with the statement it already had. It then moves to the saved drug
    // only when its id is a whole number.
    if (mode == DrugSaveMode::Change) {
        list.open();
        qint64 id = 0;
        if (isWholeNumber(stored.drugId, &id))
            list.locate(QStringLiteral("Drug_ID"), id);
        return;
    }
    // An add, like any openMode other than 2, lists the drugs whose generic name matches the saved
    // one and moves to the last of them.
    list.setCommandText(Sql("Select * from Druginfo Where drugname=") + name);
    list.open();
    list.last();
}

} // namespace qwn
