/*
 * Adds or changes one drug record. Four tab pages are built from tables of BoxDef entries. Each
 * control is stored in m_fields under its column, and record and fill walk that map to move values
 * between the controls and a DrugRecord. The opener fills the lists with FillNewDrugFormLists,
 * sets a mode with setSaveMode, and fills or resets the boxes before running the dialog. On save,
 * DrugSaving either refuses, and the offending box or the category picker comes up, or it
 * succeeds. Success refreshes the opener's list and then closes, or starts another add. Focus
 * leaving watched boxes drives the pinyin code, number checks and the duplicate-number warning.
 */
#include "masterdata/TfrmAddDrugInfo.h"

#include "common/LookupLists.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryChoice.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/DrugNumbering.h"
#include "masterdata/DrugPinyin.h"
#include "masterdata/InsuranceCatalogue.h"
#include "masterdata/TfrmTypeSearch.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QToolTip>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

// One box of a page. The column keys both m_fields and the DrugRecord, the name becomes the
// widget's object name, and the control picks the widget makeControl builds.
struct TfrmAddDrugInfo::BoxDef
{
    // Line and Number make line edits, and Number boxes are also checked on leaving. List is an
    // editable combo and Pick a fixed combo whose position is stored. Display is a disabled
    // editable combo. Date makes a date edit and Tick a check box.
    enum Control { Line, Number, List, Pick, Display, Date, Tick };
    const char *column;
    const char *name;
    QString caption;
    Control control = Line;
};

namespace {

using BoxDef = TfrmAddDrugInfo::BoxDef;

const QString kModule = QStringLiteral("药品字典管理");
const QString kHave = QStringLiteral("有");
const QDate kDateOrigin(1899, 12, 30); // an empty date opens here, as in the other editors

// Entries are placed in this order three to a row, so inserting one shifts every later box on the
// page.
QList<BoxDef> pageADefs()
{
    return {{"DrugNo", "edtDrugNo", QStringLiteral("药品编号")},
            {"PY_Code", "EdtPY_Code", QStringLiteral("拼音码")},
            {"DrugName", "EdtDrugName", QStringLiteral("通用名")},
            {"SecondName", "EdtSecondName", QStringLiteral("商品名")},
            {"DrugSpec", "EdtSpec", QStringLiteral("规格")},
            {"DrugUnit", "CmbDrugUnit", QStringLiteral("单位"), BoxDef::List},
            {"Item_Code", "EdtItemCode", QStringLiteral("条形码")},
            {"DrugKind", "CmbDrugKind", QStringLiteral("类型"), BoxDef::List},
            {"PassNo", "EdtPassNo", QStringLiteral("批准文号"), BoxDef::List},
            {"MedicamentType", "CmbMedicamentType", QStringLiteral("剂型"), BoxDef::List},
            {"RegisterNO", "CmbRegisterNO", QStringLiteral("注册商标"), BoxDef::List},
            {"AllowNo", "CmbAllowNo", QStringLiteral("合格证"), BoxDef::List},
            {"ValidTime", "EdtValidTime", QStringLiteral("效期(月)"), BoxDef::Number},
            {"UpperLevel", "edtUpperLevel", QStringLiteral("库存上限"), BoxDef::Number},
            {"LowLevel", "EdtLowLevel", QStringLiteral("库存下限"), BoxDef::Number},
            {"Manufacturer", "EdtManufacturer", QStringLiteral("生产企业"), BoxDef::List},
            {"DrugApply", "EdtDrugApply", QStringLiteral("适用症状")},
            {"ShelfNumber", "edtShelfNumber", QStringLiteral("货架号")},
            {"QuYu", "cmbQuYu", QStringLiteral("区域"), BoxDef::List},
            {"RetailMoney", "edtRetailMoney", QStringLiteral("零售价"), BoxDef::Number},
            {"TradePrice", "edtTradePrice", QStringLiteral("批发价"), BoxDef::Number},
            {"TradePrice2", "edtTradePrice2", QStringLiteral("会员价"), BoxDef::Number},
            {"DeDuctMoney", "edtDeDuctMoney", QStringLiteral("提成价"), BoxDef::Number},
            {"ReturnMoney", "edtReturnMoney", QStringLiteral("返利价")},
            {"Retail1", "edtRetail1", QStringLiteral("预售价1"), BoxDef::Number},
            {"Retail2", "edtRetail2", QStringLiteral("预售价2"), BoxDef::Number},
            {"Retail3", "edtRetail3", QStringLiteral("预售价3"), BoxDef::Number},
            {"Retail4", "edtRetail4", QStringLiteral("预售价4"), BoxDef::Number},
            {"ShlV", "edtShlV", QStringLiteral("税率(%)"), BoxDef::Number},
            {"yhfs", "cmbYHFS", QStringLiteral("养护方式"), BoxDef::Pick},
            {"gspys", "cmbGSPYS", QStringLiteral("GSP验收类型"), BoxDef::Pick}};
}

// The three Display combos are filled only by pickCategory. The ticks carry their own captions and
// so get no label.
QList<BoxDef> pageBDefs()
{
    return {{"DrugType", "CmbDrugType", QStringLiteral("父类"), BoxDef::Display},
            {"DrugType1", "CmbDrugType1", QStringLiteral("子类"), BoxDef::Display},
            {"DrugType2", "CmbDrugType2", QStringLiteral("孙类"), BoxDef::Display},
            {"DrugNation", "CBxDrugNation", QStringLiteral("进口"), BoxDef::Tick},
            {"IsSpecial", "CBxIsSpecial", QStringLiteral("特殊"), BoxDef::Tick},
            {"NotZk", "cbxNotzk", QStringLiteral("不打折"), BoxDef::Tick},
            {"DisUse", "edtDisUse", QStringLiteral("停用"), BoxDef::Tick},
            {"isTj", "edtIsTJ", QStringLiteral("特价"), BoxDef::Tick}};
}

// 医保类型 drives the catalogue handling: its first item clears the number and name, and taking a
// catalogue row sets the second.
QList<BoxDef> pageCDefs()
{
    return {{"ybbh", "edtybbh", QStringLiteral("医保编号")},
            {"ybmc", "edtybmc", QStringLiteral("医保名称")},
            {"ybflag", "edtybflag", QStringLiteral("医保类型"), BoxDef::List},
            {"zfbl", "edtzfbl", QStringLiteral("自负比例")},
            {"yplb", "edtisOTC", QStringLiteral("药品种别"), BoxDef::Pick}};
}

QList<BoxDef> pageDDefs()
{
    // 录入日期 last: Enter there moves on to the save button.
    return {{"isSy", "edtisSY", QStringLiteral("是否首营"), BoxDef::Tick},
            {"sp_syrq", "edtsp_syrq", QStringLiteral("首营日期"), BoxDef::Date},
            {"Sp_xkzhm", "edtSp_xkzhm", QStringLiteral("许可证号码")},
            {"Sp_xkzxq", "edtSp_xkzxq", QStringLiteral("许可证有效期"), BoxDef::Date},
            {"Sp_yyzzhm", "edtSp_yyzzhm", QStringLiteral("营业执照编号")},
            {"Sp_yyzzxq", "edtSp_yyzzxq", QStringLiteral("营业执照有效期"), BoxDef::Date},
            {"sp_gsphm", "edtsp_gsphm", QStringLiteral("GSP/GMP证书编号")},
            {"sp_gspxq", "edtsp_gspxq", QStringLiteral("GSP/GMP证书有效期"), BoxDef::Date},
            {"sp_htksrq", "edtsp_htksrq", QStringLiteral("合同始"), BoxDef::Date},
            {"sp_htjsrq", "edtsp_htjsrq", QStringLiteral("合同终"), BoxDef::Date},
            {"cflb", "edtcflb", QStringLiteral("类别"), BoxDef::Pick},
            {"lrrq", "edtlrrq", QStringLiteral("录入日期"), BoxDef::Date}};
}

// The price boxes a user's rights may hide, by the name the rights text withholds.
const std::pair<const char *, const char *> kPriceRights[] = {
    {"零售价", "RetailMoney"}, {"会员价", "TradePrice2"}, {"批发价", "TradePrice"}, {"提成价", "DeDuctMoney"},
    {"税率", "ShlV"},          {"预售价1", "Retail1"},    {"预售价2", "Retail2"},   {"预售价3", "Retail3"},
    {"预售价4", "Retail4"}};

// An empty list leaves the box's items as they were.
void fillList(QComboBox *box, const QList<LookupEntry> &entries)
{
    if (entries.isEmpty())
        return;
    box->clear();
    box->addItems(LookupLists::trimmedNames(entries));
}

} // namespace

