#pragma once

#include "data/Sql.h"

#include <QString>
#include <QStringList>

namespace qwn {

// The statements of the pickers, without widgets.
namespace PickerSql {

// " and InVoiceNo<>'code'" while the user has a hidden-invoice code, else empty.
Sql hiddenInvoiceCondition(const QString &invoiceNo);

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
