/*
 * Builds the five-tab parameter window and moves values between its controls and storage.
 * ParameterSettings reads and writes the system, colour and print options. m_tables loads and
 * saves the unit details and account options on the server. The constructor fills the first three
 * tabs from ParameterSettings; the unit and options tabs are filled by showTables on first show.
 * Each tab's buttons write only that tab's values, some also applying them to the running
 * settings. The system tab also holds an SQL panel that runs typed or packaged scripts, beside
 * database maintenance actions guarded by confirmation and administrator checks.
 */
#include "masterdata/TfrmBasicInfoPara.h"

#include "common/BackupFolder.h"
#include "common/WorkstationCodes.h"
#include "common/login/LoginState.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "common/widgets/TfrmWaitForm.h"
#include "masterdata/DatabaseMaintenance.h"
#include "masterdata/SqlScriptRunner.h"
#include "platform/grid/GridColors.h"
#include "os/AppPath.h"
#include "os/HeldFiles.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "sqldata/ScriptFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cerrno>
#include <stdexcept>
#include <variant>

namespace qwn {

namespace {

const QString kWarning = QStringLiteral("警告");

// A row of label, control, label, ... as one line of a tab.
QHBoxLayout *line(QWidget *parent, std::initializer_list<std::variant<const char *, QWidget *>> items)
{
    // Each const char* item becomes a UTF-8 label and each widget is added as it is. The trailing
    // stretch keeps the row packed to the left.
    auto *row = new QHBoxLayout;
    for (const auto &item : items) {
        if (std::holds_alternative<QWidget *>(item))
            row->addWidget(std::get<QWidget *>(item));
        else
            row->addWidget(new QLabel(QString::fromUtf8(std::get<const char *>(item)), parent));
    }
    row->addStretch();
    return row;
}

QCheckBox *check(const char *name, const char *text, QWidget *parent)
{
    return named<QCheckBox>(name, parent, QString::fromUtf8(text));
}

// The range is set before any value, so later setValue calls are clamped into it.
QSpinBox *spin(const char *name, QWidget *parent, int low, int high)
{
    auto *box = named<QSpinBox>(name, parent);
    box->setRange(low, high);
    return box;
}

// Runs an action whose failure to read or write a file ends it with the error box; a refusal
// already in the user's words (a database file the server holds) is shown as it stands.
template <typename Action>
bool reportFileError(QWidget *owner, Action &&action)
{
    // A DataError passes through unchanged and keeps its own words. Any other std::runtime_error
    // becomes a DataError carrying e.what(), decoded as local 8-bit text, so reportDataError shows
    // it in the same error box. Exceptions of other types are not converted here.
    return reportDataError(owner, [&] {
        try {
            action();
        } catch (const DataError &) {
            throw;
        } catch (const std::runtime_error &e) {
            throw DataError(QString::fromLocal8Bit(e.what()), QString(), DataError::Words::Engine);
        }
    });
}

} // namespace

// When the context brings no settings object, the window uses its own m_ownSettings, so m_settings
// is never null.
TfrmBasicInfoPara::TfrmBasicInfoPara(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_settings(context.settings ? context.settings : &m_ownSettings),
      m_tables(*context.connection)
{
    setObjectName(QStringLiteral("frmBasicInfoPara"));
    setWindowTitle(QStringLiteral("参数设置"));

    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildSystemTab(), QStringLiteral("系统设置"));
    m_pages->addTab(buildUnitTab(), QStringLiteral("单位信息"));
    m_pages->addTab(buildColourTab(), QStringLiteral("界面设置"));
    m_pages->addTab(buildPrintTab(), QStringLiteral("打印设置"));
    m_pages->addTab(buildOptionsTab(), QStringLiteral("系统参数"));
    m_pages->setCurrentIndex(0);
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmBasicInfoPara::tabChanged);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    // The first three tabs are filled at once from ParameterSettings. The unit details and account
    // options wait for firstShown, because they come from the server tables.
    showSystem(ParameterSettings::readSystem());
    // The colours are read for the selection mode currently held in gSelectType.
    showColours(ParameterSettings::readColours(m_settings->gSelectType));
    showPrint(ParameterSettings::readPrint());
    // Filling the row count runs its writer, so every opening stores the count the program uses.
    m_noteOutMaxRow->setValue(m_settings->gNoteOutMaxRow);
    // The backup path is copied, trimmed, from the box that showSystem has just filled, so the
    // running setting matches the stored one from each opening.
    m_settings->FBackupPath = m_backupPath->text().trimmed();
}

