/*
 * Previews and exports regulatory GSP records across nine tabbed pages. Each page has its own
 * ClientDataSet and DataGrid, both keyed by Page and built from one PageSetup entry. Pages with a
 * memo get a settings panel whose condition text is loaded and saved through RegulatorUpload, and
 * conditions() gathers all seven memos for every preview and export. The bottom panel holds the
 * period from m_d1 to m_d2, previews the current page, and offers an XML file through
 * RegulatorFile or interface tables through generateInterfaceTables; each successful export is
 * then logged by logGeneration. The drug-stock page adds a candidate grid from which stock records
 * are moved into its exported set.
 */
#include "gsp/TfrmgspUpLoad.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "gsp/RegulatorFile.h"
#include "gsp/RegulatorUpload.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/services/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Text of the wait window shown while a newly selected tab runs its preview query.
const QString kLoading = QStringLiteral("正在加载数据......");
// Date that all three pickers start with; loadPeriod replaces it in m_d0 and m_d1 when a last
// generation exists, and the constructor replaces it in m_d2.
const QDate kNeverGenerated(2007, 11, 26);

// One grid column as written in the setup tables: a Latin-1 field name and a UTF-8 title.
struct Column
{
    const char *field;
    const char *title;
};

// Each column gets a width of 100. A column with an empty title is hidden, as Stock_ID is, so the
// field stays in the data set without being shown.
QList<GridColumn> gridColumns(std::initializer_list<Column> columns)
{
    QList<GridColumn> list;
    for (const Column &column : columns) {
        GridColumn c(QString::fromLatin1(column.field), QString::fromUtf8(column.title), 100);
        list << (column.title[0] ? c : c.hidden());
    }
    return list;
}

} // namespace

// One page of the export: its tab, its memo and builders (when it has them) and its grid.
struct TfrmgspUpLoad::PageSetup
{
    // Key for m_data and m_grids, and the value currentPage() must produce for this page's tab.
    Page page;
    // Object name of the tab page widget.
    const char *tab;
    // Text shown on the tab.
    const char *caption;
    // Also the key in m_memos and the name under which RegulatorUpload loads and saves the
    // condition.
    const char *memo = nullptr; // null: no settings panel
    // Object names of the category and kind combos and of their add buttons; a null category or
    // kind skips that builder.
    const char *category = nullptr, *kind = nullptr, *addCategory = nullptr, *addKind = nullptr;
    const char *save = nullptr, *clear = nullptr;
    // Object name of the page's DataGrid.
    const char *grid = nullptr;
    QList<GridColumn> columns;
    // When set, the settings panel is built and its memo still feeds conditions(), but the panel
    // is hidden.
    bool panelHidden = false;
};

