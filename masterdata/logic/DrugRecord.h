#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class ClientDataSet;

// How a column of DrugInfo is written into SQL.
enum class DrugValueKind {
    Text,        // trimmed, quoted
    Number,      // read as a number, written in the general number form
    TextFlag,    // '1' or '0', quoted
    Bit,         // 1 or 0
    QuotedDigit, // a list position, quoted
    Integer,     // a list position or level, unquoted
    Date,        // 'yyyy-MM-dd'
    Approval,    // isChecked: set by the workstation option, written only on insert
};

// One of the 61 columns the drug editor writes, in the order of its insert statement, with the
// editor's tab that holds its box (0 to 3; -1 for the hidden ones).
struct DrugColumn
{
    const char *name;
    DrugValueKind kind;
    int tab;
};

// A drug as the editor holds it: every column's value as text. Texts and numbers as typed;
// flags "1"/"0"; dates "yyyy-MM-dd"; ybflag the text of 医保类型; yplb, cflb, yhfs and gspys the
// position chosen in their lists ("-1" for none); TypeID, id, pid and Leve as the hidden labels
// hold them.
class DrugRecord
{
public:
    static const QList<DrugColumn> &columns();
    static const DrugColumn *column(const QString &name);

    QString value(const QString &column) const { return m_values.value(column); }
    void setValue(const QString &column, const QString &value) { m_values.insert(column, value); }

    // The current row of a drug list as the editor is filled from it: texts trimmed except the
    // three licence numbers; prices "0" and zfbl "1" when empty; ybflag the text at its position
    // ("非医保药品" when empty); yplb "0"/"1" kept, anything else none; cflb 0 to 2 kept, anything
    // else (NULL included) the empty entry 0; yhfs and gspys their number, 0 when empty.
    static DrugRecord fromCurrentRow(ClientDataSet &list);

    static const QStringList &insuranceTypes(); // 医保类型: "非医保药品", "医保药品"
    static const QStringList &drugClasses();    // 药品种别: "OTC", "处方药"
    static const QStringList &prescriptionTypes(); // 类别: "", "单轨制处方", "双轨制处方"
    static const QStringList &maintenanceModes();  // 养护方式
    static const QStringList &acceptanceTypes();   // GSP验收类型

private:
    QHash<QString, QString> m_values;
};

} // namespace qwn