// ---- 系统设置 ----

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmBasicInfoPara::buildSystemTab()
{
    auto *page = named<QWidget>("TabSheet1", m_pages);
    m_warnDate = named<QLineEdit>("edtWarnDate", page);
    // Digits only. An empty box still passes the validator; warnDateGiven catches that when
    // saving.
    m_warnDate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_warnDate));
    m_warnDate->setMaximumWidth(60);
    m_gspFilePath = named<QLineEdit>("edtGspFilePath", page);
    m_backupPath = named<QLineEdit>("edtBackupPath", page);
    auto *gspFolder = namedButton(QStringLiteral("..."), "btnGspFilePath", page);
    auto *backupFolder = namedButton(QStringLiteral("..."), "btnBackupPath", page);
    for (QLineEdit *path : {m_gspFilePath, m_backupPath})
        path->setMinimumWidth(240);
    for (QPushButton *folder : {gspFolder, backupFolder})
        folder->setFixedWidth(32);
    // Only the backup chooser passes true, which changes the start folder and sends the pick
    // through backupPathForChosenFolder.
    connect(gspFolder, &QPushButton::clicked, this, [this] { chooseFolder(m_gspFilePath, false); });
    connect(backupFolder, &QPushButton::clicked, this, [this] { chooseFolder(m_backupPath, true); });
    m_autoBackup = check("chkAutoBackup", "是否自动备份", page);
    m_scanAddIt = check("chkScanAddIt", "扫描产品条形码同时添加商品", page);
    m_itemSearch = check("chkItemSearch", "缺省条码扫描查询产品", page);
    m_showLogon = check("chkShowLogon", "开启登录界面", page);
    m_likeSearch = check("chkLikeSearch", "商品拼音码非常模糊查找", page);
    m_cashBox = check("chkCashBox", "收银同时自动弹出钱箱", page);
    m_voicePlay = check("chkVoicePlay", "收银时采用语音报价", page);
    m_cashBoxHand = check("chkCashBoxHand", "允许手动点击开钱箱", page);
    m_instockVisible = check("chkRetailInstockTotalVisible", "零售同时显示库存量", page);
    m_priceVisible = check("chkRetailOutPricelVisible", "显示价格", page);
    m_saleDelSaleRec = check("chkSaleDelSaleRec", "零售中删除列表中记录(产生负数)", page);
    m_splitSales = check("chkSplitSalesNotRecorded", "拆零销售记录不记入", page);
    m_comPort = named<QComboBox>("cbxComPort", page);
    m_comPort->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
    m_baudRate = named<QLineEdit>("edtBaudRate", page);
    m_baudRate->setMaximumWidth(80);
    m_ybRunExeFile = named<QLineEdit>("edtybRunExeFile", page);
    m_ybRunExeFileWinName = named<QLineEdit>("edtybRunExeFileWinName", page);

    auto *ok = namedButton(QStringLiteral("确 定"), "BtnSystemOk", page);
    auto *apply = namedButton(QStringLiteral("应 用"), "BtnSystemApply", page);
    connect(ok, &QPushButton::clicked, this, &TfrmBasicInfoPara::systemOk);
    connect(apply, &QPushButton::clicked, this, &TfrmBasicInfoPara::systemApply);
    auto *design = namedButton(QStringLiteral("设 计"), "BtnDesign", page);
    connect(design, &QPushButton::clicked, this, &TfrmBasicInfoPara::designReport);
    auto *reports = named<QGroupBox>("gbReports", page, QStringLiteral("报表格式更改"));
    (new QHBoxLayout(reports))->addWidget(design);
    auto *noWarehouse = namedButton(QStringLiteral("不设仓库"), "BtnNoWarehouse", page);
    connect(noWarehouse, &QPushButton::clicked, this, &TfrmBasicInfoPara::dropWarehouses);
    auto *initialise = namedButton(QStringLiteral("初始化数据库"), "BtnInitialise", page);
    connect(initialise, &QPushButton::clicked, this, &TfrmBasicInfoPara::initialiseDatabase);
    const QString warningText = QStringLiteral("如果运行了初始化数据库功能后，数据库内除基本信息、商品资料，其他数据将初清空，请仔细考虑后再操作!");
    auto *warning = named<QLabel>("lblInitialiseWarning", page, warningText);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: red"));

    auto *options = new QVBoxLayout;
    options->addLayout(line(page, {"商品有效期警告", m_warnDate, "天"}));
    options->addLayout(line(page, {"表格存放路径", m_gspFilePath, gspFolder}));
    options->addLayout(line(page, {"数据库自动备份的路径", m_backupPath, backupFolder}));
    auto *checks = new QGridLayout;
    const QList<QCheckBox *> boxes = {m_autoBackup, m_scanAddIt,  m_itemSearch,     m_showLogon,      m_likeSearch,
                                      m_cashBox,    m_voicePlay,  m_cashBoxHand,    m_instockVisible, m_priceVisible,
                                      m_saleDelSaleRec, m_splitSales};
    // Two columns: box i goes to row i/2, column i%2. The twelve boxes fill six rows, and
    // m_splitSales, at index 11, lands in row 5, column 1.
    for (int i = 0; i < boxes.size(); ++i)
        checks->addWidget(boxes.at(i), i / 2, i % 2);
    options->addLayout(checks);
    options->addLayout(line(page, {"顾客显示器接在", m_comPort, "上", "传输速率", m_baudRate}));
    options->addLayout(line(page, {"运行文件", m_ybRunExeFile, "运行文件窗口名", m_ybRunExeFileWinName}));
    auto *actions = new QHBoxLayout;
    actions->addWidget(reports);
    actions->addWidget(noWarehouse);
    actions->addStretch();
    actions->addWidget(ok);
    actions->addWidget(apply);
    options->addLayout(actions);
    options->addStretch();

    auto *right = new QVBoxLayout;
    right->addLayout(line(page, {initialise}));
    right->addWidget(warning);
    right->addWidget(buildSqlPanel(page), 1);

    auto *layout = new QHBoxLayout(page);
    // The option column and the right-hand column share the width 2:3.
    layout->addLayout(options, 2);
    layout->addLayout(right, 3);
    return page;
}

QWidget *TfrmBasicInfoPara::buildSqlPanel(QWidget *page)
{
    m_sqlPanel = named<QGroupBox>("gbSqlPanel", page, QStringLiteral("SQL查询器"));
    // The panel is filtered so that a double click on it opens scrambleFile; see eventFilter.
    m_sqlPanel->installEventFilter(this);
    m_sqlEditor = named<QPlainTextEdit>("memSql", m_sqlPanel);
    m_sqlEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sqlMessages = named<QPlainTextEdit>("memSqlMessages", m_sqlPanel);
    m_sqlMessages->setReadOnly(true);
    m_sqlMessages->setMaximumHeight(110);
    m_sqlProgress = named<QProgressBar>("pbSql", m_sqlPanel);
    m_sqlProgress->setValue(0);

    auto *load = namedButton(QStringLiteral("装载SQL脚本"), "BtnLoadSql", m_sqlPanel);
    auto *run = namedButton(QStringLiteral("执行"), "BtnRunSql", m_sqlPanel);
    auto *clear = namedButton(QStringLiteral("清除"), "BtnClearSql", m_sqlPanel);
    auto *upgrade = namedButton(QStringLiteral("★★★　升级最新的数据库结构"), "BtnUpgrade", m_sqlPanel);
    auto *pinyin = namedButton(QStringLiteral("装载汉字码"), "BtnLoadPinyin", m_sqlPanel);
    auto *restore = namedButton(QStringLiteral("还原加载"), "BtnRestoreScript", m_sqlPanel);
    auto *repair = namedButton(QStringLiteral("数据修复"), "BtnRepairData", m_sqlPanel);
    connect(load, &QPushButton::clicked, this, &TfrmBasicInfoPara::loadSqlFile);
    connect(run, &QPushButton::clicked, this, &TfrmBasicInfoPara::runSql);
    // Clear empties only the editor; messages and the progress bar are left as they are.
    connect(clear, &QPushButton::clicked, m_sqlEditor, &QPlainTextEdit::clear);
    // Each packaged script goes through loadScript, which fills the editor and runs it as if it
    // had been typed.
    connect(upgrade, &QPushButton::clicked, this, [this] { loadScript(ScriptLoader::Script::Upgrade); });
    connect(pinyin, &QPushButton::clicked, this, [this] { loadScript(ScriptLoader::Script::Pinyin); });
    connect(restore, &QPushButton::clicked, this, [this] { loadScript(ScriptLoader::Script::Restore); });
    connect(repair, &QPushButton::clicked, this, &TfrmBasicInfoPara::repairData);

    auto *layout = new QVBoxLayout(m_sqlPanel);
    layout->addWidget(m_sqlEditor, 1);
    layout->addWidget(m_sqlMessages);
    layout->addWidget(m_sqlProgress);
    layout->addLayout(buttonRow({load, run, clear}, RowAlign::Spread));
    layout->addLayout(buttonRow({upgrade, pinyin, restore, repair}, RowAlign::Spread));
    return m_sqlPanel;
}

