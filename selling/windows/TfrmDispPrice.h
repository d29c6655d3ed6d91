#pragma once

#include "common/widgets/WindowContext.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;

// "价格查询": the reference prices of a line's drug and what the order's customer paid for it
// before. A double click on a price or on a history row hands that price to the order for the
// target row and closes; "返 回" and Esc close without change.
class TfrmDispPrice : public QDialog
{
    Q_OBJECT

public:
    struct Target
    {
        int row = 0;          // FTargetRow
        int drugId = 0;
        QString drugName;
        QString customer;     // the customer box's trimmed text; empty: no history
        int customerId = 0;
    };
    TfrmDispPrice(const WindowContext &context, const Target &target, QWidget *owner);

    int FTargetRow = 0;
    // Receives the chosen price text for FTargetRow.
    std::function<void(int row, const QString &price)> priceChosen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QString &price);
    void load(const Target &target);

    WindowContext m_context;
    QLabel *m_drugName;
    QGroupBox *m_historyBox;
    ClientDataSet *m_history;
    DataGrid *m_historyGrid;
    QList<QLineEdit *> m_prices;
};

} // namespace qwn
