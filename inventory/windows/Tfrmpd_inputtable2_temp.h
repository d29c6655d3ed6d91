#pragma once

#include "inventory/CountEntryWindow.h"

namespace qwn {

// 库存盘点临时录入表: the temporary count sheet, generated from stock for a warehouse or all of
// them, counted like the stock-take and merged into it by 累加 of the count entry.
class Tfrmpd_inputtable2_temp : public CountEntryWindow
{
public:
    explicit Tfrmpd_inputtable2_temp(const WindowContext &context, QWidget *parent = nullptr)
        : CountEntryWindow(context, Form::Temporary, QString(), parent)
    {
    }
};

} // namespace qwn
