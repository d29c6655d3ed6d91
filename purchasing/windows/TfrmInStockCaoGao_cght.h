#pragma once

#include "common/widgets/DraftPickerDialog.h"
#include "common/widgets/WindowContext.h"

namespace qwn {

// "草稿提取" of the purchase contract: the saved contract drafts; Delete removes one after a
// question.
class TfrmInStockCaoGao_cght : public DraftPickerDialog
{
    Q_OBJECT

public:
    TfrmInStockCaoGao_cght(const WindowContext &context, QWidget *owner);

protected:
    Sql billSql() const override;
    Sql linesSql(const QString &number) const override;
    void deleteCurrent() override;

private:
    WindowContext m_context;
};

} // namespace qwn