// The options are read once here, and the duplicate check and the save use them for the dialog's
// whole life.
TfrmAddDrugInfo::TfrmAddDrugInfo(SocketConnection &connection, const LoginState &login, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_login(login), m_options(DrugInfoOptions::read())
{
    setObjectName(QStringLiteral("frmAddDrugInfo"));
    setWindowTitle(QStringLiteral("药品基本资料"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildTopPanel());
    m_pages = named<QTabWidget>("PageControl1", this);
    // Tab indices 0 to 3 match m_pageBoxes and the [A] to [D] markers that applyRights looks for.
    m_pages->addTab(buildPage(0, pageADefs(), 3), QStringLiteral("药品信息【A】"));
    m_pages->addTab(buildPage(1, pageBDefs(), 3), QStringLiteral("辅助信息【B】"));
    m_pages->addTab(buildPage(2, pageCDefs(), 2), QStringLiteral("医保信息【C】"));
    m_pages->addTab(buildPage(3, pageDDefs(), 2), QStringLiteral("其它信息【D】"));
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmAddDrugInfo::updateTabButtons);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buildButtons());

    m_typeCode = named<QLabel>("lType", this);
    m_nodeId = named<QLabel>("L_ID", this);
    m_nodeParent = named<QLabel>("L_PID", this);
    m_nodeLevel = named<QLabel>("L_Leve", this);
    // These labels are never shown. They carry the category code and the tree node's id, parent
    // and level into record().
    for (QLabel *hidden : {m_typeCode, m_nodeId, m_nodeParent, m_nodeLevel})
        hidden->hide();

    // Focus leaving these three boxes, or any number box, reaches eventFilter and then fieldLeft.
    for (const char *column : {"DrugNo", "DrugName", "PY_Code"})
        field(column)->installEventFilter(this);
    for (QLineEdit *box : std::as_const(m_numberBoxes))
        box->installEventFilter(this);
    // The heading follows the generic name as it is typed, until pickCategory puts the category
    // path there.
    connect(qobject_cast<QLineEdit *>(field("DrugName")), &QLineEdit::textChanged, m_topPanel, &QLabel::setText);
    connect(qobject_cast<QLineEdit *>(field("DrugNo")), &QLineEdit::textChanged, this, &TfrmAddDrugInfo::drugNumberEdited);
    // Choosing the first insurance type empties the insurance number and name. BtnRepeatClick's
    // reset of ybflag to index 0 goes through here too.
    connect(qobject_cast<QComboBox *>(field("ybflag")), &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (text == DrugRecord::insuranceTypes().at(0)) {
            setText("ybbh", QString());
            setText("ybmc", QString());
        }
    });
    // The arrow inside the drug number box picks a category and generates the number from it.
    auto *generate = qobject_cast<QLineEdit *>(field("DrugNo"))->addAction(
        QIcon::fromTheme(QStringLiteral("go-down"), style()->standardIcon(QStyle::SP_ArrowDown)), QLineEdit::TrailingPosition);
    generate->setObjectName(QStringLiteral("actGenerateDrugNo"));
    generate->setToolTip(QStringLiteral("按分类生成编号"));
    connect(generate, &QAction::triggered, this, &TfrmAddDrugInfo::GenerateDrugNo);

    // The boxes of texts stop at their columns; lists whose position is stored are no texts.
    QHash<QString, QWidget *> texts;
    // Only columns that DrugRecord knows as text get a length limit. Columns it does not know are
    // skipped.
    for (auto box = m_fields.cbegin(); box != m_fields.cend(); ++box) {
        if (const DrugColumn *column = DrugRecord::column(box.key()); column && column->kind == DrugValueKind::Text)
            texts.insert(box.key(), box.value());
    }
    // If the widths cannot be read, the failure is shown and building the dialog goes on.
    reportDataError(this, [&] { limitToColumnWidths(texts, textColumnWidths(m_connection, QStringLiteral("CommandQuery"), QStringLiteral("DrugInfo"))); });
    entryFields(m_pageBoxes[0]);
    entryFields(m_pageBoxes[3], EnterKey::MovesOn, m_save);
    entryFields({field("ybbh"), field("ybmc"), field("ybflag"), field("yplb")});
    // Rights are applied after every box exists, because they hide price boxes through field().
    applyRights();
    // Sets the step buttons for the starting tab, since currentChanged has not fired yet.
    updateTabButtons();
    // The size is fixed after rights may have hidden tabs and boxes.
    setFixedSize(sizeHint());
}

