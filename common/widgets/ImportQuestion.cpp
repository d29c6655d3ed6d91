/*
 * Wraps the two message boxes of a spreadsheet import: the three-way mode question with its
 * countdown, and the closing report. The report becomes a box with a detail panel only when rows
 * were skipped.
 */
#include "common/widgets/ImportQuestion.h"

#include "common/KeyedRowsImport.h"
#include "platform/services/MessageService.h"

namespace qwn {

int askImportMode()
{
    return ShowMsgBox(QStringLiteral("系统提示:\n       请 选 择 数 据 的 [ 导 入 方 式 ] ！      \n"
                                     "注澺：选择[导入数并更新数据]，则要覆盖原有消费积分！"),
                      QStringLiteral("导入数据"), QString(), MsgBoxThreeButtons, 1, 30, QStringLiteral("仅导入新的数据"),
                      QStringLiteral("导入并更新数据"), QStringLiteral("返   回"));
}

void showImportOutcome(const ImportOutcome &outcome, const QString &keyTitle, QWidget *parent)
{
    // With nothing skipped, a plain notice is enough.
    if (outcome.skipped.isEmpty())
        MessageService::notice(outcome.message(keyTitle), parent);
    else
        ShowMsgBox(outcome.message(keyTitle), QStringLiteral("导入数据"), outcome.detail(keyTitle), MsgBoxOkDetail, 0, -1);
}

} // namespace qwn