// The order of steps matters: pages are built first so that fillLists finds the combos and
// loadMemos finds the memos, and loadPeriod then overwrites m_d0 and m_d1. The first preview runs
// before currentChanged is connected, so building the tabs triggers no extra query.
TfrmgspUpLoad::TfrmgspUpLoad(const WindowContext &context, QWidget *parent) : TMDIChild(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmgspUpLoad"));
    setWindowTitle(QStringLiteral("数据生成"));
    m_pages = named<QTabWidget>("PageControl1", this);

    // The list order must match the Page values: currentPage() casts the tab index straight to
    // Page, so a reordered entry would preview and withdraw against another page's data set. The
    // trailing true on the maintenance entry sets panelHidden.
    const QList<PageSetup> setups{
        {Page::FirstSuppliers, "TabSheet1", "首营企业", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "DBGrid1",
         gridColumns({{"id", "唯一"}, {"Gys_syrq", "首营日期"}, {"Gys_mc", "首营企业名"}, {"Gys_xkzhm", "许可证编号"},
                      {"Gys_xkzxq", "许可证有效期"}, {"Gys_yyzzhm", "营业执照编号"}, {"Gys_yyzzxq", "营业执照有效期"},
                      {"Gys_qylbjy", "企业类别（生产、经营）"}, {"Gys_jyfw", "生产、经营范围"}, {"Gys_gsphm", "GSP/GMP证书编号"},
                      {"Gys_gspxq", "GSP/GMP证书有效期"}, {"Gys_htksrq", "合同开始日期"}, {"Gys_htjsrq", "合同结束日期"}})},
        {Page::DeviceSuppliers, "TabSheet2", "器械供应商", "qxgys_set", nullptr, "qxgys_lx", nullptr, "SpeedButton14", "Button16", "Button17",
         "DBGridEh7",
         gridColumns({{"Gh_ksghrq", "开始供货日期"}, {"gh_mc", "企业名称"}, {"gh_xkzhm", "许可证编号"}, {"gh_xkzxq", "许可证有效期"},
                      {"gh_yyzzhm", "营业执照编号"}, {"gh_yyzzxq", "营业执照有效期"}, {"gh_yqlbjy", "企业类别（生产、经营可选择"},
                      {"gh_jyfw", "生产、经营范围"}, {"gh_frdb", "法人代表"}, {"gh_zcdz", "注册地址"}, {"gh_scdz", "仓库或生产地址"},
                      {"gh_htqdrq", "合同签订日期"}, {"gh_lxr", "联系人"}, {"gh_lxdh", "联系电话"}})},
        {Page::FirstDrugs, "TabSheet3", "首营品种", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "DBGrid3",
         gridColumns({{"sp_syrq", "首营日期"}, {"sp_tym", "通用名"}, {"sp_spm", "商品名"}, {"sp_gg", "规格"}, {"sp_dw", "单位"},
                      {"Sp_pzwh", "批准文号"}, {"Sp_sccj", "生产企业（产地"}, {"Sp_xkzhm", "许可证号码"}, {"Sp_xkzxq", "许可证有效期"},
                      {"Sp_yyzzhm", "营业执照编号"}, {"Sp_yyzzxq", "营业执照有效期"}, {"sp_gsphm", "GSP/GMP证书编号"},
                      {"Sp_gspxq", "GSP/GMP证书有效期"}, {"sp_htksrq", "合同开始日期"}, {"sp_htjsrq", "合同结束日期"}})},
        {Page::DrugStock, "TabSheet4", "药品库存", "ypjxq_set", "ypjxq_dl", "ypjxq_lx", "SpeedButton7", "SpeedButton8", "Button10", "Button11",
         "DBGridEh5",
         gridColumns({{"tym", "通用名"}, {"spm", "商品名"}, {"gg", "规格"}, {"dw", "单位"}, {"kcsl", "数量"}, {"scqy", "生产企业（产地）"},
                      {"scph", "生产批号"}, {"yxq", "有效期"}, {"Stock_ID", ""}})},
        {Page::PrescriptionSales, "TabSheet5", "处方药销售", "cfxs_set", "cfxs_dl", "cfxs_lx", "SpeedButton11", "SpeedButton12", "Button14",
         "Button15", "DBGridEh6",
         gridColumns({{"Xs_rq", "销售日期"}, {"xs_tym", "通用名"}, {"xs_spm", "商品名"}, {"xs_spgg", "规格"}, {"xs_spdw", "单位"},
                      {"xs_sl", "数量"}, {"xs_spsccj", "生产企业（产地）"}, {"xs_ph", "生产批号"}, {"Xs_cflb", "处方类别（单轨制、双轨制）"},
                      {"Xs_cfys", "处方医生"}, {"xs_cfdw", "处方单位"}, {"xs_zdysqm", "驻店药师签名"}})},
        {Page::DrugAcceptance, "TabSheet6", "药品验收", "ypys_set", "ypys_dl", "ypys_lx", "SpeedButton1", "SpeedButton2", "Button4", "Button5",
         "DBGridEh1",
         gridColumns({{"ys_rq", "验收日期"}, {"Ys_gyslx", "供应商类型（生产、经营）"}, {"Ys_gysmc", "供应商名称"}, {"Ys_tym", "通用名"},
                      {"Ys_spm", "商品名"}, {"Ys_spgg", "规格"}, {"Ys_spdw", "单位"}, {"ys_sl", "数量"}, {"Ys_sppzwh", "批准文号"},
                      {"Ys_spsccj", "生产企业（产地"}, {"Ys_ph", "生产批号"}, {"Ys_zlzk", "质量状况"}, {"Ys_zczhm", "注册证编号"},
                      {"Ys_xq", "有效期"}, {"Ys_jybgs", "检验报告书"}, {"Ys_cflb", "处方类别（处方、非处方）"}, {"Ys_ysjl", "验收结论"},
                      {"Ys_ysr", "验收人"}})},
        {Page::DeviceAcceptance, "TabSheet7", "器械验收", "qxys_set", "qxys_dl", "qxys_lx", "SpeedButton3", "SpeedButton4", "Button6",
         "Button7", "DBGridEh2",
         gridColumns({{"Qx_ysrq", "验收日期"}, {"Qx_ghqymc", "供货企业名称"}, {"Qx_gyslx", "供货企业类型（生产/经营可选）"},
                      {"Qx_cpmc", "产品名称"}, {"Qx_gg", "规格、型号"}, {"Qx_dw", "单位"}, {"Qx_sl", "数量"}, {"Qx_zczbh", "注册证编号"},
                      {"Qx_sccj", "生产企业"}, {"Qx_scph", "生产批号/日期"}, {"Qx_xq", "有效期"}, {"Qx_ysjl", "验收结论"},
                      {"Qx_ysr", "验收人"}})},
        {Page::DrugMaintenance, "TabSheet8", "药品养护", "ypyh_set", "ypyh_dl", "ypyh_lx", "SpeedButton5", "SpeedButton6", "Button8", "Button9",
         "DBGridEh3",
         gridColumns({{"Yh_yhrq", "养护日期"}, {"Yh_tym", "药品通用名称"}, {"Yh_spm", "药品商品名称"}, {"Yh_gg", "规格"},
                      {"Yh_scqy", "生产企业"}, {"Yh_ph", "生产批号"}, {"Yh_xq", "有效期"}, {"Yh_dw", "单位"}, {"Yh_yssl", "验收数量"},
                      {"Yh_yhsl", "养护数量"}, {"Yh_zlqk", "质量情况"}, {"Yh_yhcs", "养护措施"}, {"Yh_cljg", "处理结果"},
                      {"Yh_yhyqm", "养护员签名"}}),
         true},
        {Page::DeviceStock, "TabSheet9", "器械库存", "qxjxq_set", "qxjxq_dl", "qxjxq_lx", "SpeedButton9", "SpeedButton10", "Button12",
         "Button13", "DBGridEh4",
         gridColumns({{"Qq_cpmc", "产品名称"}, {"Qq_gg", "规格、型号"}, {"Qq_dw", "单位"}, {"Qq_sl", "数量"}, {"Qq_scqy", "生产企业"},
                      {"Qq_scph", "生产批号/日期"}, {"Qq_xq", "有效期"}})},
    };
    // Tabs are added in list order, so tab index i holds setups[i].
    for (const PageSetup &setup : setups)
        m_pages->addTab(buildPage(setup), QString::fromUtf8(setup.caption));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buildPanel());

    // The period ends at the server's current time; its start comes from loadPeriod.
    m_d2->setDateTime(serverNow(*context.connection));
    reportDataError(this, [this] { fillLists(); });
    // loadMemos catches its own DataError, so it is not wrapped.
    loadMemos();
    reportDataError(this, [this] { loadPeriod(); });
    m_pages->setCurrentIndex(0);
    preview();
    // Connected only after the first preview; each tab change then shows kLoading while that
    // page's query runs.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        WaitWindowScope wait(kLoading);
        preview();
    });
}