// The split-sales box is not set here; showTables fills it from the server.
void TfrmBasicInfoPara::showSystem(const SystemOptions &o)
{
    m_warnDate->setText(o.warnDate);
    m_gspFilePath->setText(o.gspFilePath);
    m_backupPath->setText(o.backupPath);
    m_autoBackup->setChecked(o.autoBackup);
    m_scanAddIt->setChecked(o.scanAddIt);
    m_itemSearch->setChecked(o.itemSearch);
    m_showLogon->setChecked(o.showLogon);
    m_likeSearch->setChecked(o.likeSearch);
    m_cashBox->setChecked(o.cashBox);
    m_voicePlay->setChecked(o.voicePlay);
    m_cashBoxHand->setChecked(o.cashBoxHand);
    m_comPort->setCurrentIndex(o.comPortIndex);
    m_baudRate->setText(o.baudRate);
    m_ybRunExeFile->setText(o.ybRunExeFile);
    m_ybRunExeFileWinName->setText(o.ybRunExeFileWinName);
    m_instockVisible->setChecked(o.retailInstockTotalVisible);
    m_priceVisible->setChecked(o.retailOutPriceVisible);
    m_saleDelSaleRec->setChecked(o.saleDelSaleRec);
}

SystemOptions TfrmBasicInfoPara::shownSystem() const
{
    // Mirrors showSystem field for field. Split sales is again left out, because systemOk and
    // systemApply pass it on separately.
    SystemOptions o;
    o.warnDate = m_warnDate->text();
    o.gspFilePath = m_gspFilePath->text();
    o.backupPath = m_backupPath->text();
    o.autoBackup = m_autoBackup->isChecked();
    o.scanAddIt = m_scanAddIt->isChecked();
    o.itemSearch = m_itemSearch->isChecked();
    o.showLogon = m_showLogon->isChecked();
    o.likeSearch = m_likeSearch->isChecked();
    o.cashBox = m_cashBox->isChecked();
    o.voicePlay = m_voicePlay->isChecked();
    o.cashBoxHand = m_cashBoxHand->isChecked();
    o.comPortIndex = m_comPort->currentIndex();
    o.baudRate = m_baudRate->text();
    o.ybRunExeFile = m_ybRunExeFile->text();
    o.ybRunExeFileWinName = m_ybRunExeFileWinName->text();
    o.retailInstockTotalVisible = m_instockVisible->isChecked();
    o.retailOutPriceVisible = m_priceVisible->isChecked();
    o.saleDelSaleRec = m_saleDelSaleRec->isChecked();
    return o;
}

// A blank or spaces-only box refuses the save. The box is then set to "0" and focused, so a second
// click saves zero days.
bool TfrmBasicInfoPara::warnDateGiven()
{
    if (!m_warnDate->text().trimmed().isEmpty())
        return true;
    MessageService::notice(QStringLiteral("警告天数不能为空！"), this);
    m_warnDate->setText(QStringLiteral("0"));
    m_warnDate->setFocus();
    return false;
}

void TfrmBasicInfoPara::systemOk()
{
    // The server save of the split-sales flag runs only if the settings write succeeded. Nothing
    // is applied to the running settings here.
    if (!warnDateGiven() || !ParameterSettings::write(ParameterSettings::systemValues(shownSystem())))
        return;
    reportDataError(this, [this] { m_tables.saveSplitSales(m_splitSales->isChecked()); });
}

void TfrmBasicInfoPara::systemApply()
{
    // The same write as systemOk. The values are then pushed into the running settings and login,
    // with the split-sales flag passed in rather than saved to the server.
    if (!warnDateGiven() || !ParameterSettings::write(ParameterSettings::systemValues(shownSystem())))
        return;
    ParameterSettings::applySystem(*m_settings, *m_context.login, m_splitSales->isChecked());
    // The background repaint runs only if the context supplied one.
    if (m_context.repaintBackground)
        m_context.repaintBackground();
}

void TfrmBasicInfoPara::chooseFolder(QLineEdit *box, bool backupFolder)
{
    // The backup chooser starts from backupChooserStartFolder, any other chooser from the desktop.
    const QString start = backupFolder ? backupChooserStartFolder()
                                       : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString chosen = askFolderName(this, start, QStringLiteral("请选择"));
    // An empty result means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    if (!backupFolder) {
        box->setText(chosen);
        return;
    }
    QString refusal;
    // A chosen backup folder may be refused or rewritten. On success the returned setting, not the
    // raw choice, goes into the box; otherwise refusal holds the text shown.
    const std::optional<QString> setting = backupPathForChosenFolder(chosen, &refusal);
    if (setting)
        box->setText(*setting);
    else
        MessageService::notice(refusal, this);
}

void TfrmBasicInfoPara::designReport()
{
    const QString file = askOpenFileName(this, appPath() + QStringLiteral("Reports"), QStringLiteral("*.frf|*.frf"),
                                         QStringLiteral("frf"));
    if (file.isEmpty())
        return;
    // The report is held by unique_ptr until the designer exists, so a failed load frees it. After
    // that it is released to become a child of the designer, which deletes itself on close and
    // takes the report with it.
    auto report = std::make_unique<Report>();
    const ReportResult loaded = report->loadFromFile(file, Report::MissingTemplate::Fail);
    // Any load failure shows the load's own error, and no designer opens.
    if (!loaded.ok()) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    auto *designer = new ReportDesigner(report.get(), file);
    report.release()->setParent(designer);
    designer->setObjectName(QStringLiteral("ReportDesigner"));
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setWindowTitle(QFileInfo(file).fileName());
    designer->show();
}

void TfrmBasicInfoPara::dropWarehouses()
{
    const QString question = QStringLiteral("经过本操作原来的仓库（或存放位置）将不存在，只能进行单仓库操作，你真的要忽略仓库的存在吗？!")
                             + QLatin1Char('\n') + QStringLiteral("！");
    // Two gates: the Yes answer, then an administrator check. If either one fails, nothing is
    // changed.
    if (MessageService::box(question, kWarning, MessageButtons::YesNo, MessageIcon::Warning, this) != MsgYes)
        return;
    if (!confirmAdministrator(this, QStringLiteral("请输入并验证（不设仓库）"), QStringLiteral("此用户不是高级管理员不能进行此操作！")))
        return;
    bool done = false;
    {
        WaitWindowScope wait(QStringLiteral("正在处理数据......"));
        done = reportDataError(this, [this] { m_tables.moveAllStockToFirstWarehouse(); });
    }
    if (done)
        MessageService::notice(QStringLiteral("处理完毕！"), this);
}

// ---- the SQL panel ----

