/*
 * Drug picker of the purchase plan: it searches the drug list through PlanPick, colours
 * never-bought drugs, proposes a planned quantity from the current row and returns the chosen drug
 * with that quantity. The category button replaces the list with one category's drugs. The
 * quantity box follows the grid: each reset of the result and each move of the current row
 * rewrites it, so a quantity typed by hand is lost when the row changes.
 */
#include "purchasing/TfrmDruginfoSearchCaiGou.h"

#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/PickerSearchBox.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "purchasing/PlanPick.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>

namespace qwn {

TfrmDruginfoSearchCaiGou::TfrmDruginfoSearchCaiGou(const WindowContext &context, QWidget *owner) : SearchPickerDialog(context, owner)
{
    setObjectName(QStringLiteral("frmDruginfoSearchCaiGou"));
    setWindowTitle(QStringLiteral("药品信息"));
    resize(800, 494);
    auto *quantityLabel = new QLabel(QStringLiteral("计划进货数量"), this);
    m_quantity = named<QSpinBox>("edtincount", this);
    // Starts at 1 so a drug can be taken without typing; 0 is allowed here but refused in
    // confirm().
    m_quantity->setRange(0, 99999999);
    m_quantity->setValue(1);
    quantityLabel->setBuddy(m_quantity);

    buildLayout({GridColumn(QStringLiteral("Drug_id"), QStringLiteral("Drug_id")).hidden(),
                 {QStringLiteral("DrugNo"), QStringLiteral("编号"), 70},
                 {QStringLiteral("DrugName"), QStringLiteral("通用名"), 150},
                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                 {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 150},
                 GridColumn(QStringLiteral("RetailMoney"), QStringLiteral("零售价"), 70, QStringLiteral("0.00")).styled(Qt::blue, true),
                 GridColumn(QStringLiteral("LowLevel"), QStringLiteral("下限"), 50).styled(Qt::blue, false),
                 {QStringLiteral("UpperLevel"), QStringLiteral("上限"), 50},
                 {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 45},
                 {QStringLiteral("instocktotal"), QStringLiteral("当前库存"), 65}},
                {quantityLabel, m_quantity});
    // A drug that was never bought shows red.
    m_grid->setRowColor([this](int row) {
        // The column is looked up for each row; when the result has no instocktotal column, no row
        // turns red.
        const int field = m_result->fieldIndex(QStringLiteral("instocktotal"));
        return field >= 0 && m_result->value(row, field).toDouble() == -1 ? QColor(Qt::red) : QColor();
    });

    // Added as a trailing action inside the search box's own edit, so the button sits in the box.
    auto *category = m_box->edit()->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    category->setObjectName(QStringLiteral("EdtPY_CodeButton"));
    category->setToolTip(QStringLiteral("选择分类"));
    connect(category, &QAction::triggered, this, &TfrmDruginfoSearchCaiGou::pickCategory);

    auto *status = named<QStatusBar>("StatusBar1", this);
    status->setSizeGripEnabled(false);
    status->showMessage(QStringLiteral("*注:当前库存为-1,表示未曾采购!"));
    layout()->addWidget(status);

    // Both signals lead to suggestQuantity, which reads the current record.
    connect(m_result, &ClientDataSet::reset, this, &TfrmDruginfoSearchCaiGou::suggestQuantity);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmDruginfoSearchCaiGou::suggestQuantity);
}

// The search use is ignored: every search goes through PlanPick::searchSql with the condition
// alone.
Sql TfrmDruginfoSearchCaiGou::searchSql(SearchUse, const Sql &condition) const
{
    return PlanPick::searchSql(condition);
}

// The column list is ignored; listing all shows PlanPick's first drugs.
Sql TfrmDruginfoSearchCaiGou::listAllSql(const Sql &) const
{
    return PlanPick::firstDrugsSql();
}

std::optional<PlannedDrug> TfrmDruginfoSearchCaiGou::pick()
{
    exec();
    return m_picked;
}

void TfrmDruginfoSearchCaiGou::clearPicked()
{
    m_picked.reset();
}

void TfrmDruginfoSearchCaiGou::pickCategory()
{
    Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
    // Leaving the category picker without a choice keeps the current list.
    if (const std::optional<CategoryNode> node = picker.pick())
        openResult(PlanPick::categorySql(node->code));
}

void TfrmDruginfoSearchCaiGou::suggestQuantity()
{
    // With no current record (recNo below 1), the quantity is left as it is.
    if (!m_result->active() || m_result->isEmpty() || m_result->recNo() < 1)
        return;
    m_quantity->setValue(PlanPick::suggestedQuantity(m_result->fieldByName(QStringLiteral("UpperLevel")).asFloat(),
                                                     m_result->fieldByName(QStringLiteral("instocktotal")).asFloat()));
}

void TfrmDruginfoSearchCaiGou::confirm()
{
    if (!m_result->active() || m_result->isEmpty()) {
        clearPicked();
        return;
    }
    // The box cannot go below 0, so this refuses only a quantity of 0 and keeps the dialog open
    // with the box selected.
    if (m_quantity->value() <= 0) {
        MessageService::notice(QStringLiteral("请输入计划进货数量!"), this);
        m_quantity->setFocus();
        m_quantity->selectAll();
        return;
    }
    const auto text = [this](const char *field) { return m_result->fieldByName(QLatin1String(field)).asString(); };
    PlannedDrug drug;
    drug.quantity = m_quantity->value();
    drug.drugNo = text("DrugNo");
    drug.drugName = text("DrugName");
    drug.drugUnit = text("DrugUnit");
    drug.drugSpec = text("DrugSpec");
    drug.manufacturer = text("Manufacturer");
    drug.retailPrice = m_result->fieldByName(QStringLiteral("RetailMoney")).asFloat();
    // The tax rate is read from the result's shlv field, which the grid does not show.
    drug.taxRate = text("shlv");
    drug.drugId = int(m_result->fieldByName(QStringLiteral("Drug_id")).asInteger());
    m_picked = drug;
    accept();
}

} // namespace qwn