// Creates the page's data set and grid and registers both under the page key before laying them
// out. The grid must already be in m_grids here, because buildStockPage fetches it from there.
QWidget *TfrmgspUpLoad::buildPage(const PageSetup &setup)
{
    auto *page = named<QWidget>(setup.tab, m_pages);
    auto *data = new ClientDataSet(m_context.connection, QStringLiteral("UserQry"), this);
    m_data.insert(int(setup.page), data);
    auto *grid = named<DataGrid>(setup.grid, page);
    grid->setColumns(setup.columns);
    // Grid colours come from workstation settings only when settings are present; otherwise the
    // grid keeps its defaults.
    if (m_context.settings) {
        grid->setFooterColor(GridColors::fromWindowsColor(m_context.settings->gGridFooterColor));
        grid->setAlternateRowColor(GridColors::fromWindowsColor(m_context.settings->gGridAltRowColor));
    }
    grid->setDataSet(data);
    m_grids.insert(int(setup.page), grid);
    // 预览 and 另存为 of this popup do nothing here; 取消 withdraws a record on the pages that have it.
    grid->previewAction()->setVisible(false);
    grid->saveAction()->setVisible(false);
    // Only these three pages get the withdraw action; withdraw() checks the current page again.
    if (setup.page == Page::DrugAcceptance || setup.page == Page::DeviceAcceptance || setup.page == Page::DrugMaintenance) {
        auto *withdraw = new QAction(QStringLiteral("取消"), grid);
        withdraw->setObjectName(QStringLiteral("N5"));
        // The action is placed just before select-all in the grid's popup menu.
        grid->popupMenu()->insertAction(grid->selectAllAction(), withdraw);
        connect(withdraw, &QAction::triggered, this, &TfrmgspUpLoad::withdraw);
    }

    auto *layout = new QVBoxLayout(page);
    if (setup.memo)
        layout->addWidget(buildSettings(setup, page));
    // The drug-stock grid is not added directly: buildStockPage places it above the move buttons
    // and the candidate grid.
    if (setup.page == Page::DrugStock)
        layout->addWidget(buildStockPage(page), 1);
    else
        layout->addWidget(grid, 1);
    return page;
}

