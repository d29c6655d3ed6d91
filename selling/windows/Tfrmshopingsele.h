#pragma once

#include "masterdata/SearchPickerDialog.h"
#include "selling/RetailTill.h"

#include <QDateTime>

#include <optional>

namespace qwn {

// 商品选择: the till's batch picker in item entry through the picker. The till puts the typed
// text into the search box and its warehouse keys into FCabinetFilter (none for every warehouse)
// and shows it (pick()), which returns the batch chosen (nothing when none was).
// Expired batches show red and cannot be picked; batches expiring within the warning days show
// fuchsia.
class Tfrmshopingsele : public SearchPickerDialog
{
    Q_OBJECT

public:
    explicit Tfrmshopingsele(const WindowContext &context, QWidget *owner = nullptr);

    QList<int> FCabinetFilter;
    QDateTime FCreatedAt;

    // Shows the picker modally; the batch chosen, nothing when the picker was left without one.
    std::optional<StockRow> pick();
    // The choice of the current or last showing (each showing starts without one).
    std::optional<StockRow> picked() const { return m_picked; }

    void done(int result) override;

protected:
    Sql searchSql(SearchUse use, const Sql &condition) const override;
    Sql listAllSql(const Sql &columns) const override;
    void clearPicked() override;
    void confirm() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QColor rowColor(int row) const;

    int m_warnDays = 0;
    std::optional<StockRow> m_picked;
};

} // namespace qwn
