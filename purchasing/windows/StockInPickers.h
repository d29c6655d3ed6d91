#pragma once

#include "common/widgets/DraftPickerDialog.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/SearchPickerDialog.h"
#include "purchasing/SavedBills.h"

#include <optional>

class QLineEdit;
class QToolButton;

namespace qwn {

// The supplier pick list of the purchasing windows into a supplier box: "供应商" with its three
// search fields, the box's text as the first search (by name when a supplier has that name), and
// afterwards the chosen name in the box with the amount owed as its hint (empty when nothing was
// chosen).
void pickSupplierInto(const WindowContext &context, QWidget *owner, QLineEdit *box);

// "草稿提取": the saved stock-in drafts of the window's mode; Delete removes one after a question.
class TfrmInStockCaoGao : public DraftPickerDialog
{
    Q_OBJECT

public:
    TfrmInStockCaoGao(const WindowContext &context, bool purchase, QWidget *owner);

protected:
    Sql billSql() const override;
    Sql linesSql(const QString &number) const override;
    void deleteCurrent() override;

private:
    WindowContext m_context;
    bool m_purchase;
};

// "选择采购合同": approved contracts with lines still to receive, of the supplier in its own box
// (the stock-in's supplier at first, every supplier's while the box is empty).
class TfrmInStockcght : public DraftPickerDialog
{
    Q_OBJECT

public:
    TfrmInStockcght(const WindowContext &context, const QString &supplier, QWidget *owner);
    QLineEdit *supplierBox() const { return m_supplier; }
    void pickSupplier(); // the "..." button

protected:
    Sql billSql() const override;
    Sql linesSql(const QString &number) const override;
    bool linesMayFail() const override { return true; }

private:
    WindowContext m_context;
    QLineEdit *m_supplier;
    QToolButton *m_supplierButton;
};

// "药品采购合同信息": single open lines of approved contracts, for a bill line; pick() returns the
// line chosen. Every search keeps to the stock-in's supplier when it names one.
class TfrmDruginfoSearch_cght : public SearchPickerDialog
{
    Q_OBJECT

public:
    TfrmDruginfoSearch_cght(const WindowContext &context, const QString &supplier, QWidget *owner);

    // Shows the picker modally; the line chosen, nothing when the picker was left without one.
    std::optional<PickedContractLine> pick();
    // The choice of the current or last showing (each showing starts without one).
    std::optional<PickedContractLine> picked() const { return m_picked; }

protected:
    Sql searchSql(SearchUse use, const Sql &condition) const override;
    Sql listAllSql(const Sql &columns) const override;
    void clearPicked() override;
    void confirm() override;

private:
    QString m_supplier;
    std::optional<PickedContractLine> m_picked;
};

} // namespace qwn