// Row 0 holds the memo across eight columns. Each builder takes three columns of row 1 (add
// button, label, combo), and save and clear follow after a stretch column. For the drug-stock
// page, the category uses columns 0–2 and the kind 3–5; the stretch is then column 6, save 7 and
// clear 8. For device suppliers, the single scope builder uses 0–2, so save lands at 4 and clear
// at 5.
QWidget *TfrmgspUpLoad::buildSettings(const PageSetup &setup, QWidget *page)
{
    auto *panel = new QFrame(page);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString memoName = QString::fromLatin1(setup.memo);
    auto *memo = named<QPlainTextEdit>(setup.memo, panel);
    memo->setFixedHeight(48);
    m_memos.insert(memoName, memo);
    grid->addWidget(memo, 0, 0, 1, 8);
    int column = 0;
    // Captures column by reference so that each call advances the shared position by three. A
    // non-null lists receives the combo so that fillLists can fill it from the lookups.
    const auto builder = [&](const char *comboName, const char *buttonName, const QString &label, const QString &field,
                             QList<QComboBox *> *lists) {
        auto *names = named<QComboBox>(comboName, panel);
        names->setMinimumContentsLength(10);
        auto *add = named<QToolButton>(buttonName, panel);
        add->setText(QStringLiteral("←添加"));
        grid->addWidget(add, 1, column);
        grid->addWidget(new QLabel(label, panel), 1, column + 1);
        grid->addWidget(names, 1, column + 2);
        if (lists)
            *lists << names;
        // The drug-stock page joins alternatives with one blank before "or", the others with two.
        connect(add, &QToolButton::clicked, this, [this, memoName, field, names] { addToMemo(memoName, field, names); });
        column += 3;
        return names;
    };
    if (setup.category)
        builder(setup.category, setup.addCategory, QStringLiteral("大类"), QStringLiteral("DrugType"), &m_categoryBoxes);
    // The device-supplier page uses its kind slot for an editable business-scope combo with one
    // preset entry. It is kept out of m_kindBoxes, so fillLists adds no kinds to it.
    if (setup.page == Page::DeviceSuppliers) {
        QComboBox *scope = builder(setup.kind, setup.addKind, QStringLiteral("经营范围"), QStringLiteral("L_BusisCope"), nullptr);
        scope->setEditable(true);
        scope->addItem(QStringLiteral("医疗器械"));
    } else if (setup.kind) {
        builder(setup.kind, setup.addKind, QStringLiteral("类型"), QStringLiteral("DrugKind"), &m_kindBoxes);
    }
    auto *save = namedButton(QStringLiteral("保存参数"), setup.save, panel);
    auto *clear = namedButton(QStringLiteral("清除参数"), setup.clear, panel);
    grid->setColumnStretch(column, 1);
    grid->addWidget(save, 1, column + 1);
    grid->addWidget(clear, 1, column + 2);
    // Save and clear capture the memo name, so each panel acts only on its own memo.
    connect(save, &QPushButton::clicked, this, [this, memoName] { saveMemo(memoName); });
    connect(clear, &QPushButton::clicked, this, [this, memoName] { clearMemo(memoName); });
    // The maintenance page's condition is kept and used by the file, but not edited here.
    panel->setVisible(!setup.panelHidden);
    return panel;
}