TfrmAddDrugInfo::~TfrmAddDrugInfo() = default;

QWidget *TfrmAddDrugInfo::buildTopPanel()
{
    auto *panel = named<QWidget>("PanelTop", this);
    m_topPanel = named<QLabel>("PanelCur_Type_Name", panel);
    m_topPanel->setAlignment(Qt::AlignCenter);
    makeHeading(m_topPanel, 3);
    m_prior = namedButton(QStringLiteral("&P"), "btnPrior", panel);
    m_next = namedButton(QStringLiteral("&N"), "btnNext", panel);
    connect(m_prior, &QPushButton::clicked, this, [this] { stepTab(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { stepTab(1); });
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_prior);
    row->addWidget(m_topPanel, 1);
    row->addWidget(m_next);
    return panel;
}

// A tab of caption and box pairs, pairsPerRow to a row, in the order of the defs.
QWidget *TfrmAddDrugInfo::buildPage(int tab, const QList<BoxDef> &defs, int pairsPerRow)
{
    // Pages are named TabSheet1 to TabSheet4 from the zero-based tab index.
    auto *page = named<QWidget>(QStringLiteral("TabSheet%1").arg(tab + 1).toLatin1().constData(), this);
    auto *grid = new QGridLayout(page);
    for (int k = 0; k < defs.size(); ++k) {
        const BoxDef &def = defs.at(k);
        QWidget *control = makeControl(def, page);
        m_pageBoxes[tab] << control;
        // With three pairs to a row, entry k = 4 lands in row 1, with its caption in grid column 2
        // and its box in column 3.
        const int row = k / pairsPerRow, column = (k % pairsPerRow) * 2;
        // Tick boxes show their own caption, so they get no label. Their column to the left stays
        // empty.
        if (def.control != BoxDef::Tick) {
            auto *label = new QLabel(def.caption, page);
            label->setBuddy(control);
            grid->addWidget(label, row, column, Qt::AlignRight);
        }
        grid->addWidget(control, row, column + 1);
    }
    // Only the box columns (1, 3, 5) stretch, and the caption columns keep their natural width.
    for (int column = 1; column < pairsPerRow * 2; column += 2)
        grid->setColumnStretch(column, 1);
    // This is a rounded-up division. Page A's 31 entries at three to a row fill rows 0 to 10, so
    // the extra widget goes to row 11.
    int nextRow = (int(defs.size()) + pairsPerRow - 1) / pairsPerRow;
    if (tab == 0) {
        // The prefix works as a link. Releasing the mouse on it puts the prefix into 批准文号 through
        // eventFilter.
        m_passNoPrefix = named<QLabel>("lblPassNoPrefix", page, QStringLiteral("国药准字"));
        m_passNoPrefix->setCursor(Qt::PointingHandCursor);
        m_passNoPrefix->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
        m_passNoPrefix->installEventFilter(this);
        grid->addWidget(m_passNoPrefix, nextRow, 1);
        // The box stays disabled, but record() still reads it and BtnRepeatClick still sets it to
        // 0.
        field("ReturnMoney")->setEnabled(false);
    } else if (tab == 1) {
        auto *pick = namedButton(QStringLiteral("分类设置↓"), "btnTypeSet", page);
        connect(pick, &QPushButton::clicked, this, &TfrmAddDrugInfo::pickCategory);
        grid->addWidget(pick, nextRow, 1);
    } else if (tab == 2) {
        buildInsurancePage(page, grid);
    }
    // A stretch row under the last one keeps the rows at the top of the page.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

void TfrmAddDrugInfo::buildInsurancePage(QWidget *page, QGridLayout *grid)
{
    // Page C's five entries at two to a row fill rows 0 to 2, so the search row goes in row 3 and
    // the catalogue grid in row 4.
    const int row = grid->rowCount();
    m_ybName = named<QLineEdit>("edtYBName", page);
    m_ybPinyin = named<QLineEdit>("edtYBPYJM", page);
    auto *take = namedButton(QStringLiteral("确定"), "btnYBOk", page);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("医保名称查询"), page));
    search->addWidget(m_ybName, 1);
    search->addWidget(new QLabel(QStringLiteral("拼音简码"), page));
    search->addWidget(m_ybPinyin, 1);
    search->addWidget(take);
    grid->addLayout(search, row, 0, 1, 4);
    m_catalogue = new ClientDataSet(&m_connection, QStringLiteral("CommandQuery"), this);
    m_catalogue->setObjectName(QStringLiteral("ybQry"));
    m_catalogueGrid = named<DataGrid>("DBGrid7", page);
    m_catalogueGrid->setDataSet(m_catalogue);
    m_catalogueGrid->setColumns({{QStringLiteral("ypdm"), QStringLiteral("医保编号"), 100},
                                 {QStringLiteral("zwm"), QStringLiteral("医保名称"), 220},
                                 {QStringLiteral("ypcd"), QStringLiteral("曾用名"), 160}});
    m_catalogueGrid->setMultiSelect(false);
    m_catalogueGrid->setMinimumHeight(180);
    grid->addWidget(m_catalogueGrid, row + 1, 0, 1, 4);
    // Each edit with non-blank text reruns the catalogue query. Emptying the box leaves the last
    // result shown.
    connect(m_ybName, &QLineEdit::textChanged, this, [this](const QString &typed) {
        const QString text = typed.trimmed();
        if (!text.isEmpty())
            searchCatalogue(InsuranceCatalogue::byName(text));
    });
    connect(m_ybPinyin, &QLineEdit::textChanged, this, [this](const QString &typed) {
        const QString text = typed.trimmed();
        if (!text.isEmpty())
            searchCatalogue(InsuranceCatalogue::byPinyin(text));
    });
    connect(m_catalogueGrid, &DataGrid::doubleClicked, this, &TfrmAddDrugInfo::takeCatalogueRow);
    connect(take, &QPushButton::clicked, this, &TfrmAddDrugInfo::takeCatalogueRow);
}

