#pragma once

#include "inventory/CountEntryWindow.h"

namespace qwn {

// 库存盘点录入表, 方式1: the count entry with footers, accumulation (累加) and the plus key.
class Tfrmpd_inputtable2 : public CountEntryWindow
{
public:
    Tfrmpd_inputtable2(const WindowContext &context, const QString &warehouse, QWidget *parent = nullptr)
        : CountEntryWindow(context, Form::Way1, warehouse, parent)
    {
    }
};

} // namespace qwn
