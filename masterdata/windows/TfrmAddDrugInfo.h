#pragma once

#include "masterdata/DrugInfoOptions.h"
#include "masterdata/DrugRecord.h"
#include "masterdata/DrugSaving.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;
class Sql;
struct LoginState;

// The drug editor: adds a drug to the dictionary or changes one. Its opener creates one per
// opening, fills its lists, sets its mode and shows it modally; a save checks the boxes in a
// fixed order, writes one statement and refreshes the opener's list itself.
class TfrmAddDrugInfo : public QDialog
{
    Q_OBJECT
public:
    // One box of the editor: its column, control name, caption and kind of control.
    struct BoxDef;

    TfrmAddDrugInfo(SocketConnection &connection, const LoginState &login, QWidget *parent = nullptr);
    ~TfrmAddDrugInfo() override;

    // 1 opened from the dictionary, 2 from a drug picker: which list a save refreshes.
    int FOpenMode = 0;

    // The opener's list that a save refreshes, and the dictionary's delete button, which the
    // reset disables when the editor was opened from the dictionary.
    void setOpenerList(ClientDataSet *list) { m_openerList = list; }
    void setDictionaryDeleteButton(QWidget *button) { m_dictionaryDelete = button; }

    // The pick lists from the database and the fixed lists. Throws DataError.
    void FillNewDrugFormLists();
    // The opener's steps.
    void setSaveMode(DrugSaveMode mode);
    DrugSaveMode saveMode() const { return m_mode; }
    void setStateText(const QString &text);
    void setTypeCode(const QString &code);
    void setTopPanelText(const QString &text);
    void setAddNextShown(bool shown);
    void setEntryDate(const QDate &date);
    // A row of a drug list copied in (LoadDrugIntoEditor), with the row a change writes to.
    void fill(const DrugRecord &record);
    void setStored(const StoredDrug &stored) { m_stored = stored; }

    DrugRecord record() const;
    QWidget *field(const char *column) const { return m_fields.value(QLatin1String(column)); }
    QTabWidget *pages() const { return m_pages; }
    const DrugInfoOptions &options() const { return m_options; }

public Q_SLOTS:
    void BtnRepeatClick(); // 重  填: the values a new drug starts with
    void GenerateDrugNo(); // the drug number from a node of the numbering tree
    void pickCategory();   // 分类设置↓
    void save();           // 保 存
    void goBack();         // 返 回

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    QWidget *buildTopPanel();
    QWidget *buildPage(int tab, const QList<BoxDef> &defs, int pairsPerRow);
    QWidget *makeControl(const BoxDef &def, QWidget *parent);
    void buildInsurancePage(QWidget *page, QGridLayout *grid);
    QLayout *buildButtons();
    void applyRights();
    void fieldLeft(QObject *watched);
    void numberBoxLeft(QLineEdit *box);
    void drugNumberLeft();
    void drugNumberEdited(); // a changed number is no longer the taken one
    void searchCatalogue(const Sql &sql);
    void takeCatalogueRow();
    void refuse(const DrugRefusal &refusal);
    void focusBox(QWidget *box, bool select);
    void showTab(int tab);
    void stepTab(int step);
    void updateTabButtons();
    void refreshOpener();
    void finish();
    void setText(const char *column, const QString &text);
    QString text(const char *column) const;

    SocketConnection &m_connection;
    const LoginState &m_login;
    DrugInfoOptions m_options;
    DrugSaveMode m_mode = DrugSaveMode::None;
    StoredDrug m_stored;
    ClientDataSet *m_openerList = nullptr;
    QPointer<QWidget> m_dictionaryDelete;
    QHash<QString, QWidget *> m_fields;
    QList<QWidget *> m_pageBoxes[4]; // each tab's boxes in tab order
    QList<QLineEdit *> m_numberBoxes;
    QTabWidget *m_pages = nullptr;
    QLabel *m_topPanel = nullptr;
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_typeCode = nullptr; // lType
    QLabel *m_nodeId = nullptr;   // L_ID
    QLabel *m_nodeParent = nullptr; // L_PID
    QLabel *m_nodeLevel = nullptr;  // L_Leve
    QLabel *m_passNoPrefix = nullptr;
    QCheckBox *m_addNext = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_back = nullptr;
    QLineEdit *m_ybName = nullptr;
    QLineEdit *m_ybPinyin = nullptr;
    ClientDataSet *m_catalogue = nullptr;
    DataGrid *m_catalogueGrid = nullptr;
    bool m_shown = false;
};

// The drug pickers' "新增": a new editor owned by the picker, opened for a new drug, which
// reopens the picker's list on the saved generic name after each save. Shown modally.
void openDrugEditorFromPicker(QWidget *picker, SocketConnection &connection, const LoginState &login, ClientDataSet *pickerList);

} // namespace qwn