QWidget *TfrmAddDrugInfo::makeControl(const BoxDef &def, QWidget *parent)
{
    QWidget *control = nullptr;
    switch (def.control) {
    case BoxDef::Line:
    case BoxDef::Number: {
        auto *line = new QLineEdit(parent);
        if (def.control == BoxDef::Number)
            m_numberBoxes << line;
        control = line;
        break;
    }
    case BoxDef::List:
    case BoxDef::Pick:
    case BoxDef::Display: {
        auto *box = new QComboBox(parent);
        // Only Pick combos are not editable, which is why record and fill treat them by position
        // and not by text.
        box->setEditable(def.control != BoxDef::Pick);
        box->setEnabled(def.control != BoxDef::Display); // only the category picker sets these
        box->setMinimumContentsLength(8);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        control = box;
        break;
    }
    case BoxDef::Date: {
        auto *date = new QDateEdit(parent);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        // The earliest date allowed is the origin that fill shows for an empty or invalid date.
        date->setMinimumDate(kDateOrigin);
        control = date;
        break;
    }
    case BoxDef::Tick:
        control = new QCheckBox(def.caption, parent);
        break;
    }
    control->setObjectName(QLatin1String(def.name));
    // The map is keyed by column, so field(), record() and fill() all reach the box through that
    // name.
    m_fields.insert(QLatin1String(def.column), control);
    return control;
}