void TfrmBasicInfoPara::runSql()
{
    // The runner needs the login as well as the connection; its NotAdministrator outcome is
    // answered below.
    SqlScriptRunner runner(*m_context.connection, *m_context.login);
    SqlScriptRunner::Progress progress;
    progress.start = [this](int lines) {
        // The range is at least 1, so an empty script does not leave a 0–0 range, which
        // QProgressBar draws as a busy indicator.
        m_sqlProgress->setRange(0, std::max(lines, 1));
        m_sqlProgress->setValue(0);
    };
    progress.step = [this] { m_sqlProgress->setValue(m_sqlProgress->value() + 1); };
    // Messages are appended to the read-only log, which nothing here clears, so the output of
    // successive runs piles up.
    progress.message = [this](const QString &text) { m_sqlMessages->appendPlainText(text); };
    // The wait cursor is set before the run and restored after it, whatever reportDataError caught
    // in between.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Starts as Done, so when run throws and the error is reported, no second notice follows.
    SqlScriptRunner::Outcome outcome = SqlScriptRunner::Outcome::Done;
    reportDataError(this, [&] { outcome = runner.run(m_sqlEditor->toPlainText(), progress); });
    QApplication::restoreOverrideCursor();
    // The bar goes back to zero after every run, whether it succeeded or not.
    m_sqlProgress->setValue(0);
    if (outcome == SqlScriptRunner::Outcome::NotAdministrator)
        MessageService::notice(SqlScriptRunner::kNotAdministratorMessage, this);
    else if (outcome == SqlScriptRunner::Outcome::NoScript)
        MessageService::notice(SqlScriptRunner::kNoScriptMessage, this);
}

void TfrmBasicInfoPara::loadSqlFile()
{
    const QString file = askOpenFileName(this, appPath(), QStringLiteral("*.sql|*.sql"), QStringLiteral("sql"));
    if (file.isEmpty())
        return;
    // Through HeldFiles: the file picked may be the set's own under another name.
    QFile script(file);
    if (!HeldFiles::open(script, QIODevice::ReadOnly)) {
        // Only a busy file (errno EBUSY) gets a message; any other failure to open ends silently.
        if (errno == EBUSY)
            MessageService::error(HeldFiles::pickedFileText(file), QStringLiteral("错误"), this);
        return;
    }
    // The file is read as UTF-8.
    m_sqlEditor->setPlainText(QString::fromUtf8(script.readAll()));
}

void TfrmBasicInfoPara::loadScript(ScriptLoader::Script kind)
{
    const ScriptLoader loader(kind);
    // The Pinyin script skips this check up front; for it, the not-found notice can still come
    // from makePlainCopy returning false.
    if (kind != ScriptLoader::Script::Pinyin && !loader.exists()) {
        MessageService::notice(loader.notFoundMessage(), this);
        return;
    }
    if (MessageService::box(loader.question(), QStringLiteral("注意"), MessageButtons::YesNo, MessageIcon::Question, this) != MsgYes)
        return;
    QString text;
    bool copied = false;
    // On a read or write failure the error is reported and any plain copy already made is removed.
    if (!reportFileError(this, [&] { copied = loader.makePlainCopy(&text); })) {
        loader.removePlainCopy();
        return;
    }
    if (!copied) {
        MessageService::notice(loader.notFoundMessage(), this);
        return;
    }
    m_sqlEditor->setPlainText(text);
    // Runs through runSql exactly as a typed script would, so its progress, messages and notices
    // all apply. runSql reports its own failures, so the editor is cleared and the plain copy
    // removed after every run.
    runSql();
    m_sqlEditor->clear();
    loader.removePlainCopy();
}

void TfrmBasicInfoPara::scrambleFile()
{
    QString typed;
    // Masked: the password is not shown to whoever looks at the screen.
    inputBoxEx(QStringLiteral("开发商输入提示"), QStringLiteral("请输入口令："), QString(), typed, InputPassword);
    // The entry is compared, trimmed, with developerPassword(); any other entry, an empty one
    // included, returns without a word.
    if (typed.trimmed() != developerPassword())
        return;
    const QString file = askOpenFileName(this, appPath(), QStringLiteral("*.dat|*.dat *.Dat *.DAT"), QStringLiteral("dat"));
    if (file.isEmpty())
        return;
    // Source and target are the same path, so the chosen file is rewritten in place. The success
    // notice shows only if no error was reported.
    if (reportFileError(this, [&] { XorCopyFile(file, file, kScriptXorKey, 0); }))
        MessageService::notice(QStringLiteral("Encrypt success!"), this);
}

