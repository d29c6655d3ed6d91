#pragma once

#include "common/widgets/TMDIChild.h"
#include "masterdata/CategoryTreeEditor.h"
#include "masterdata/DrugCategoryLevels.h"
#include "masterdata/DrugVocabularies.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;
struct LoginState;
struct WindowContext;

// The category settings window: the three levels of drug categories, the drug kinds, units and
// dosage forms, and the category tree, one tab each. The statements live in the plain classes
// DrugCategoryLevels, DrugVocabularies and CategoryTreeEditor; the window wires them to its
// controls and tells the user what they refused.
class TfrmBasicInfoType : public TMDIChild
{
    Q_OBJECT
public:
    enum Tab { TypeTab, KindTab, UnitTab, DosageFormTab, TreeTab };

    explicit TfrmBasicInfoType(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmBasicInfoType() override;

    // Reloads the data of the current tab.
    void ReloadTypeTab();

    // The node dialog's answer: an empty name after the dialog means it was cancelled.
    QString FNodeName;
    QString FNodeID;

private:
    // One level of the category tab: its boxes and grid.
    struct LevelControls
    {
        QLineEdit *name = nullptr;
        QLineEdit *code = nullptr;
        DataGrid *grid = nullptr;
    };
    // One tab of the kinds, units and dosage forms.
    struct ListControls
    {
        QLineEdit *name = nullptr;
        DataGrid *grid = nullptr;
    };

    void buildTypePage(QWidget *page);
    QWidget *buildLevelPanel(int level, QWidget *parent);
    void buildListPage(QWidget *page, Tab tab);
    void buildTreePage(QWidget *page);
    QWidget *buildTreePanel(QWidget *parent);
    void addTreeActions();

    // The category levels.
    void levelRowChanged(int level);
    void levelClicked(int level);
    void clearLevelBoxes(int fromLevel);
    void addLevel(int level);
    void changeLevel(int level);
    void deleteLevel(int level);
    void showOutcome(const EditOutcome &outcome, int level);

    // Kinds, units, dosage forms.
    DrugVocabularies::Table tableOf(Tab tab) const;
    ListControls &listControls();
    QString changeSaleText() const;
    void listClicked();
    void addListItem();
    void changeListItem();
    void deleteListItem();

    // The category tree.
    void reloadTree();
    void treeNodeSelected(QTreeWidgetItem *item);
    bool askNode(bool nameOnly);
    CategoryTreeEditor::Selection selection() const;
    void addTreeNode(bool below);
    void placeNewNode(const CategoryTreeEditor::Addition &addition, const QString &parentKey);
    void changeTreeNode();
    void renameTreeItem(const QString &oldId);
    void deleteTreeNode();

    void tabChanged(int index);
    // Runs a load or statement; what the server refuses is shown and false returned.
    bool run(const std::function<void()> &action);

    SocketConnection &m_connection;
    const LoginState &m_login;
    ClientDataSet *m_levelLists[3];
    ClientDataSet *m_list;
    DrugCategoryLevels m_levels;
    DrugVocabularies m_lists;
    CategoryTreeEditor m_tree;

    QTabWidget *m_pages = nullptr;
    LevelControls m_levelControls[3];
    ListControls m_listControls[3];
    QComboBox *m_changeSale = nullptr;
    QTreeWidget *m_treeView = nullptr;
    QLineEdit *m_pedit = nullptr;
    QLineEdit *m_selfedit = nullptr;
    QLineEdit *m_nameedit = nullptr;
    QLineEdit *m_leveEdit = nullptr;
    QLabel *m_dispAutoCode = nullptr;
    int m_loading = 0; // while the window itself reopens lists, row changes are not the user's
};

} // namespace qwn
