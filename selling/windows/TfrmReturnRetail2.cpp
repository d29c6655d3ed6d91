/*
 * Builds the return till: the point of sale run as TillKind::Return.
 */
#include "selling/TfrmReturnRetail2.h"

namespace qwn {

TfrmReturnRetail2::TfrmReturnRetail2(const WindowContext &context, QWidget *parent) : TfrmRetail2(context, TillKind::Return, parent)
{
}

} // namespace qwn