// Builds the drug-stock tab: chosen records on top, move buttons in the middle, candidates below.
// The candidates come from a separate data set that preview() reopens only for this page.
QWidget *TfrmgspUpLoad::buildStockPage(QWidget *page)
{
    auto *box = new QWidget(page);
    m_candidates = new ClientDataSet(m_context.connection, QStringLiteral("UserQry"), this);
    m_candidateGrid = named<DataGrid>("DBGridEh8", box);
    m_candidateGrid->setColumns(gridColumns({{"Jx_tym", "通用名"}, {"Jx_spgg", "规格"}, {"Jx_spdw", "单位"}, {"Jx_sl", "数量"},
                                             {"Jx_spsccj", "生产企业（产地）"}, {"Jx_ph", "生产批号"}, {"Js_yxq", "有效期"}, {"Stock_ID", ""}}));
    m_candidateGrid->setDataSet(m_candidates);
    m_candidateGrid->previewAction()->setVisible(false);
    m_candidateGrid->saveAction()->setVisible(false);
    // Each entry maps a button's object name and caption to the member function it triggers.
    const struct { const char *name, *text; void (TfrmgspUpLoad::*action)(); } moves[] = {
        {"SpeedButton13", ">>", &TfrmgspUpLoad::chooseAll}, {"SpeedButton15", ">", &TfrmgspUpLoad::chooseCandidate},
        {"SpeedButton16", "<", &TfrmgspUpLoad::unchoose}, {"SpeedButton17", "<<", &TfrmgspUpLoad::unchooseAll}};
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const auto &move : moves) {
        auto *button = named<QToolButton>(move.name, box);
        button->setText(QString::fromLatin1(move.text));
        button->setMinimumWidth(48);
        buttons->addWidget(button);
        connect(button, &QToolButton::clicked, this, move.action);
    }
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grids.value(int(Page::DrugStock)), 1);
    layout->addLayout(buttons);
    layout->addWidget(m_candidateGrid, 1);
    return box;
}

// m_d0 shows the last generation and is read-only, m_d1 is the period start, and m_d2 is the
// period end. The generate button opens a menu with the two kinds of export.
QWidget *TfrmgspUpLoad::buildPanel()
{
    auto *panel = named<QFrame>("Panel1", this);
    const auto picker = [panel](const char *name) {
        auto *edit = named<QDateTimeEdit>(name, panel);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        edit->setDateTime(QDateTime(kNeverGenerated, QTime(0, 0)));
        return edit;
    };
    m_d0 = picker("d0");
    m_d0->setEnabled(false);
    // The start is locked to the last generation unless recreating history is checked.
    m_d1 = picker("d1");
    m_d1->setEnabled(false);
    m_d2 = picker("d2");
    m_recreate = named<QCheckBox>("ckRecreate", panel, QStringLiteral("重新生成历史数据"));
    auto *previewButton = namedButton(QStringLiteral("预 览"), "Button1", panel);
    auto *generate = namedButton(QStringLiteral("生成数据"), "Button2", panel);
    auto *quit = namedButton(QStringLiteral("退 出"), "Button3", panel);
    m_generateMenu = named<QMenu>("PopupMenu1", this);
    connect(namedAction(m_generateMenu, QStringLiteral("生成XML数据文件"), "XML1"), &QAction::triggered, this, &TfrmgspUpLoad::generateFile);
    connect(namedAction(m_generateMenu, QStringLiteral("生成接口数据"), "N3"), &QAction::triggered, this, &TfrmgspUpLoad::generateTables);

    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("上次数据生成日期："), panel));
    dates->addWidget(m_d0);
    dates->addStretch(1);
    dates->addWidget(new QLabel(QStringLiteral("本次数据生成日期："), panel));
    dates->addWidget(m_d1);
    dates->addWidget(new QLabel(QStringLiteral("------"), panel));
    dates->addWidget(m_d2);
    auto *commands = new QHBoxLayout;
    commands->addWidget(m_recreate);
    commands->addStretch(1);
    commands->addWidget(previewButton);
    commands->addWidget(generate);
    commands->addWidget(quit);
    auto *rows = new QVBoxLayout(panel);
    rows->addLayout(dates);
    rows->addLayout(commands);

    // Unchecking resets the start to the last generation, so an export without recreation always
    // begins where the previous one ended.
    connect(m_recreate, &QCheckBox::toggled, this, [this](bool on) {
        m_d1->setEnabled(on);
        if (!on)
            m_d1->setDateTime(m_d0->dateTime());
    });
    connect(previewButton, &QPushButton::clicked, this, &TfrmgspUpLoad::preview);
    // Opens the menu just below the button's lower-left corner.
    connect(generate, &QPushButton::clicked, this, [this, generate] {
        m_generateMenu->popup(generate->mapToGlobal(QPoint(0, generate->height())));
    });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    return panel;
}

