#pragma once

#include "selling/TfrmRetail2.h"

namespace qwn {

// 药品零售退货管理(Pos): the return till. Goods are taken back over the counter on a "TS" bill
// and paid out at checkout; the window is the point of sale on its return page, without split
// packs, held bills or the screen lock.
class TfrmReturnRetail2 : public TfrmRetail2
{
    Q_OBJECT
public:
    explicit TfrmReturnRetail2(const WindowContext &context, QWidget *parent = nullptr);
};

} // namespace qwn