QLayout *TfrmAddDrugInfo::buildButtons()
{
    m_addNext = named<QCheckBox>("ckAddNext", this, QStringLiteral("继续新增"));
    // Hidden until setAddNextShown(true). save also checks visibility, so a tick left on a hidden
    // box has no effect.
    m_addNext->hide();
    m_state = named<QLabel>("lState", this, QStringLiteral("修改中..."));
    m_state->setStyleSheet(QStringLiteral("color: red"));
    m_save = namedButton(QStringLiteral("保 存(&S)"), "btnSaveDrugInfo", this);
    m_reset = namedButton(QStringLiteral("重  填(&C)"), "BtnRepeat", this);
    m_back = namedButton(QStringLiteral("返 回(&E)"), "BtnExit", this);
    // Disabled until setSaveMode sets a mode other than None.
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &TfrmAddDrugInfo::save);
    connect(m_reset, &QPushButton::clicked, this, &TfrmAddDrugInfo::BtnRepeatClick);
    connect(m_back, &QPushButton::clicked, this, &TfrmAddDrugInfo::goBack);
    auto *row = buttonRow({m_save, m_reset, m_back});
    // Both are inserted at position 0, so the order ends as 继续新增, then the state label, then the
    // buttons.
    row->insertWidget(0, m_state);
    row->insertWidget(0, m_addNext);
    return row;
}

void TfrmAddDrugInfo::applyRights()
{
    QString rights;
    // If the rights cannot be read, the failure is shown and no tab or price box is hidden.
    if (!reportDataError(this, [&] { rights = getFormRights(m_connection, m_login.FUserID, kModule); }))
        return;
    const char *tabs[] = {"[A]", "[B]", "[C]", "[D]"};
    for (int tab = 0; tab < 4; ++tab) {
        // Any withheld tab hides that tab and disables both step buttons.
        if (rights.contains(QLatin1String(tabs[tab]))) {
            m_pages->setTabVisible(tab, false);
            m_prior->setEnabled(false);
            m_next->setEnabled(false);
        }
    }
    // Each withheld name is found as a substring of the rights text, and the matching box is
    // hidden.
    for (const auto &[withheld, column] : kPriceRights) {
        if (rights.contains(QString::fromUtf8(withheld)))
            field(column)->hide();
    }
}

void TfrmAddDrugInfo::FillNewDrugFormLists()
{
    // Every column passed here is built as a combo, so the cast does not return null for them.
    const auto list = [this](const char *column) { return qobject_cast<QComboBox *>(field(column)); };
    const LookupLists lists(m_connection);
    fillList(list("DrugUnit"), lists.unitsByName());
    fillList(list("DrugKind"), lists.kinds());
    fillList(list("MedicamentType"), lists.dosageFormsByName());
    fillList(list("Manufacturer"), lists.manufacturers());
    fillList(list("PassNo"), lists.reasons());
    fillList(list("QuYu"), lists.zones());
    // The fixed lists are replaced whole every time, unlike the server lists, which fillList keeps
    // when empty.
    const std::pair<const char *, QStringList> fixed[] = {
        {"cflb", DrugRecord::prescriptionTypes()},  {"yhfs", DrugRecord::maintenanceModes()},
        {"gspys", DrugRecord::acceptanceTypes()},   {"ybflag", DrugRecord::insuranceTypes()},
        {"yplb", DrugRecord::drugClasses()},        {"RegisterNO", {kHave, QStringLiteral("无")}},
        {"AllowNo", {kHave, QStringLiteral("无")}}};
    for (const auto &[column, items] : fixed) {
        QComboBox *box = list(column);
        box->clear();
        box->addItems(items);
        // Every fixed list starts at its first item except yplb. That one starts with nothing
        // chosen, so record() stores "-1" for it until a choice is made.
        box->setCurrentIndex(qstrcmp(column, "yplb") == 0 ? -1 : 0);
    }
    // The server lists start with no choice, so their editable text is blank.
    for (const char *column : {"DrugUnit", "DrugKind", "MedicamentType", "Manufacturer", "PassNo", "QuYu"})
        list(column)->setCurrentIndex(-1);
}

void TfrmAddDrugInfo::setSaveMode(DrugSaveMode mode)
{
    m_mode = mode;
    // None disables the save button, and Add or Change enables it.
    m_save->setEnabled(mode != DrugSaveMode::None);
}

void TfrmAddDrugInfo::setStateText(const QString &text)
{
    m_state->setText(text);
}

void TfrmAddDrugInfo::setTypeCode(const QString &code)
{
    m_typeCode->setText(code);
}

void TfrmAddDrugInfo::setTopPanelText(const QString &text)
{
    m_topPanel->setText(text);
}

void TfrmAddDrugInfo::setAddNextShown(bool shown)
{
    m_addNext->setVisible(shown);
    // Hiding the box also unticks it, so a later show starts unticked.
    if (!shown)
        m_addNext->setChecked(false);
}

void TfrmAddDrugInfo::setEntryDate(const QDate &date)
{
    qobject_cast<QDateEdit *>(field("lrrq"))->setDate(date);
}

// Only line edits and combos are set. Date and tick boxes are left unchanged.
void TfrmAddDrugInfo::setText(const char *column, const QString &text)
{
    QWidget *box = field(column);
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setCurrentText(text);
}

QString TfrmAddDrugInfo::text(const char *column) const
{
    QWidget *box = field(column);
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->currentText();
    return QString();
}