void TfrmBasicInfoPara::initialiseDatabase()
{
    const QString question = QStringLiteral("你真的要初始化数据库吗，初始化数据库前请先对数据进行备份!") + QLatin1Char('\n')
                             + QStringLiteral("如果你不需要备份数据或已经备份数据库，按确定初始化数据库！");
    // Two gates: OK on the warning, then an administrator check.
    if (MessageService::box(question, kWarning, MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    if (!confirmAdministrator(this, QStringLiteral("请输入并验证（初始化数据库）"), QStringLiteral("此用户不是高级管理员不能进行此操作！")))
        return;
    // The wait window stays up for the rest of the method and covers the whole initialisation.
    WaitWindowScope wait(QStringLiteral("正在处初化数据......"));
    reportDataError(
        this, [this] { DatabaseMaintenance(*m_context.connection).initialise(); },
        QStringLiteral("初始化数据库失败，所有数据保持原样：\n"));
}

void TfrmBasicInfoPara::repairData()
{
    // Runs with no confirmation and no wait window. The done notice appears only on success.
    if (reportDataError(this, [this] { DatabaseMaintenance(*m_context.connection).repairData(); }))
        MessageService::notice(QStringLiteral("数据修复完毕!"), this);
}

// ---- 单位信息 ----

QWidget *TfrmBasicInfoPara::buildUnitTab()
{
    auto *page = named<QWidget>("TabSheet2", m_pages);
    // Names and labels pair up by index. Both arrays and m_unitFields must keep seven entries, in
    // the order UnitInfo::fields uses.
    const std::array<const char *, 7> names = {"edtParaContent", "edtdwqc", "edttel", "edtpost", "edtaddress", "edtswdj", "edtyhzh"};
    const std::array<const char *, 7> labels = {"单位简称：", "单位全称：", "电话：", "邮编：", "地址：", "税务登记：", "银行帐户："};
    auto *boxes = new QGridLayout;
    for (size_t i = 0; i < names.size(); ++i) {
        m_unitFields[i] = named<QLineEdit>(names[i], page);
        boxes->addWidget(new QLabel(QString::fromUtf8(labels[i]), page), int(i), 0);
        boxes->addWidget(m_unitFields[i], int(i), 1);
    }
    // The enterprise code starts as "0" until the tables fill it. It sits in row 7, below the
    // seven fields, and the button row in row 8.
    m_enterpriseCode = named<QLineEdit>("edtEnterpriseCode", page, QStringLiteral("0"));
    boxes->addWidget(new QLabel(QStringLiteral("企业编号（药械直通车接口）"), page), 7, 0);
    boxes->addWidget(m_enterpriseCode, 7, 1);
    boxes->setColumnMinimumWidth(1, 420);
    auto *ok = namedButton(QStringLiteral("确 定"), "BtnUnitOk", page);
    connect(ok, &QPushButton::clicked, this, &TfrmBasicInfoPara::saveUnit);
    boxes->addLayout(buttonRow({ok}), 8, 1);
    auto *layout = new QHBoxLayout(page);
    auto *column = new QVBoxLayout;
    column->addLayout(boxes);
    column->addStretch();
    layout->addLayout(column);
    layout->addStretch();
    return page;
}

void TfrmBasicInfoPara::saveUnit()
{
    UnitInfo unit;
    // Boxes are copied to UnitInfo by index. A failed save is reported and the boxes keep what was
    // typed.
    for (size_t i = 0; i < m_unitFields.size(); ++i)
        unit.fields[i] = m_unitFields[i]->text();
    unit.enterpriseCode = m_enterpriseCode->text();
    reportDataError(this, [&] { m_tables.saveUnit(unit); });
}

// ---- 界面设置 ----

QGroupBox *TfrmBasicInfoPara::buildGridChoice(QWidget *page, const QString &title, int grid)
{
    // grid 0 is the display window and 1 the picker. The value chooses the object names and the
    // slot in m_gridChoice and m_gridSwatches.
    auto *box = named<QGroupBox>(grid == 0 ? "gbDisplayGrid" : "gbPickerGrid", page, title);
    auto *layout = new QGridLayout(box);
    m_gridChoice[size_t(grid)] = new QButtonGroup(box);
    const QStringList choices = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                 QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("自")};
    const QStringList swatchTexts = {QStringLiteral("颜色一"), QStringLiteral("颜色二"), QStringLiteral("颜色三"),
                                     QStringLiteral("颜色四"), QStringLiteral("颜色五"), QStringLiteral("自定义")};
    const QString prefix = grid == 0 ? QStringLiteral("setGC") : QStringLiteral("setGC2");
    // Six choices per grid, where radio id i matches swatch i and id 5 is the user's own colour.
    // Names come out as "rbsetGC_0" and "swsetGC01" for the display grid, and "rbsetGC2_0" and
    // "swsetGC201" for the picker.
    for (int i = 0; i < 6; ++i) {
        auto *radio = new QRadioButton(choices.at(i), box);
        radio->setObjectName(QStringLiteral("rb") + prefix + QStringLiteral("_%1").arg(i));
        m_gridChoice[size_t(grid)]->addButton(radio, i);
        auto *swatch = new QPushButton(swatchTexts.at(i), box);
        swatch->setObjectName(QStringLiteral("sw") + prefix + QStringLiteral("0%1").arg(i + 1));
        swatch->setAutoDefault(false);
        m_gridSwatches[size_t(grid)][size_t(i)] = swatch;
        layout->addWidget(radio, 0, i);
        layout->addWidget(swatch, 1, i);
    }
    // Only the user's own colour can be changed, and only while it is the chosen one.
    QPushButton *own = m_gridSwatches[size_t(grid)][5];
    connect(own, &QPushButton::clicked, this, [this, grid, own] {
        if (m_gridChoice[size_t(grid)]->checkedId() == 5)
            pickColour(own);
    });
    return box;
}

QPushButton *TfrmBasicInfoPara::swatchWithMenu(QWidget *page, const char *name, const char *setAction,
                                               const char *defaultAction, int defaultColour)
{
    auto *swatch = named<QPushButton>(name, page);
    swatch->setAutoDefault(false);
    swatch->setMinimumWidth(90);
    auto *menu = new QMenu(swatch);
    // Set opens the colour dialog on this swatch. Default puts back defaultColour without a
    // dialog.
    connect(namedAction(menu, QStringLiteral("设置"), setAction), &QAction::triggered, this, [this, swatch] { pickColour(swatch); });
    connect(namedAction(menu, QStringLiteral("缺省"), defaultAction), &QAction::triggered, this,
            [this, swatch, defaultColour] { setSwatch(swatch, defaultColour); });
    // The menu opens at the swatch's lower-left corner, in global coordinates.
    const auto popup = [swatch, menu] { menu->popup(swatch->mapToGlobal(QPoint(0, swatch->height()))); };
    connect(swatch, &QPushButton::clicked, menu, popup);
    swatch->setContextMenuPolicy(Qt::CustomContextMenu);
    // A left click and a right click both pop up the same menu.
    connect(swatch, &QWidget::customContextMenuRequested, menu, popup);
    return swatch;
}

QWidget *TfrmBasicInfoPara::buildColourTab()
{
    auto *page = named<QWidget>("TabSheet3", m_pages);
    m_footerSwatch = swatchWithMenu(page, "swFooterColor", "actFooterSet", "actFooterDefault", GridColors::kDefaultFooter);
    m_altRowSwatch =
        swatchWithMenu(page, "swRowDoubleColor", "actRowDoubleSet", "actRowDoubleDefault", GridColors::kDefaultAlternateRow);
    // The read-only swatch has no menu: a click goes straight to the colour dialog, and there is
    // no reset to a default.
    m_readOnlySwatch = namedButton(QStringLiteral("只读颜色设置"), "swReadOnlyColor", page);
    connect(m_readOnlySwatch, &QPushButton::clicked, this, [this] { pickColour(m_readOnlySwatch); });
    m_selectType1 = named<QRadioButton>("rbSelectType1", page, QStringLiteral("方式一"));
    m_selectType2 = named<QRadioButton>("rbSelectType2", page, QStringLiteral("方式二"));

    // Wraps the given controls in a titled group box as one row packed to the left.
    const auto group = [page](const char *name, const QString &title, std::initializer_list<QWidget *> controls) {
        auto *box = named<QGroupBox>(name, page, title);
        auto *row = new QHBoxLayout(box);
        for (QWidget *control : controls)
            row->addWidget(control);
        row->addStretch();
        return box;
    };
    auto *ok = namedButton(QStringLiteral("确 定"), "BtnColoursOk", page);
    auto *apply = namedButton(QStringLiteral("应 用"), "BtnColoursApply", page);
    connect(ok, &QPushButton::clicked, this, &TfrmBasicInfoPara::coloursOk);
    connect(apply, &QPushButton::clicked, this, &TfrmBasicInfoPara::coloursApply);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(buildGridChoice(page, QStringLiteral("显示窗"), 0));
    layout->addWidget(buildGridChoice(page, QStringLiteral("选择窗"), 1));
    auto *colours = new QHBoxLayout;
    colours->addWidget(group("gbFooterColor", QStringLiteral("数据表脚统计项色"), {m_footerSwatch}));
    colours->addWidget(group("gbRowDoubleColor", QStringLiteral("数据表行双显示色"), {m_altRowSwatch}));
    colours->addWidget(group("gbReadOnlyColor", QStringLiteral("录入表只读颜色"), {m_readOnlySwatch}));
    layout->addLayout(colours);
    layout->addWidget(group("gbSelectType", QStringLiteral("零售收银商品选择"), {m_selectType1, m_selectType2}));
    layout->addLayout(buttonRow({ok, apply}));
    layout->addStretch();
    return page;
}

void TfrmBasicInfoPara::setSwatch(QPushButton *swatch, int colour)
{
    // The colour is kept as an int in the swatch's "colour" property, which shownColours reads
    // back. The text turns white when lightness is below 110: black (lightness 0) gets white text,
    // white (255) gets black.
    swatch->setProperty("colour", colour);
    const QColor shown = GridColors::fromWindowsColor(colour);
    swatch->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                              .arg(shown.name(), shown.lightness() < 110 ? QStringLiteral("white") : QStringLiteral("black")));
}

