#pragma once

namespace qwn {

// The question a spreadsheet import asks first, with its 30-second countdown: "仅导入新的数据"
// answers MsgYes, "导入并更新数据" MsgNo, "返   回" and the countdown running out MsgCancel,
// and closing the box by its title bar MsgClosed.
int askImportMode();

} // namespace qwn