DrugRecord TfrmAddDrugInfo::record() const
{
    DrugRecord record;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        QWidget *box = it.value();
        QString value;
        if (auto *line = qobject_cast<QLineEdit *>(box)) {
            value = line->text();
        } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
            // A Pick combo stores its position: the third item gives "2" and no choice gives "-1".
            // List and Display combos store their text.
            value = combo->isEditable() ? combo->currentText() : QString::number(combo->currentIndex());
        } else if (auto *date = qobject_cast<QDateEdit *>(box)) {
            value = dayText(date->date());
        } else if (auto *tick = qobject_cast<QCheckBox *>(box)) {
            value = tick->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        }
        record.setValue(it.key(), value);
    }
    // The hidden labels add the category code and the node's id, parent and level, which have no
    // box of their own.
    record.setValue(QStringLiteral("TypeID"), m_typeCode->text());
    record.setValue(QStringLiteral("id"), m_nodeId->text());
    record.setValue(QStringLiteral("pid"), m_nodeParent->text());
    record.setValue(QStringLiteral("Leve"), m_nodeLevel->text());
    return record;
}

void TfrmAddDrugInfo::fill(const DrugRecord &record)
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString value = record.value(it.key());
        QWidget *box = it.value();
        if (auto *line = qobject_cast<QLineEdit *>(box)) {
            line->setText(value);
        } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
            if (combo->isEditable())
                combo->setCurrentText(value);
            else
                combo->setCurrentIndex(value.toInt() < combo->count() ? value.toInt() : -1);
        } else if (auto *date = qobject_cast<QDateEdit *>(box)) {
            const QDate day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            // A value that does not parse as yyyy-MM-dd, the empty one included, shows the date
            // origin.
            date->setDate(day.isValid() ? day : kDateOrigin);
        } else if (auto *tick = qobject_cast<QCheckBox *>(box)) {
            tick->setChecked(value == QLatin1String("1"));
        }
    }
    m_nodeId->setText(record.value(QStringLiteral("id")));
    m_nodeParent->setText(record.value(QStringLiteral("pid")));
    m_nodeLevel->setText(record.value(QStringLiteral("Leve")));
    // The heading shows the drug name, replacing any category path shown before.
    m_topPanel->setText(record.value(QStringLiteral("DrugName")));
}

void TfrmAddDrugInfo::BtnRepeatClick()
{
    QDate today;
    // The dates are reset to the server's day. If that day cannot be read, nothing at all is
    // reset.
    if (!reportDataError(this, [&] { today = serverNow(m_connection).date(); }))
        return;
    for (QLabel *label : {m_nodeId, m_nodeParent, m_nodeLevel})
        label->clear();
    // The Display combos are cleared here too, although only pickCategory sets them otherwise.
    for (const char *column : {"DrugNo", "PY_Code", "SecondName", "DrugName", "DrugSpec", "DrugUnit", "Item_Code", "DrugType",
                               "DrugType1", "DrugType2", "DrugKind", "PassNo", "MedicamentType", "ybbh", "ybmc", "Manufacturer",
                               "DrugApply", "ShelfNumber", "QuYu", "Sp_xkzhm", "Sp_yyzzhm", "sp_gsphm"})
        setText(column, QString());
    m_topPanel->clear();
    setText("RegisterNO", kHave);
    setText("AllowNo", kHave);
    // The validity defaults to 6 months, and the stock limits and prices below default to 0.
    setText("ValidTime", QStringLiteral("6"));
    for (const char *column : {"UpperLevel", "LowLevel", "RetailMoney", "TradePrice", "TradePrice2", "DeDuctMoney", "ReturnMoney",
                               "Retail1", "Retail2", "Retail3", "Retail4", "ShlV"})
        setText(column, QStringLiteral("0"));
    // Index 0 goes through the ybflag handler, which empties the insurance number and name once
    // more.
    qobject_cast<QComboBox *>(field("ybflag"))->setCurrentIndex(0);
    setText("zfbl", QStringLiteral("1"));
    for (const char *column : {"DrugNation", "IsSpecial", "NotZk", "isSy", "DisUse"})
        qobject_cast<QCheckBox *>(field(column))->setChecked(false);
    for (const char *column : {"sp_syrq", "Sp_xkzxq", "Sp_yyzzxq", "sp_gspxq", "sp_htksrq", "sp_htjsrq", "lrrq"})
        qobject_cast<QDateEdit *>(field(column))->setDate(today);
    if (FOpenMode == 1 && m_dictionaryDelete)
        m_dictionaryDelete->setEnabled(false);
}

void TfrmAddDrugInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show picks the tab and the focus. Later shows keep where the user was.
    if (m_shown)
        return;
    m_shown = true;
    // The first visible tab is chosen, since the rights may have hidden page A.
    for (int tab = 0; tab < m_pages->count(); ++tab) {
        if (m_pages->isTabVisible(tab)) {
            m_pages->setCurrentIndex(tab);
            break;
        }
    }
    if (m_pages->isTabVisible(0))
        field("DrugNo")->setFocus();
}

bool TfrmAddDrugInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // A message box or a dropped-down list in front does not leave the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost while the dialog is hidden, as when it closes, is ignored as well.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && isVisible())
            fieldLeft(watched);
    } else if (watched == m_passNoPrefix && event->type() == QEvent::MouseButtonRelease) {
        auto *passNo = qobject_cast<QComboBox *>(field("PassNo"));
        passNo->setCurrentText(QStringLiteral("国药准字"));
        passNo->setFocus();
        // The cursor goes to the end without selecting, so the user types the number right after
        // the prefix.
        passNo->lineEdit()->end(false);
    }
    // Events are always passed on, so every watched box still handles them itself.
    return QDialog::eventFilter(watched, event);
}

