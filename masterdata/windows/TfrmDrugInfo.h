#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/CategoryLevels.h"
#include "masterdata/DrugDictionary.h"
#include "masterdata/DrugInfoOptions.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class TfrmAddDrugInfo;
class FirstSaleApprovalTab;
class ApprovalHistoryTab;
class DrugPartTab;

// The drug dictionary: drugs listed by search, conditions or category, added, changed, copied and
// deleted through the drug editor; the workstation's dictionary options on the last tab.
class TfrmDrugInfo : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmDrugInfo(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmDrugInfo() override;

    DataGrid *grid() const { return m_grid; }
    FirstSaleApprovalTab *approvalTab() const { return m_approvalTab; }
    ApprovalHistoryTab *historyTab() const { return m_historyTab; }
    DrugPartTab *partTab() const { return m_partTab; }
    ClientDataSet *list() const { return m_list; }
    DrugDictionary &dictionary() { return m_dictionary; }
    QString FCurTypeCode;
    QString FCurTypePath;

    void searchNumber();      // Enter in the number box
    void searchPinyin();      // a key released in the pinyin box
    void SpeedButton5Click(); // the conditions dialog
    void addBlank();          // 空白新增(&A)
    void changeDrug();        // 修  改(&C)
    void copyDrug();          // 复制新增(&B)
    void btnDelDruginfoClick();
    void loadAll();           // 所有药品
    void Button2Click();      // 保存参数
    void btnPrintClick();     // 处  理: the purge of drugs nothing names
    void Button6Click();      // 输出Excel: the whole list to a spreadsheet
    void Button1Click();      // pyconfig: the pinyin batch from the current row on
    // Copies the list's current row into a new editor; nothing when the list has no rows.
    void LoadDrugIntoEditor(TfrmAddDrugInfo *editor);

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDictionaryPage();
    QWidget *buildSearchRow(QWidget *page);
    QWidget *buildCategoryPanel(QWidget *page);
    DataGrid *addLevelGrid(QWidget *parent, int level, const char *name, const QString &title);
    QWidget *buildOptionsPage();
    void buildGrid(QWidget *page);
    void setUpListPopups();
    void readOptions();
    void applyRights();
    void FillWindowLists();
    void ReloadCurrentTab();
    void showCategoryPanel();
    void setTypeSearch(bool on);
    void switchNumberLabel();
    DrugApproval approval() const;
    void loadUnderWait(const std::function<void()> &load);
    void listOpened();
    void enableRowButtons(bool on);
    void loadCategory(int level);
    void loadNode();
    TfrmAddDrugInfo *newEditor();
    enum class Opening { Blank, Change, Copy };
    void openEditor(Opening how);
    QString likePrefix() const;

    WindowContext m_context;
    ClientDataSet *m_list;
    DrugDictionary m_dictionary;
    ClientDataSet *m_levels[3];
    CategoryLevels m_categories;
    DrugInfoOptions m_options;
    QTabWidget *m_pages = nullptr;
    FirstSaleApprovalTab *m_approvalTab = nullptr;
    ApprovalHistoryTab *m_historyTab = nullptr;
    DrugPartTab *m_partTab = nullptr;
    QLineEdit *m_pinyin = nullptr;
    QLineEdit *m_number = nullptr;
    QLabel *m_numberLabel = nullptr;
    QButtonGroup *m_approval = nullptr;
    QCheckBox *m_typeSearch = nullptr; // 按种类查找 on the first tab
    QCheckBox *m_treeShown = nullptr;  // 树状分类
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_purge = nullptr;
    QPushButton *m_export = nullptr;
    QLineEdit *m_batchCode = nullptr;
    QPushButton *m_batch = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_categoryPanel = nullptr;
    QWidget *m_treePanel = nullptr;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_autoCode = nullptr;
    DataGrid *m_levelGrids[3] = {};
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QCheckBox *m_optionBoxes[6] = {}; // AddBlank, TypeSearch, AddIgnore, AddRepeat, AddCheckType, AddList
};

} // namespace qwn
