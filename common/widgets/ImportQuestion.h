#pragma once

class QString;
class QWidget;

namespace qwn {

struct ImportOutcome;

// The question a spreadsheet import asks first, with its 30-second countdown: "仅导入新的数据"
// answers MsgYes, "导入并更新数据" MsgNo, "返   回" and the countdown running out MsgCancel,
// and closing the box by its title bar MsgClosed.
int askImportMode();

// The closing message of an import: the count and, when rows were left out, how many for each
// reason, with every such row under "详细>>>". keyTitle names the key column ("会员卡号").
void showImportOutcome(const ImportOutcome &outcome, const QString &keyTitle, QWidget *parent);

} // namespace qwn
