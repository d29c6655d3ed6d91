#pragma once

#include "purchasing/PurchaseBillWindow.h"

#include <QList>
#include <QPair>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qwn {

class Report;
class TVexaStringGrid;

// The stock-in bill "药品采购入库管理": lines typed into the bill grid or taken from a draft or an
// approved contract, posted into stock batches with the supplier's payable. The menu opens it in
// one of two modes by the text of lTitle: "采购入库单" (CR bills, with payable and register) or
// "其它入库单" (QR bills). The statements and the posting live in StockInPosting and
// StockInLookups; this window gathers the bill, asks the questions and shows the outcome.
class TfrmStockCell : public PurchaseBillWindow
{
    Q_OBJECT

public:
    explicit TfrmStockCell(const WindowContext &context);

    bool isPurchase() const;
    // The bill number (billNumber()) is made at show, at each posting attempt and draft saving,
    // after each draft or contract picker.

    // How a prepared purchase list is shown: the modal preview, unless a test looks at it.
    std::function<void(Report &)> showReport;

    void postBill() override; // 入  库(F5)
    void clearBill();       // 清  除(F4), after its question
    void loadContract();    // 选择合同(F6)
    bool saveDraft() override; // 存入草稿(F7); true when the bill was saved
    void loadDraft() override; // 提取草稿(F8)
    void printBill() override; // 补打印, and after a posting with the print box ticked
    void toggleContractMode();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool fillLineFromPicker(StockInLine &line) override;
    void discardStaging() override;
    void emptyBill() override;
    void firstShow() override;

private:
    void buildContractBox();
    void makeBillNumber();
    void resolveImportedLines();
    StockInBill gatherBill() const;
    void putLoadedBill(const LoadedBill &loaded);

    StockInPosting m_posting;
    QLineEdit *m_contractNo;
    QLabel *m_contractMode;
    QWidget *m_contractEllipse;
};

} // namespace qwn