void TfrmAddDrugInfo::fieldLeft(QObject *watched)
{
    if (watched == field("DrugName")) {
        QString code;
        // The code comes from the server from the trimmed name. If that fails, the old code stays.
        if (reportDataError(this, [&] { code = DrugNameToPyCode(m_connection, text("DrugName").trimmed()); }))
            setText("PY_Code", code);
    } else if (watched == field("PY_Code")) {
        // Typed codes are kept in upper case.
        setText("PY_Code", text("PY_Code").toUpper());
    } else if (watched == field("DrugNo")) {
        drugNumberLeft();
    } else if (auto *box = qobject_cast<QLineEdit *>(watched); box && m_numberBoxes.contains(box)) {
        numberBoxLeft(box);
    }
}

void TfrmAddDrugInfo::numberBoxLeft(QLineEdit *box)
{
    // An empty refusal means the text is acceptable.
    const QString refused = DrugSaving::numberRefusal(box->text());
    if (refused.isEmpty())
        return;
    MessageService::notice(refused, this);
    // The box takes the focus back with its text selected, so retyping replaces the refused value.
    focusBox(box, true);
}

void TfrmAddDrugInfo::drugNumberLeft()
{
    const QString number = text("DrugNo").trimmed();
    // The check runs only when adding, only for a non-blank number, and only when the options do
    // not allow repeats.
    if (m_mode != DrugSaveMode::Add || number.isEmpty() || m_options.addRepeat)
        return;
    bool taken = false;
    if (!reportDataError(this, [&] { taken = DrugSaving(m_connection, m_options).numberTaken(number); }) || !taken)
        return;
    // Said beside the box, not in a message box: the user is typing into the next box already,
    // and a box would take those keys. The save refuses the number all the same.
    auto *box = qobject_cast<QLineEdit *>(field("DrugNo"));
    const QString warning = QStringLiteral("此编号已存在，请更换重试！");
    // The tooltip also marks that a warning is showing, and drugNumberEdited reads it.
    box->setToolTip(warning);
    box->setStyleSheet(QStringLiteral("QLineEdit { color: red; }"));
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), warning, box);
}

void TfrmAddDrugInfo::drugNumberEdited()
{
    auto *box = qobject_cast<QLineEdit *>(field("DrugNo"));
    // Without a warning nothing changes. With one, the first edit clears the colour and the tip.
    if (box->toolTip().isEmpty())
        return;
    box->setToolTip(QString());
    box->setStyleSheet(QString());
    QToolTip::hideText();
}

void TfrmAddDrugInfo::focusBox(QWidget *box, bool select)
{
    box->setFocus();
    QLineEdit *line = qobject_cast<QLineEdit *>(box);
    if (auto *combo = qobject_cast<QComboBox *>(box))
        line = combo->lineEdit();
    // After the box's own handling of the focus change under way, which would clear a selection.
    if (line && select)
        QTimer::singleShot(0, line, [line] { line->selectAll(); });
}

void TfrmAddDrugInfo::GenerateDrugNo()
{
    // The picker is shown even with no mode. Its choice is then ignored.
    Tfrmseletreefl picker(m_connection, m_login, this);
    const std::optional<CategoryNode> node = picker.pick();
    if (m_mode == DrugSaveMode::None || !node)
        return;
    // Confirmation is asked only when an existing record already has a number.
    if (m_mode == DrugSaveMode::Change && !text("DrugNo").isEmpty()
        && !MessageService::question(QStringLiteral("修改分类,同时要修改编号,确认吗?"), QStringLiteral("提示"), this))
        return;
    QString number;
    // The number is built from the chosen node's code and id. On failure the box and the node
    // labels keep their values.
    if (!reportDataError(this, [&] { number = nextDrugNumber(m_connection, node->code, node->id); }))
        return;
    setText("DrugNo", number);
    // The node's id, parent and level go to the hidden labels that record() saves.
    m_nodeId->setText(node->id);
    m_nodeParent->setText(node->parentId);
    m_nodeLevel->setText(node->level);
}

void TfrmAddDrugInfo::pickCategory()
{
    TfrmTypeSearch picker(m_connection, this);
    const std::optional<CategoryChoice> choice = picker.pick();
    if (!choice)
        return;
    // The category path replaces the drug name in the heading, and the three Display combos get
    // the three levels.
    m_topPanel->setText(choice->path);
    setText("DrugType", choice->level1);
    setText("DrugType1", choice->level2);
    setText("DrugType2", choice->level3);
    m_typeCode->setText(choice->code);
}

void TfrmAddDrugInfo::searchCatalogue(const Sql &sql)
{
    // Close, command and open all run under one error report, so a failure leaves the catalogue
    // closed.
    reportDataError(this, [&] {
        m_catalogue->close();
        m_catalogue->setCommandText(sql);
        m_catalogue->open();
    });
}

void TfrmAddDrugInfo::takeCatalogueRow()
{
    // There is nothing to take when the catalogue was never opened or found no rows.
    if (!m_catalogue->active() || m_catalogue->isEmpty())
        return;
    const auto value = [this](const char *column) { return m_catalogue->fieldByName(QLatin1String(column)).asString().trimmed(); };
    setText("ybbh", value("ypdm"));
    setText("ybmc", value("zwm"));
    // The second insurance type is set directly, which keeps the handler on ybflag from clearing
    // the number and name just taken.
    setText("ybflag", DrugRecord::insuranceTypes().at(1));
    // A blank 自负比例 becomes 0, while a value already there is kept.
    if (text("zfbl").isEmpty())
        setText("zfbl", QStringLiteral("0"));
    // Catalogue names containing "OTC" choose the first drug class, and all others the second.
    qobject_cast<QComboBox *>(field("yplb"))->setCurrentIndex(value("zwm").contains(QLatin1String("OTC")) ? 0 : 1);
}