// Every category box receives all trimmed category names, and every kind box receives all kind
// names, in lookup order. It is called once, so the items are not cleared first.
void TfrmgspUpLoad::fillLists()
{
    const LookupLists lists(*m_context.connection);
    const QStringList types = LookupLists::trimmedNames(lists.categories());
    const QStringList kinds = LookupLists::trimmedNames(lists.kinds());
    for (const QString &type : types) {
        for (QComboBox *box : m_categoryBoxes)
            box->addItem(type);
    }
    for (const QString &kind : kinds) {
        for (QComboBox *box : m_kindBoxes)
            box->addItem(kind);
    }
}

// All seven names must be present in m_memos, because the lookup is dereferenced without a check.
// A stored empty memo leaves its box as it is, and a DataError stops loading the remaining memos
// and shows one notice.
void TfrmgspUpLoad::loadMemos()
{
    try {
        const RegulatorUpload upload(*m_context.connection);
        for (const char *name : {"ypys_set", "qxys_set", "ypyh_set", "ypjxq_set", "qxjxq_set", "cfxs_set", "qxgys_set"}) {
            const QString memo = upload.memo(QString::fromLatin1(name));
            if (!memo.isEmpty())
                m_memos.value(QString::fromLatin1(name))->setPlainText(memo);
        }
    } catch (const DataError &) {
        MessageService::notice(QStringLiteral("找不到参数，请升级最新数据结构！"), this);
    }
}

// Without a valid last generation, m_d0 and m_d1 keep their starting date.
void TfrmgspUpLoad::loadPeriod()
{
    const QDateTime last = RegulatorUpload(*m_context.connection).lastGeneration();
    if (!last.isValid())
        return;
    m_d0->setDateTime(last);
    m_d1->setDateTime(last);
}

void TfrmgspUpLoad::firstShown()
{
    readEnterpriseCode();
}

// The code is cleared first, so a failed read counts as unset. An unset code shows a notice and
// falls back to "0", so export still has a value to write.
void TfrmgspUpLoad::readEnterpriseCode()
{
    m_enterpriseCode.clear();
    reportDataError(this, [this] { m_enterpriseCode = RegulatorUpload(*m_context.connection).enterpriseCode(); });
    if (m_enterpriseCode.isEmpty()) {
        MessageService::notice(QStringLiteral("企业编号未设置，请到《参数设置》-《单位信息》中设置"), this);
        m_enterpriseCode = QStringLiteral("0");
    }
}

// Only the dates are used here; the time parts shown in the pickers are dropped, unlike in
// logGeneration.
ExportPeriod TfrmgspUpLoad::period() const
{
    return {m_d1->date(), m_d2->date()};
}

// Memo text is read as it stands in the boxes, saved or not, in the fixed order ExportConditions
// expects.
ExportConditions TfrmgspUpLoad::conditions() const
{
    const auto text = [this](const char *name) { return m_memos.value(QString::fromLatin1(name))->toPlainText(); };
    return {text("ypys_set"), text("qxys_set"), text("ypyh_set"), text("ypjxq_set"), text("qxjxq_set"), text("cfxs_set"), text("qxgys_set")};
}

// Depends on the tab order matching the Page values.
TfrmgspUpLoad::Page TfrmgspUpLoad::currentPage() const
{
    return Page(m_pages->currentIndex());
}

// Reopens the current page's data set with a statement built from the period and all conditions.
// Only the drug-stock page also reloads the candidate list.
void TfrmgspUpLoad::preview()
{
    const Page page = currentPage();
    ClientDataSet *data = m_data.value(int(page));
    reportDataError(this, [&] {
        // Both built first: a condition they refuse leaves the page as it was.
        const Sql statement = RegulatorExportStatements::previewStatement(page, period(), conditions());
        const Sql candidates = page == Page::DrugStock ? RegulatorExportStatements::stockCandidatesStatement(conditions()) : Sql();
        data->close();
        data->setCommandText(statement);
        data->open();
        if (page == Page::DrugStock) {
            m_candidates->close();
            m_candidates->setCommandText(candidates);
            m_candidates->open();
        }
    });
}

