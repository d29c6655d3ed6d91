/*
 * The drug picker dialog. It lays out the result grid, with the price columns styled by a delegate
 * and rows of unused drugs drawn grey, and it supplies the drug search and list-all SQL to the
 * base dialog. On confirm it either stores the chosen drug's id or refuses a drug still waiting
 * for first-sale approval. pick() runs the dialog modally and returns whatever confirm stored or
 * clearPicked reset.
 */
#include "masterdata/TfrmDruginfoSearch.h"

#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "masterdata/PickerDrugEditor.h"
#include "masterdata/PickerSql.h"
#include "platform/grid/DataGrid.h"

#include <QStyledItemDelegate>
#include <QToolButton>

namespace qwn {

namespace {

// The price columns in blue, the retail price also bold; a grey row stays grey.
class PriceColumnDelegate : public QStyledItemDelegate
{
public:
    PriceColumnDelegate(bool bold, QObject *parent) : QStyledItemDelegate(parent), m_bold(bold) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(m_bold);
        // Blue is used only when the cell has no foreground colour of its own, so a colour already
        // set for that cell wins over the blue.
        if (!index.data(Qt::ForegroundRole).isValid())
            option->palette.setColor(QPalette::Text, Qt::blue);
    }

private:
    bool m_bold;
};

} // namespace

TfrmDruginfoSearch::TfrmDruginfoSearch(const WindowContext &context, QWidget *owner) : SearchPickerDialog(context, owner)
{
    setObjectName(QStringLiteral("frmDruginfoSearch"));
    setWindowTitle(QStringLiteral("药品信息"));
    resize(781, 494);
    auto *add = named<QToolButton>("SpeedButton2", this);
    add->setText(QStringLiteral("新增"));
    add->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(add, &QToolButton::clicked, this, &TfrmDruginfoSearch::addDrug);
    buildLayout({{QStringLiteral("DrugNo"), QStringLiteral("编号"), 70},
                 {QStringLiteral("DrugName"), QStringLiteral("通用名"), 138},
                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                 {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 147},
                 {QStringLiteral("MedicamentType"), QStringLiteral("剂型"), 80},
                 {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 60},
                 {QStringLiteral("RetailMoney"), QStringLiteral("零售价"), 78},
                 {QStringLiteral("TradePrice2"), QStringLiteral("会员价"), 66},
                 GridColumn(QStringLiteral("Drug_id"), QStringLiteral("Drug_id")).hidden(),
                 GridColumn(QStringLiteral("isChecked"), QStringLiteral("isChecked")).hidden(),
                 GridColumn(QStringLiteral("DisUse"), QStringLiteral("DisUse")).hidden()},
                {add});
    // Columns 6 and 7 follow the order passed to buildLayout: RetailMoney, drawn bold, and
    // TradePrice2, drawn plain.
    m_grid->setItemDelegateForColumn(6, new PriceColumnDelegate(true, m_grid));
    m_grid->setItemDelegateForColumn(7, new PriceColumnDelegate(false, m_grid));
    // A drug no longer used shows grey; a value that cannot be read keeps the standard colours.
    m_grid->setRowColor([this](int row) {
        const int field = m_result->fieldIndex(QStringLiteral("DisUse"));
        const QVariant value = field < 0 ? QVariant() : m_result->value(row, field);
        const QString text = value.toString().trimmed();
        bool number = false;
        const int disUse = text.toInt(&number);
        // A numeric DisUse greys the row when it is non-zero, so "1" is grey and "0" is not. Any
        // other text greys it only when it is "true" in any case. A missing field gives empty
        // text, which is neither a number nor "true", so the row keeps the standard colours.
        const bool grey = number ? disUse != 0 : text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        return grey ? QColor(Qt::gray) : QColor();
    });
}

Sql TfrmDruginfoSearch::searchSql(SearchUse use, const Sql &condition) const
{
    return PickerSql::drugSearch(topRows(use), condition);
}

Sql TfrmDruginfoSearch::listAllSql(const Sql &columns) const
{
    return PickerSql::drugListAll(columns);
}

std::optional<PickedDrug> TfrmDruginfoSearch::pick()
{
    // The exec() result is ignored; the answer is whatever confirm() or clearPicked() left in
    // m_picked.
    exec();
    return m_picked;
}

void TfrmDruginfoSearch::clearPicked()
{
    m_picked.reset();
}

void TfrmDruginfoSearch::confirm()
{
    // With no open or non-empty result, nothing is picked and the dialog stays open, because it
    // neither accepts nor rejects.
    if (!m_result->active() || m_result->isEmpty()) {
        clearPicked();
        return;
    }
    // Only an isChecked of exactly "0" after trimming refuses the drug; an empty value or any
    // other value lets it through. A refusal also closes the dialog.
    if (m_result->fieldByName(QStringLiteral("isChecked")).asString().trimmed() == QStringLiteral("0")) {
        MessageService::notice(QStringLiteral("此药品还没有进行首营审批操作，只有进行了首营审批操作的药品才能零售。"), this);
        clearPicked();
        QDialog::reject();
        return;
    }
    // Drug_id is narrowed to int for the returned PickedDrug.
    m_picked = PickedDrug{int(m_result->fieldByName(QStringLiteral("Drug_id")).asInteger())};
    accept();
}

void TfrmDruginfoSearch::addDrug()
{
    // The editor is handed the current result set, so it can work from the row under the cursor.
    openPickerDrugEditor(m_context, this, *m_result);
}

} // namespace qwn