void TfrmAddDrugInfo::showTab(int tab)
{
    if (tab >= 0 && m_pages->isTabVisible(tab))
        m_pages->setCurrentIndex(tab);
}

void TfrmAddDrugInfo::stepTab(int step)
{
    int tab = m_pages->currentIndex() + step;
    // Hidden tabs are skipped. From tab 0 with tab 1 hidden, a step of +1 lands on tab 2.
    while (tab >= 0 && tab < m_pages->count() && !m_pages->isTabVisible(tab))
        tab += step;
    // When no visible tab lies in that direction, the current tab stays.
    if (tab >= 0 && tab < m_pages->count())
        m_pages->setCurrentIndex(tab);
}

void TfrmAddDrugInfo::updateTabButtons()
{
    // Visibility depends only on position: the prior button shows past the first tab, the next
    // button before the last.
    m_prior->setVisible(m_pages->currentIndex() > 0);
    m_next->setVisible(m_pages->currentIndex() < m_pages->count() - 1);
}

void TfrmAddDrugInfo::refuse(const DrugRefusal &refusal)
{
    if (refusal.kind == DrugRefusal::Kind::Duplicate)
        MessageService::box(refusal.message, QStringLiteral("重复提示"), MessageButtons::Ok, MessageIcon::Warning, this);
    else
        MessageService::notice(refusal.message, this);
    // A category refusal opens the category picker instead of moving to a box.
    if (refusal.kind == DrugRefusal::Kind::Category) {
        pickCategory();
        return;
    }
    showTab(refusal.tab);
    // A column with no box gives null, and then only the tab changes.
    if (QWidget *box = m_fields.value(refusal.column))
        focusBox(box, refusal.select);
}

void TfrmAddDrugInfo::save()
{
    DrugRecord typed = record();
    DrugRefusal refusal;
    // The checks work on typed in place, so their changes are visible after the call.
    const bool ran = reportDataError(this, [&] { refusal = DrugSaving(m_connection, m_options).save(typed, m_mode, m_stored); });
    // The checks cut the pinyin code and fill empty stock limits, whatever follows.
    for (const char *column : {"PY_Code", "UpperLevel", "LowLevel"})
        setText(column, typed.value(QLatin1String(column)));
    // If the save could not run, its failure has been shown and the dialog stays open in its mode.
    if (!ran)
        return;
    if (refusal) {
        refuse(refusal);
        return;
    }
    // The refresh reads m_mode, so it must run before the mode is reset below.
    refreshOpener();
    const DrugSaveMode saved = m_mode;
    setSaveMode(DrugSaveMode::None);
    m_state->clear();
    // Another add starts only after an add, with 继续新增 shown and ticked.
    if (saved == DrugSaveMode::Add && m_addNext->isVisible() && m_addNext->isChecked()) {
        m_pages->setCurrentIndex(0);
        BtnRepeatClick();
        // The reset leaves the mode at None, so Add is set again to re-enable the save.
        setSaveMode(DrugSaveMode::Add);
        field("DrugNo")->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmAddDrugInfo::refreshOpener()
{
    // Without an opener list there is nothing to refresh.
    if (!m_openerList)
        return;
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        // The drug name is read from the box before any reset for another add.
        DrugSaving::refreshList(*m_openerList, FOpenMode, m_mode, m_stored, text("DrugName"));
    });
}

void TfrmAddDrugInfo::finish()
{
    // 返回, Esc and the title bar all end here: the save is disabled, the state is emptied and the
    // dialog rejects.
    setSaveMode(DrugSaveMode::None);
    m_state->clear();
    QDialog::reject();
}

void TfrmAddDrugInfo::goBack()
{
    finish();
}

void TfrmAddDrugInfo::reject()
{
    finish();
}

// Opens a new, empty add from a picker. The editor is a child of the picker, uses open mode 2 and
// refreshes the picker's list after a save.
void openDrugEditorFromPicker(QWidget *picker, SocketConnection &connection, const LoginState &login, ClientDataSet *pickerList)
{
    auto *editor = new TfrmAddDrugInfo(connection, login, picker);
    editor->FOpenMode = 2;
    editor->setOpenerList(pickerList);
    // If the lists cannot be filled, the editor is deleted without being shown.
    if (!reportDataError(picker, [editor] { editor->FillNewDrugFormLists(); })) {
        delete editor;
        return;
    }
    editor->setSaveMode(DrugSaveMode::Add);
    editor->setStateText(QStringLiteral("添加中..."));
    // The reset comes after the mode is set, so the boxes are emptied and dated from the server's
    // day before the dialog shows.
    editor->BtnRepeatClick();
    editor->setTypeCode(QString());
    editor->setTopPanelText(QString());
    // 继续新增 is hidden, so a save from the picker always closes the editor.
    editor->setAddNextShown(false);
    editor->exec();
}

} // namespace qwn
