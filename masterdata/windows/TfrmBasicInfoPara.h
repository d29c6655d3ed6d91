#pragma once

#include "common/WorkstationSettings.h"
#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/ParameterSettings.h"
#include "masterdata/ScriptLoader.h"
#include "masterdata/AccountSettings.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qwn {

// The system parameters: the workstation's keys of Ziva.Ini on four tabs, the account set's
// settings tables on two, and on the first tab the SQL panel with its script loaders, the
// database initialisation and the repairs.
class TfrmBasicInfoPara : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoPara(const WindowContext &context, QWidget *parent = nullptr);

    // The writers of the tabs, as their buttons run them.
    void systemOk();       // "确 定" of "系统设置"
    void systemApply();    // "应 用" of "系统设置"
    void coloursOk();      // "确 定" of "界面设置"
    void coloursApply();   // "应 用" of "界面设置"
    void printApply();     // "应 用" of "打印设置"
    void printOk();        // "确 定" of "打印设置"
    void saveUnit();       // "确 定" of "单位信息"
    void saveOptions();    // "保 存" of "系统参数"

    void runSql();         // "执行"
    void loadSqlFile();    // "装载SQL脚本"
    void loadScript(ScriptLoader::Script script);
    void scrambleFile();   // the developer tool
    void initialiseDatabase();
    void repairData();
    void repairDrugPrices(); // the hidden repair
    void dropWarehouses();   // "不设仓库"
    void designReport();     // "设 计"

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSystemTab();
    QWidget *buildSqlPanel(QWidget *page);
    QWidget *buildUnitTab();
    QWidget *buildColourTab();
    QGroupBox *buildGridChoice(QWidget *page, const QString &title, int grid);
    QWidget *buildPrintTab();
    QWidget *buildOptionsTab();

    void showSystem(const SystemOptions &options);
    void showColours(const ColourOptions &options);
    void showPrint(const PrintOptions &options);
    SystemOptions shownSystem() const;
    ColourOptions shownColours() const;
    PrintOptions shownPrint() const;
    void showTables();
    AccountOptions shownOptions() const;

    bool warnDateGiven();
    void chooseFolder(QLineEdit *box, bool backupFolder);
    void deviceChosen(int index);
    void cardReaderClicked(bool checked);
    void setSwatch(QPushButton *swatch, int colour);
    int swatchColour(const QPushButton *swatch) const;
    void pickColour(QPushButton *swatch);
    QPushButton *swatchWithMenu(QWidget *page, const char *name, const char *setAction, const char *defaultAction,
                                int defaultColour);
    void noteOutMaxRowChanged(int rows);
    void tabChanged();

    WindowContext m_context;
    WorkstationSettings m_ownSettings; // when the shell gives none (tests)
    WorkstationSettings *m_settings;
    AccountSettings m_tables;
    bool m_cardGuardArmed = false;

    QTabWidget *m_pages = nullptr;

    // 系统设置
    QLineEdit *m_warnDate = nullptr;
    QLineEdit *m_gspFilePath = nullptr;
    QLineEdit *m_backupPath = nullptr;
    QCheckBox *m_autoBackup = nullptr;
    QCheckBox *m_scanAddIt = nullptr;
    QCheckBox *m_itemSearch = nullptr;
    QCheckBox *m_showLogon = nullptr;
    QCheckBox *m_likeSearch = nullptr;
    QCheckBox *m_cashBox = nullptr;
    QCheckBox *m_voicePlay = nullptr;
    QCheckBox *m_cashBoxHand = nullptr;
    QCheckBox *m_instockVisible = nullptr;
    QCheckBox *m_priceVisible = nullptr;
    QCheckBox *m_saleDelSaleRec = nullptr;
    QCheckBox *m_splitSales = nullptr;
    QComboBox *m_comPort = nullptr;
    QLineEdit *m_baudRate = nullptr;
    QLineEdit *m_ybRunExeFile = nullptr;
    QLineEdit *m_ybRunExeFileWinName = nullptr;
    QGroupBox *m_sqlPanel = nullptr;
    QPlainTextEdit *m_sqlEditor = nullptr;
    QPlainTextEdit *m_sqlMessages = nullptr;
    QProgressBar *m_sqlProgress = nullptr;

    // 单位信息
    std::array<QLineEdit *, 7> m_unitFields{};
    QLineEdit *m_enterpriseCode = nullptr;

    // 界面设置: the two grids' choices and swatches, the three grid colours, the selection mode
    std::array<QButtonGroup *, 2> m_gridChoice{};
    std::array<std::array<QPushButton *, 6>, 2> m_gridSwatches{};
    QPushButton *m_footerSwatch = nullptr;
    QPushButton *m_altRowSwatch = nullptr;
    QPushButton *m_readOnlySwatch = nullptr;
    QRadioButton *m_selectType1 = nullptr;
    QRadioButton *m_selectType2 = nullptr;

    // 打印设置
    QRadioButton *m_mustOut = nullptr;
    QRadioButton *m_mayOut = nullptr;
    QCheckBox *m_rowOut = nullptr;
    QComboBox *m_posRowHeight = nullptr;
    QSpinBox *m_setPosRowHeight = nullptr;
    QSpinBox *m_priceDecimals = nullptr;
    std::array<QLineEdit *, 3> m_footers{};
    QCheckBox *m_passelNoManu = nullptr;
    QCheckBox *m_memberPoints = nullptr;
    QComboBox *m_devicePort = nullptr;
    QLineEdit *m_device = nullptr;
    QComboBox *m_feedLines = nullptr;
    QSpinBox *m_noteOutMaxRow = nullptr;

    // 系统参数
    QCheckBox *m_noBatchStockTake = nullptr;
    QComboBox *m_stockTakeMethod = nullptr;
    std::array<QSpinBox *, 4> m_levelDigits{};
    QCheckBox *m_billAddSerial = nullptr;
    QSpinBox *m_billMaxRow = nullptr;
    QCheckBox *m_billPrintTotals = nullptr;
    QCheckBox *m_cardReader = nullptr;
    QLineEdit *m_cardPrefix = nullptr;
    QSpinBox *m_cardDelay = nullptr;
    QCheckBox *m_anyReadCard = nullptr;
    QProgressBar *m_drugProgress = nullptr;
};

} // namespace qwn
