#include "common/ExportDataSetToExcel.h"

#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/FieldValue.h"
#include "platform/services/MessageService.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/XlsxWriter.h"

namespace qwn {

namespace {

constexpr int kTitleRow = 0;
constexpr int kTitleColumn = 1;
constexpr int kHeadingRow = 2;
constexpr int kFirstRecordRow = 3;

// Numbers and dates go in as such, so that the sheet can count with them, an amount shown to the
// cent as the windows show it; texts stay texts whatever digits they hold.
void writeField(XlsxWriter &sheet, int sheetRow, int column, const ClientDataSet &dataSet, int row, int field, bool money)
{
    const QVariant value = dataSet.value(row, field);
    if (value.isNull())
        return;
    try {
        switch (dataSet.fieldKind(field)) {
        case FieldKind::Integer:
        case FieldKind::Float:
            sheet.setNumber(sheetRow, column, FieldValue::toFloat(value), money ? QStringLiteral("0.00") : QString());
            return;
        case FieldKind::DateTime: {
            const QDateTime moment = FieldValue::toDateTime(value);
            if (moment.isValid()) {
                sheet.setDateTime(sheetRow, column, moment);
                return;
            }
            break;
        }
        case FieldKind::Text:
        case FieldKind::Blob:
            break;
        }
    } catch (const DataError &) {
        // a stored value that is no number or date goes in as its text
    }
    sheet.setText(sheetRow, column, dataSet.text(row, field));
}

} // namespace

bool exportDataSetToExcel(ClientDataSet *dataSet, const QString &fileName, const QString &title, const QStringList &moneyFields)
{
    XlsxWriter sheet;
    sheet.setFontSize(10);
    const bool open = dataSet->active();
    const int fields = open ? dataSet->fieldCount() : 0;
    // Our datasets carry no display labels apart from their field names.
    const QStringList names = open ? dataSet->fieldNames() : QStringList();
    for (int column = 0; column < fields; ++column)
        sheet.setText(kHeadingRow, column, names.at(column));
    QList<bool> money;
    for (int column = 0; column < fields; ++column)
        money << moneyFields.contains(names.at(column), Qt::CaseInsensitive);
    const int records = open ? dataSet->recordCount() : 0;
    for (int row = 0; row < records; ++row) {
        for (int column = 0; column < fields; ++column)
            writeField(sheet, kFirstRecordRow + row, column, *dataSet, row, column, money.at(column));
    }
    // Fitted before the title goes in, so a long title does not widen the second column.
    sheet.fitColumns();
    sheet.setText(kTitleRow, kTitleColumn, title);
    try {
        sheet.save(fileName);
    } catch (const SheetError &e) {
        MessageService::error(e.message());
        return false;
    }
    MessageService::box(QStringLiteral("数据成功导出") + fileName, QStringLiteral("Hello"), MessageButtons::Ok,
                        MessageIcon::Information);
    return true;
}

} // namespace qwn
