#pragma once

#include "inventory/CountEntryWindow.h"

namespace qwn {

// 库存盘点录入表, 方式2: the plain count entry; moving across a line or double-clicking it marks it.
class Tfrmpd_inputtable : public CountEntryWindow
{
public:
    Tfrmpd_inputtable(const WindowContext &context, const QString &warehouse, QWidget *parent = nullptr)
        : CountEntryWindow(context, Form::Way2, warehouse, parent)
    {
    }
};

} // namespace qwn
