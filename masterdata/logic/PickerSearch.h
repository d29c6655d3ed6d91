#pragma once

#include "data/Sql.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qwn {

// The drug the drug picker took.
struct PickedDrug
{
    int drugId = 0;
};

// The batch the stock search picker took.
struct PickedBatch
{
    int drugId = 0;
    int stockId = 0;
};

// The server's time when the stock finder was made at start-up: the near-expiry colouring
// counts from it for the whole run.
extern QDateTime gPickerToday;

// The search types of the pickers' search box, by their number (the number is what Ziva.Ini keeps).
enum PickerSearchType {
    SearchPinyin = 0,   // 拼音编码: a prefix of the pinyin code, upper case
    SearchBarCode = 1,  // 条形码: the bar code, exact
    SearchDrugNo = 2,   // 药品编号: a prefix of the drug number
    SearchDrugName = 3, // 通用名: a prefix of the generic name
};

// The caption of a type ("拼音编码" for a number outside 0 to 3).
QString pickerSearchCaption(int type);
// The type F3 moves to: the next one, after 通用名 拼音编码 again.
int nextPickerSearchType(int type);

// The type remembered for the drug and stock pickers together (searchF3/DrugInfoSearch): a value
// that is no number from 0 to 3 reads as 拼音编码.
int storedPickerSearchType();
void storePickerSearchType(int type);

// The condition of a type on a source with PY_Code, Item_Code, DrugNo and DrugName. Every typed
// text (and the workstation's pinyin prefix) is a quoted value, never SQL of its own; a pinyin
// code is trimmed and upper-cased and follows the trimmed prefix.
Sql pickerSearchCondition(int type, const QString &text, const QString &likePrefix);

// The statements of the pickers, without widgets.
namespace PickerSql {

// " and InVoiceNo<>'code'" while the user has a hidden-invoice code, else empty.
Sql hiddenInvoiceCondition(const QString &invoiceNo);

// The columns as a select list ("DrugNo,DrugName"), each a plain name (DataError for any other).
Sql columnList(const QStringList &columns);

// The stock search picker: one type's batches with stock ("Top 200" while typing, "Top 100" for
// each try of the opening cascade), and every batch with stock in the grid's columns; both by
// generic name, then first-expiring first, then batch number.
Sql stockSearch(int top, const Sql &condition, const QString &invoiceNo);
Sql stockListAll(const Sql &columns, const QString &invoiceNo);

// The stock finder: a search (the pinyin search lists approved drugs only; the other types find
// any drug), an empty warehouse or "全部" adding no warehouse condition; the generic-name button;
// the first list of a showing (a new line, or a changed line with or without an amount).
Sql finderSearch(int type, const Sql &condition, const QString &warehouse);
Sql finderByName(const QString &name);
Sql finderFirstList(bool editLine, double pickAmount, int pickStockId);

// The drug picker over the dictionary: no stock and no hidden-invoice condition.
Sql drugSearch(int top, const Sql &condition);
Sql drugListAll(const Sql &columns);

} // namespace PickerSql

} // namespace qwn