// Appends a condition built from the combo's name, skipping empty names. With an empty memo,
// choosing a category gives DrugType= followed by the quoted name. Each later addition appends a
// join, the field name, = and the quoted name. The join has one blank before "or" for the
// drug-stock memo or the business-scope field, and two blanks otherwise.
void TfrmgspUpLoad::addToMemo(const QString &memoName, const QString &column, QComboBox *names)
{
    const QString name = names->currentText().trimmed();
    if (name.isEmpty())
        return;
    QPlainTextEdit *memo = m_memos.value(memoName);
    const QString text = memo->toPlainText().trimmed();
    // The memo holds SQL as the user may edit it: the chosen name goes in as a quoted literal.
    const QString quoted = Sql::text(name).text();
    if (text.isEmpty()) {
        memo->setPlainText(column + QLatin1Char('=') + quoted);
        return;
    }
    const QString joint = memoName == u"ypjxq_set" || column == u"L_BusisCope" ? QStringLiteral(" or ") : QStringLiteral("  or ");
    memo->setPlainText(text + joint + column + QLatin1Char('=') + quoted);
}

// Stores the trimmed memo text; a DataError is shown as a notice instead of being passed on.
void TfrmgspUpLoad::saveMemo(const QString &memoName)
{
    const QString text = m_memos.value(memoName)->toPlainText().trimmed();
    try {
        RegulatorUpload(*m_context.connection).saveMemo(memoName, text);
    } catch (const DataError &) {
        MessageService::notice(QStringLiteral("找不到数据表，请升级数据结构！"), this);
    }
}

// Only empties the box; the stored condition changes only when saved.
void TfrmgspUpLoad::clearMemo(const QString &memoName)
{
    m_memos.value(memoName)->clear();
}

// Adds the current candidate to the chosen set unless a record with the same Stock_ID is already
// there; in either case the candidate cursor then moves to the next row. Passno and DrugKind are
// read from the data set although the grid does not show them.
void TfrmgspUpLoad::chooseCandidate()
{
    if (!m_candidates->active() || m_candidates->isEmpty())
        return;
    ClientDataSet *chosen = m_data.value(int(Page::DrugStock));
    const auto text = [this](const char *field) { return m_candidates->fieldByName(QString::fromLatin1(field)).asString(); };
    StockCandidate candidate;
    candidate.stockId = m_candidates->fieldByName(QStringLiteral("Stock_ID")).asInteger();
    const bool already = chosen->active() && chosen->locate(QStringLiteral("Stock_ID"), candidate.stockId);
    if (!already) {
        candidate.name = text("Jx_tym");
        candidate.packing = text("Jx_spgg");
        candidate.unit = text("Jx_spdw");
        candidate.quantity = m_candidates->fieldByName(QStringLiteral("Jx_sl")).asFloat();
        candidate.manufacturer = text("Jx_spsccj");
        candidate.batch = text("Jx_ph");
        candidate.approval = text("Passno");
        candidate.validTime = text("Js_yxq");
        candidate.kind = text("DrugKind");
        // The candidate row is recorded before the server calls and restored after them. If the
        // calls fail, the method returns without moving on.
        const int at = m_candidateGrid->currentRow();
        if (!reportDataError(this, [&] {
                RegulatorUpload upload(*m_context.connection);
                upload.chooseOne(candidate);
                upload.openChosen(*chosen);
            }))
            return;
        m_candidateGrid->setCurrentRow(at);
    }
    // Repeated clicks take the candidates one after another.
    if (m_candidateGrid->currentRow() + 1 < m_candidates->recordCount())
        m_candidateGrid->setCurrentRow(m_candidateGrid->currentRow() + 1);
}