int TfrmBasicInfoPara::swatchColour(const QPushButton *swatch) const
{
    // A swatch never passed through setSwatch has no such property and reads as 0.
    return swatch->property("colour").toInt();
}

void TfrmBasicInfoPara::pickColour(QPushButton *swatch)
{
    // The dialog opens on the swatch's current colour. Only Accept changes it, and the choice is
    // converted back to the stored int form.
    QColorDialog dialog(GridColors::fromWindowsColor(swatchColour(swatch)), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    // Qt's own dialog is used instead of the platform one.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted)
        setSwatch(swatch, GridColors::toWindowsColor(dialog.selectedColor()));
}

void TfrmBasicInfoPara::showColours(const ColourOptions &o)
{
    // Display and picker are handled alike; indices 0 and 1 match buildGridChoice's grid values.
    const std::array<const GridChoice *, 2> grids = {&o.display, &o.picker};
    for (size_t g = 0; g < grids.size(); ++g) {
        // choice must be one of the button ids 0–5; button() returns null for any other id.
        m_gridChoice[g]->button(grids[g]->choice)->setChecked(true);
        for (size_t i = 0; i < 6; ++i)
            setSwatch(m_gridSwatches[g][i], grids[g]->colours[i]);
    }
    setSwatch(m_footerSwatch, o.footer);
    setSwatch(m_altRowSwatch, o.alternateRow);
    setSwatch(m_readOnlySwatch, o.readOnly);
    (o.selectType == 1 ? m_selectType1 : m_selectType2)->setChecked(true);
}

ColourOptions TfrmBasicInfoPara::shownColours() const
{
    ColourOptions o;
    const std::array<GridChoice *, 2> grids = {&o.display, &o.picker};
    for (size_t g = 0; g < grids.size(); ++g) {
        // checkedId is -1 when no radio is checked; that is saved as choice 0.
        grids[g]->choice = std::max(0, m_gridChoice[g]->checkedId());
        for (size_t i = 0; i < 6; ++i)
            grids[g]->colours[i] = swatchColour(m_gridSwatches[g][i]);
    }
    o.footer = swatchColour(m_footerSwatch);
    o.alternateRow = swatchColour(m_altRowSwatch);
    o.readOnly = swatchColour(m_readOnlySwatch);
    // Mode 1 only if its radio is checked; otherwise 2, even when neither is checked.
    o.selectType = m_selectType1->isChecked() ? 1 : 2;
    return o;
}

void TfrmBasicInfoPara::coloursOk()
{
    const ColourOptions shown = shownColours();
    // Every colour value is written, and what the tab shows is applied only if the write
    // succeeded.
    if (ParameterSettings::write(ParameterSettings::colourValues(shown)))
        ParameterSettings::applyShownColours(*m_settings, shown);
}

void TfrmBasicInfoPara::coloursApply()
{
    const int selectType = m_selectType1->isChecked() ? 1 : 2;
    // Writes only the selection mode and applies through applyStoredColours with that mode. The
    // swatch values on the tab are neither written nor passed.
    if (ParameterSettings::write({ParameterSettings::selectTypeValue(selectType)}))
        ParameterSettings::applyStoredColours(*m_settings, selectType);
}

// ---- 打印设置 ----

QWidget *TfrmBasicInfoPara::buildPrintTab()
{
    auto *page = named<QWidget>("TabSheet4", m_pages);
    m_mustOut = named<QRadioButton>("rbMustOut", page, QStringLiteral("必须输出打印"));
    m_mayOut = named<QRadioButton>("rbMayOut", page, QStringLiteral("可选择打印"));
    m_rowOut = check("chkRowOut", "逐行快速打印", page);
    m_posRowHeight = named<QComboBox>("cbxPosRowHeight", page);
    m_posRowHeight->addItems({QStringLiteral("不设置"), QStringLiteral("默认"), QStringLiteral("设置")});
    m_setPosRowHeight = spin("edtSetPosRowHeight", page, 0, 255);
    m_priceDecimals = spin("edtdjjedot", page, 2, 4);
    // The layout below uses entries 0–2, so m_footers must hold at least three.
    for (size_t i = 0; i < m_footers.size(); ++i) {
        m_footers[i] = new QLineEdit(page);
        m_footers[i]->setObjectName(QStringLiteral("edtEndPosOut%1").arg(i + 1));
        m_footers[i]->setToolTip(QStringLiteral("汉字15字内或31字符内"));
        m_footers[i]->setMinimumWidth(320);
    }
    m_passelNoManu = check("chkPasselNoManu", "批次/厂商(逐行小票)", page);
    m_memberPoints = check("chkHuiYuanInfoOut", "会员输出积分信息", page);
    m_devicePort = named<QComboBox>("cbxOutPrntIndex", page);
    m_devicePort->addItems(ParameterSettings::kDevicePorts);
    // activated fires only on a user's choice, not on the setCurrentIndex in showPrint, which sets
    // the read-only state itself.
    connect(m_devicePort, &QComboBox::activated, this, &TfrmBasicInfoPara::deviceChosen);
    m_device = named<QLineEdit>("edtOutPrnt", page);
    m_feedLines = named<QComboBox>("cbxEndPosRunRow", page);
    // Editable, so values beyond 1–9, or any text, can be typed; shownPrint saves currentText as
    // it is.
    m_feedLines->setEditable(true);
    for (int i = 1; i <= 9; ++i)
        m_feedLines->addItem(QString::number(i));
    m_noteOutMaxRow = spin("edtNoteOutMaxRow", page, 0, 9999);
    // Every change of value, each arrow step included, writes the row count at once, apart from
    // the apply and OK buttons.
    connect(m_noteOutMaxRow, &QSpinBox::valueChanged, this, &TfrmBasicInfoPara::noteOutMaxRowChanged);

    auto *apply = namedButton(QStringLiteral("应 用"), "BtnPrintApply", page);
    auto *ok = namedButton(QStringLiteral("确 定"), "BtnPrintOk", page);
    connect(apply, &QPushButton::clicked, this, &TfrmBasicInfoPara::printApply);
    connect(ok, &QPushButton::clicked, this, &TfrmBasicInfoPara::printOk);

    auto *bills = named<QGroupBox>("gbBillRows", page, QStringLiteral("采购合同、入库单，出库、退货单"));
    bills->setLayout(line(bills, {"设置打印输出最大每页行数：", m_noteOutMaxRow}));
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(line(page, {m_mustOut, m_mayOut, m_rowOut}));
    layout->addLayout(line(page, {"设置行高(选择逐行有效)", m_posRowHeight, m_setPosRowHeight}));
    layout->addLayout(line(page, {"单价、金额小数位数：", m_priceDecimals}));
    layout->addLayout(line(page, {"逐行输出小票备注行1：", m_footers[0]}));
    layout->addLayout(line(page, {"逐行输出小票备注行2：", m_footers[1]}));
    layout->addLayout(line(page, {"逐行输出小票备注行3：", m_footers[2]}));
    layout->addLayout(line(page, {m_passelNoManu, m_memberPoints}));
    layout->addLayout(line(page, {"pos打印端口选择", m_devicePort, m_device}));
    layout->addLayout(line(page, {"逐行小票尾走纸行数：", m_feedLines}));
    layout->addWidget(bills);
    layout->addLayout(buttonRow({apply, ok}));
    layout->addStretch();
    return page;
}

void TfrmBasicInfoPara::showPrint(const PrintOptions &o)
{
    (o.mustOut ? m_mustOut : m_mayOut)->setChecked(true);
    m_rowOut->setChecked(o.rowOut);
    m_posRowHeight->setCurrentIndex(o.posRowHeight);
    m_setPosRowHeight->setValue(o.setPosRowHeight);
    m_priceDecimals->setValue(o.priceDecimals);
    for (size_t i = 0; i < m_footers.size(); ++i)
        m_footers[i]->setText(o.footers[i]);
    m_passelNoManu->setChecked(o.passelNoManu);
    m_memberPoints->setChecked(o.memberPoints);
    m_devicePort->setCurrentIndex(o.deviceIndex);
    m_device->setText(o.device);
    // The device box is editable only while the last port entry is selected; with four entries,
    // only index 3 lets a name be typed.
    m_device->setReadOnly(o.deviceIndex != ParameterSettings::kDevicePorts.size() - 1);
    m_feedLines->setEditText(o.feedLines);
}

PrintOptions TfrmBasicInfoPara::shownPrint() const
{
    PrintOptions o;
    o.mustOut = m_mustOut->isChecked();
    o.rowOut = m_rowOut->isChecked();
    // -1, meaning nothing selected, is saved as 0; the same holds for deviceIndex below.
    o.posRowHeight = std::max(0, m_posRowHeight->currentIndex());
    o.setPosRowHeight = m_setPosRowHeight->value();
    o.priceDecimals = m_priceDecimals->value();
    for (size_t i = 0; i < m_footers.size(); ++i)
        o.footers[i] = m_footers[i]->text();
    o.passelNoManu = m_passelNoManu->isChecked();
    o.memberPoints = m_memberPoints->isChecked();
    o.device = m_device->text();
    o.deviceIndex = std::max(0, m_devicePort->currentIndex());
    o.feedLines = m_feedLines->currentText();
    return o;
}

void TfrmBasicInfoPara::deviceChosen(int index)
{
    // For a fixed port the entry's own text becomes the device name. For the last entry the box
    // keeps its text and becomes editable.
    const bool other = index == ParameterSettings::kDevicePorts.size() - 1;
    if (!other)
        m_device->setText(m_devicePort->itemText(index));
    m_device->setReadOnly(!other);
}

void TfrmBasicInfoPara::noteOutMaxRowChanged(int rows)
{
    // The write's result is not checked, so a failed write goes unnoticed here.
    ParameterSettings::write({ParameterSettings::noteOutMaxRowValue(rows)});
}

void TfrmBasicInfoPara::printApply()
{
    const PrintOptions shown = shownPrint();
    // If the write fails, nothing is applied.
    if (!ParameterSettings::write(ParameterSettings::printApplyValues(shown)))
        return;
    QString error;
    // Applied together with the current bill row count; a failure shows the text applyPrint gave
    // back.
    if (!ParameterSettings::applyPrint(*m_settings, shown, m_noteOutMaxRow->value(), &error))
        MessageService::error(error, QStringLiteral("错误"), this);
}

void TfrmBasicInfoPara::printOk()
{
    // Only writes the OK set of values; nothing is applied to the running settings.
    ParameterSettings::write(ParameterSettings::printOkValues(shownPrint()));
}

// ---- 系统参数 ----

QWidget *TfrmBasicInfoPara::buildOptionsTab()
{
    auto *page = named<QWidget>("TabSheet5", m_pages);
    m_noBatchStockTake = check("chkNoPasselNo", "盘点时忽略批次", page);
    m_stockTakeMethod = named<QComboBox>("cbxblfs", page);
    m_stockTakeMethod->addItems({QStringLiteral("先进先出"), QStringLiteral("先进后出")});
    for (size_t i = 0; i < m_levelDigits.size(); ++i) {
        m_levelDigits[i] = new QSpinBox(page);
        m_levelDigits[i]->setObjectName(QStringLiteral("edtLevel%1").arg(i + 1));
        // Each level of the automatic numbering rule takes 1 to 3 digits.
        m_levelDigits[i]->setRange(1, 3);
    }
    m_billAddSerial = check("chkNoteAddLSH", "电脑小票单号加流水号输出", page);
    m_billMaxRow = spin("edtBillMaxRow", page, 2, 1000);
    // 100 is only a starting value; showTables replaces it with the stored one.
    m_billMaxRow->setValue(100);
    m_billPrintTotals = check("chkNoteOutTj", "电脑小票输出标明特价", page);
    m_cardReader = check("chkCarWay", "启用磁卡式会员卡功能", page);
    // Connected to clicked, not toggled, so only a user's click reaches the guard; setChecked in
    // showTables and in the revert does not.
    connect(m_cardReader, &QCheckBox::clicked, this, &TfrmBasicInfoPara::cardReaderClicked);
    m_cardPrefix = named<QLineEdit>("edtFirstStr", page);
    // The card prefix is masked, and read-only until a card-reader change passes its checks.
    m_cardPrefix->setEchoMode(QLineEdit::Password);
    m_cardPrefix->setReadOnly(true);
    m_cardPrefix->setFixedWidth(160);
    m_cardDelay = spin("edtCarWayDelay", page, 0, 9999);
    m_anyReadCard = check("chkAnyReadCar", "pos零售中途不能输入会员卡", page);
    auto *save = namedButton(QStringLiteral("保 存"), "BtnSaveOptions", page);
    connect(save, &QPushButton::clicked, this, &TfrmBasicInfoPara::saveOptions);
    // A flat 16-pixel "." button leads to the password-gated drug price repair.
    auto *hidden = namedButton(QStringLiteral("."), "BtnHiddenRepair", page);
    hidden->setCursor(Qt::PointingHandCursor);
    hidden->setFlat(true);
    hidden->setFixedWidth(16);
    connect(hidden, &QPushButton::clicked, this, &TfrmBasicInfoPara::repairDrugPrices);
    m_drugProgress = named<QProgressBar>("pbDrugRepair", page);
    // Hidden except while a repair runs.
    m_drugProgress->setVisible(false);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(line(page, {m_noBatchStockTake, "忽略批次,自动盘点保留按照", m_stockTakeMethod}));
    layout->addLayout(line(page, {"数据字典记录自动编号设置规则:", m_levelDigits[0], m_levelDigits[1], m_levelDigits[2],
                                  m_levelDigits[3]}));
    layout->addLayout(line(page, {m_billAddSerial, m_billPrintTotals}));
    layout->addLayout(line(page, {"设定单据最大行数:", m_billMaxRow}));
    layout->addLayout(line(page, {m_cardReader, "引导串：", m_cardPrefix, "停留时间：", m_cardDelay}));
    layout->addLayout(line(page, {m_anyReadCard}));
    layout->addLayout(line(page, {save, hidden}));
    layout->addWidget(m_drugProgress);
    layout->addStretch();
    return page;
}

void TfrmBasicInfoPara::showTables()
{
    UnitInfo unit;
    // The boxes' current contents serve as defaults; load overwrites whatever it can supply.
    for (size_t i = 0; i < m_unitFields.size(); ++i)
        unit.fields[i] = m_unitFields[i]->text();
    unit.enterpriseCode = m_enterpriseCode->text();
    AccountOptions o = shownOptions();
    try {
        m_tables.load(unit, o);
    } catch (const DataError &) {
        // What the tables could not give keeps what the boxes held; the failure is not reported.
    }
    for (size_t i = 0; i < m_unitFields.size(); ++i)
        m_unitFields[i]->setText(unit.fields[i]);
    m_enterpriseCode->setText(unit.enterpriseCode);
    m_noBatchStockTake->setChecked(o.noBatchStockTake);
    m_stockTakeMethod->setCurrentIndex(o.stockTakeMethod);
    m_splitSales->setChecked(o.splitSalesNotRecorded);
    m_billAddSerial->setChecked(o.billAddSerial);
    m_billMaxRow->setValue(o.billMaxRow);
    m_billPrintTotals->setChecked(o.billPrintTotals);
    m_cardReader->setChecked(o.cardReader);
    m_cardPrefix->setText(o.cardPrefix);
    m_cardDelay->setValue(o.cardDelay);
    m_anyReadCard->setChecked(o.anyReadCard);
    // The level digits come from the login state, not from the tables.
    const LoginState &login = *m_context.login;
    const std::array<int, 4> digits = {login.gLevelDigits1, login.gLevelDigits2, login.gLevelDigits3, login.gLevelDigits4};
    for (size_t i = 0; i < digits.size(); ++i)
        m_levelDigits[i]->setValue(digits[i]);
    // Armed only after every box is filled, so card-reader clicks before first show are not
    // questioned.
    m_cardGuardArmed = true;
}

AccountOptions TfrmBasicInfoPara::shownOptions() const
{
    AccountOptions o;
    o.noBatchStockTake = m_noBatchStockTake->isChecked();
    o.stockTakeMethod = std::max(0, m_stockTakeMethod->currentIndex());
    o.splitSalesNotRecorded = m_splitSales->isChecked();
    o.billAddSerial = m_billAddSerial->isChecked();
    o.billMaxRow = m_billMaxRow->value();
    o.billPrintTotals = m_billPrintTotals->isChecked();
    o.cardReader = m_cardReader->isChecked();
    o.cardPrefix = m_cardPrefix->text().trimmed();
    o.cardDelay = m_cardDelay->value();
    o.anyReadCard = m_anyReadCard->isChecked();
    // The four spin values are joined as digits; for example 2, 2, 3, 3 gives "2233".
    o.levelRule.clear();
    for (const QSpinBox *digit : m_levelDigits)
        o.levelRule += QString::number(digit->value());
    return o;
}

void TfrmBasicInfoPara::saveOptions()
{
    // Only administrators may save; everyone else gets a notice and nothing is written.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    // On success the prefix box is locked again; on failure it stays as it was.
    if (reportDataError(this, [this] { m_tables.saveOptions(shownOptions(), *m_context.login); }))
        m_cardPrefix->setReadOnly(true);
    m_cardPrefix->setFixedWidth(160);
}

void TfrmBasicInfoPara::cardReaderClicked(bool checked)
{
    if (!m_cardGuardArmed)
        return;
    // The administrator check is asked only after OK, because && stops at the first refusal.
    const bool passed =
        MessageService::box(QStringLiteral("你真的要改变会员卡使用方式吗？"), kWarning, MessageButtons::OkCancel,
                            MessageIcon::Warning, this)
            == MsgOk
        && confirmAdministrator(this, QStringLiteral("请输入"), QStringLiteral("此用户不是管理员不能进行此操作！"));
    if (passed) {
        // Passing unlocks the prefix box but saves nothing; saveOptions stores the change and
        // locks the box again.
        m_cardPrefix->setReadOnly(false);
        return;
    }
    // Refused, so the box goes back to its previous state. The guard is lowered across the revert,
    // so any call into this handler meanwhile returns at once.
    m_cardGuardArmed = false;
    m_cardReader->setChecked(!checked);
    m_cardGuardArmed = true;
}

void TfrmBasicInfoPara::repairDrugPrices()
{
    QString typed;
    inputBoxEx(QStringLiteral("system"), QStringLiteral("pass"), QString(), typed, InputPassword);
    // The entry is compared, trimmed, with repairPassword(); any other entry returns silently.
    if (typed.trimmed() != repairPassword())
        return;
    WaitWindowScope wait(QStringLiteral("正在处理数据，请稍候......"));
    m_drugProgress->setValue(0);
    m_drugProgress->setVisible(true);
    reportDataError(this, [&] {
        DatabaseMaintenance(*m_context.connection).repairDrugPrices([&](int done, int total) {
            // The range is at least 1. Returning false once the wait window's cancel is requested
            // tells the repair to stop.
            m_drugProgress->setRange(0, std::max(total, 1));
            m_drugProgress->setValue(done);
            return !wait.cancelRequested();
        });
    });
    // Hidden again whether the repair finished, failed or was cancelled, since reportDataError
    // returns in every case.
    m_drugProgress->setVisible(false);
}

// ---- the window ----

void TfrmBasicInfoPara::firstShown()
{
    // The server-side values are loaded on first show, not in the constructor.
    showTables();
}

bool TfrmBasicInfoPara::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the SQL panel is consumed and opens scrambleFile; every other event goes
    // to the base filter.
    if (watched == m_sqlPanel && event->type() == QEvent::MouseButtonDblClick) {
        scrambleFile();
        return true;
    }
    return TMDIChild::eventFilter(watched, event);
}

void TfrmBasicInfoPara::tabChanged()
{
    // The wait window opens and closes within this call; no data is loaded on a tab change.
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
}

} // namespace qwn
