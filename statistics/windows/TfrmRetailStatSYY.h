#pragma once

#include "statistics/TfrmRetailStat.h"

namespace qwn {

// 收银员销售明细查询: the sales query restricted to the logged-in cashier's own sales. Enter
// anywhere in the window moves on to the next control.
class TfrmRetailStatSYY : public TfrmRetailStat
{
    Q_OBJECT

public:
    explicit TfrmRetailStatSYY(const WindowContext &context, QWidget *parent = nullptr);
};

} // namespace qwn