// After confirmation, replaces the chosen set on the server using the current, possibly unsaved,
// memo conditions, then reloads the drug-stock grid.
void TfrmgspUpLoad::chooseAll()
{
    if (MessageService::box(QStringLiteral("要重新选择所有的数据？"), QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    const ExportConditions current = conditions();
    ClientDataSet *chosen = m_data.value(int(Page::DrugStock));
    if (!reportDataError(this, [&] {
            RegulatorUpload upload(*m_context.connection);
            upload.chooseAll(current);
            upload.openChosen(*chosen);
        }))
        return;
    MessageService::notice(QStringLiteral("完成！"), this);
}

// Removes the chosen record under the cursor; the local row is deleted only after the server call
// succeeds.
void TfrmgspUpLoad::unchoose()
{
    ClientDataSet *chosen = m_data.value(int(Page::DrugStock));
    if (!chosen->active() || chosen->isEmpty())
        return;
    const qint64 stockId = chosen->fieldByName(QStringLiteral("Stock_ID")).asInteger();
    if (reportDataError(this, [&] { RegulatorUpload(*m_context.connection).unchoose(stockId); }))
        chosen->deleteRecord();
}

// After confirmation, empties the chosen set on the server and reloads the grid.
void TfrmgspUpLoad::unchooseAll()
{
    if (MessageService::box(QStringLiteral("确实要清除所有已加入的数据？"), QStringLiteral("警告"), MessageButtons::OkCancel,
                            MessageIcon::Warning, this)
        != MsgOk)
        return;
    ClientDataSet *chosen = m_data.value(int(Page::DrugStock));
    reportDataError(this, [&] {
        RegulatorUpload upload(*m_context.connection);
        upload.clearChosen();
        upload.openChosen(*chosen);
    });
}

// Withdraws the current record of an acceptance or maintenance page by its id. The local row is
// deleted only when the server call succeeds.
void TfrmgspUpLoad::withdraw()
{
    const Page page = currentPage();
    if (page != Page::DrugAcceptance && page != Page::DeviceAcceptance && page != Page::DrugMaintenance)
        return;
    ClientDataSet *data = m_data.value(int(page));
    if (!data->active() || data->isEmpty())
        return;
    const qint64 id = data->fieldByName(QStringLiteral("id")).asInteger();
    if (reportDataError(this, [&] { RegulatorUpload(*m_context.connection).withdraw(page, id); }))
        data->deleteRecord();
}

// Records the server time, the full start and end date-times, and the login name. Returns false
// when the record could not be written, so callers skip their success notice.
bool TfrmgspUpLoad::logGeneration()
{
    return reportDataError(this, [this] {
        const QDateTime now = serverNow(*m_context.connection);
        RegulatorUpload(*m_context.connection).logGeneration(now, m_d1->dateTime(), m_d2->dateTime(), m_context.login->FUserName);
    });
}

// The file name is asked for during generation through the callback, defaulting to ZTCClient.xml.
// The wait window closes at the end of the inner block, before any message is shown.
bool TfrmgspUpLoad::generateFile()
{
    // The code may have been set in 单位信息 since the window was shown.
    readEnterpriseCode();
    RegulatorFile file(*m_context.connection);
    RegulatorFile::Result result;
    QString error;
    int cleaned = 0;
    {
        WaitWindowScope wait(QStringLiteral("正在生成数据......"));
        result = file.generate(m_enterpriseCode, period(), conditions(), [this] {
            return askSaveFileName(this, QString(), QStringLiteral("ZTCClient.xml"), QStringLiteral("*.xml;|ZTCClient.xml;*.xml"),
                                   QStringLiteral("xml"));
        }, &error, &cleaned);
    }
    if (result == RegulatorFile::Result::Failed) {
        MessageService::notice(QStringLiteral("生成数据文件失败！\n") + error, this);
        return false;
    }
    // NoFile returns false without a message. A successful file whose log entry fails also returns
    // false, without the success notice.
    if (result == RegulatorFile::Result::NoFile || !logGeneration())
        return false;
    QString done = QStringLiteral("数据文件生成成功！");
    // cleaned counts records whose characters could not be held in XML and were removed.
    if (cleaned > 0)
        done += QStringLiteral("\n其中 %1 条记录含有XML不能容纳的字符，已删除这些字符（程序日志列出了这些记录）。").arg(cleaned);
    MessageService::notice(done, this);
    return true;
}

// Writes the period and conditions into the interface tables inside a wait window. Any DataError
// makes the run fail; only a system error adds its message to the failure notice. Success is
// reported only after logGeneration succeeds.
bool TfrmgspUpLoad::generateTables()
{
    QString failure;
    bool done = true;
    {
        WaitWindowScope wait(QStringLiteral("正在生成数据......"));
        try {
            generateInterfaceTables(*m_context.connection, period(), conditions());
        } catch (const DataError &e) {
            done = false;
            // A refused condition is named; a failure of the database keeps its one line.
            if (e.words() == DataError::Words::System)
                failure = QLatin1Char('\n') + e.message();
        }
    }
    if (!done) {
        MessageService::notice(QStringLiteral("生成数据失败！") + failure, this);
        return false;
    }
    if (!logGeneration())
        return false;
    MessageService::notice(QStringLiteral("数据生成成功！"), this);
    return true;
}

} // namespace qwn
