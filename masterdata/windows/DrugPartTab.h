#pragma once

#include "common/widgets/WindowContext.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The tab "拆零设置" of the drug dictionary: an approved drug is looked up, and the units it is sold
// by out of an opened pack are added, changed and deleted.
class DrugPartTab : public QWidget
{
    Q_OBJECT
public:
    explicit DrugPartTab(const WindowContext &context, QWidget *parent = nullptr);

    QComboBox *unitBox() const { return m_partUnit; } // 拆零单位, filled by the dictionary at show
    DataGrid *unitGrid() const { return m_unitGrid; }

    void enter();      // the tab is entered: 重填 and the unit list loaded
    void takeDrug();   // the drug list's current drug, with the unit proposed from it
    void loadUnit();   // the unit list's current unit into the fields
    void addUnit();    // 确  定
    void changeUnit(); // 修  改
    void deleteUnit(); // 删  除
    void refill();     // 重  填

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFields();
    void search(int kind, QLineEdit *box);
    void reloadUnits();
    void refused(const QString &message);
    void enableUnitButtons(bool on);
    std::optional<qint64> currentPartId() const;

    WindowContext m_context;
    ClientDataSet *m_drugs;
    ClientDataSet *m_units;
    DataGrid *m_drugGrid = nullptr;
    DataGrid *m_unitGrid = nullptr;
    QLineEdit *m_pinyin = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_barCode = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_spec = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_kind = nullptr;
    QLineEdit *m_partName = nullptr;
    QLineEdit *m_partSpec = nullptr;
    QComboBox *m_partUnit = nullptr;
    QLineEdit *m_amount = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    std::optional<qint64> m_drugId; // the drug taken, the one a new unit belongs to
};

} // namespace qwn
