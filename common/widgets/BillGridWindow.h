#pragma once

#include "common/BillLine.h"
#include "common/widgets/TMDIChild.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/WindowContext.h"
#include "data/NumberText.h"

#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QToolButton>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QAction;
class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStatusBar;

namespace qwn {

class ClientDataSet;

// The columns every bill grid starts with: the drug's number and name, where a line is picked.
namespace BillGridColumns {
enum : int { DrugNo = 1, DrugName = 2 };
}

// The base of the bill windows whose lines are entered on the bill grid (stock-in, purchase
// contract, out-stock and purchase return, wholesale order): the grid with its signals, the
// lines read from and written to it, the parts of the header and footer they all have (title,
// date, the partner box with its "...", the print box with its reprint menu, the four line
// buttons, the note under the grid), the module's rights, the questions and messages around a
// posting and a draft, and the question on clearing and on closing a bill that still holds lines.
// The derived window lays these parts out and adds its own columns, look-ups, recalculation,
// statements and print.
class BillGridWindow : public TMDIChild
{
    Q_OBJECT

public:
    TVexaStringGrid *grid() const { return m_grid; }
    // The bill's current number; after a posting the posted one, which the reprint prints.
    QString billNumber() const { return m_billNumber; }

    // 修  改, double click, the "..." of the picker columns.
    virtual void openLinePicker() = 0;
    // 删  除: empties the current line when the cursor stands in 编号 or 商品名.
    void deleteLine();
    // Saves the bill as a draft; true when it was saved. Closing a bill with lines offers it.
    virtual bool saveDraft() = 0;
    // F5: posts (or stores) the bill after its checks and questions.
    virtual void postBill() = 0;
    // F8: takes a saved draft's lines into the bill.
    virtual void loadDraft() = 0;

protected:
    explicit BillGridWindow(const WindowContext &context);

    // The grid's answers to what happened in it.
    virtual void selectCell(int column, int row) = 0;
    virtual void cellEdited(int column, int row) = 0;
    virtual void enterInGrid(int column, int row) = 0;
    // Empties the lines and the footer's figures.
    virtual void emptyBill() = 0;
    // The bill's staging rows left under its number, removed by "放弃保存退出".
    virtual void discardStaging() {}
    // The shown window's first steps, before the focus goes to the date: its lists, then the rest.
    virtual void loadLists() {}
    virtual void firstShow() {}

    // ---- the parts; each window makes them where its controls are created, so that their order stays its own ----

    // The grid of the lines (rows counts the title row), wired to the answers above.
    TVexaStringGrid *makeLineGrid(const QList<BillGridColumn> &columns, int rows);
    // The status bar with the note on changing, deleting and typing dates.
    QStatusBar *makeNoteBar();
    // The window laid out as the stock-in and out-stock bills have it: the header, the grid alone
    // on the page pageTitle, the footer that makeFooter builds and the note bar under it.
    void layOutBill(QWidget *header, const QString &pageTitle, const std::function<QWidget *()> &makeFooter);
    // The bill's title over the header, lTitle.
    QLabel *makeTitle(QWidget *header, const QString &text);
    // The bill's date, today's on the server.
    QDateEdit *makeDateBox(const char *name, QWidget *header);
    // The box naming the bill's partner (supplier, receiving unit, customer) and its "..."
    // button: the button, a double click and Enter in the box call pick; leaving the box calls
    // leave. row holds the two side by side.
    struct PartnerBox
    {
        QLineEdit *box;
        QToolButton *button;
        QHBoxLayout *row;
    };
    PartnerBox makePartnerBox(const char *boxName, const char *buttonName, QWidget *header, const std::function<void()> &pick,
                              const std::function<void()> &leave);
    // A figure of the footer, "0" at first.
    static QLineEdit *footerField(const char *name, QWidget *footer, int minimumWidth, bool readOnly = true);
    // 修  改, 删  除, 清  除(F4) and 退 出 by the given names, wired to the picker, deleteLine,
    // clearAfterQuestion and closing.
    QList<QPushButton *> makeLineButtons(QWidget *footer, const char *modify, const char *remove, const char *clear);
    // The print box and the menu on it whose one item reprints. With a printer key the box is
    // ticked unless system/<key> of Ziva.Ini reads "0", and ticking writes the key; without one
    // the box starts ticked.
    void makePrintBox(const char *name, QWidget *footer, const QString &text, const char *menuName, const QString &reprintText,
                      const QString &printerKey, const std::function<void()> &print);
    // The user's rights in the module: without PRINT no printing; the column titles named in
    // the rights hide their columns.
    void applyRights(const QString &module);

    // ---- the steps the windows share ----

    // "确定清除录入数据？", then emptyBill.
    void clearAfterQuestion();
    // The question before posting, storing, saving a draft and clearing: "信息" with OK and
    // Cancel. True on OK.
    bool confirmed(const QString &question);
    // Runs a posting; what the database refused is shown as a warning "提示" and false returned.
    bool posted(const std::function<void()> &post);
    // After a posting whose number and totals the window has kept: the lines go, and the bill is
    // printed when the print box is ticked, else done is said.
    void afterPosting(const QString &done, const std::function<void()> &print);
    // A draft after question: save's number into billNumber, the lines gone and "本单据已存入草稿！";
    // false when the user or the database refused.
    bool storeDraft(const QString &question, const std::function<QString()> &save, QString &billNumber);
    // The same after a check: a check that did not pass goes to refuse, and nothing is saved.
    template <class Check, class Refuse>
    bool storeCheckedDraft(const Check &check, Refuse refuse, const QString &question, const std::function<QString()> &save)
    {
        if (!check.ok) {
            refuse(check);
            return false;
        }
        return storeDraft(question, save, m_billNumber);
    }
    // A check's refusal: its message under "提示", then the focus in box (none when null).
    void showRefusal(const QString &message, QWidget *box);
    // A new number with prefix into m_billNumber; a refusal of the database is shown.
    void takeNewBillNumber(const QString &prefix);
    // Empties the grid and the figures ("0"); the bill no longer comes from a draft, and one
    // cleared away stays saved.
    void emptyLines(std::initializer_list<QLineEdit *> figures);
    // Opens a posted bill's lines for its print under the wait cursor; false, after saying
    // emptyText when it holds no row.
    bool openPrintLines(ClientDataSet &lines, const QString &emptyText);
    // Reads a draft's or a contract's lines with load and hands them to put when rows were found
    // that fit the grid; more lines than the grid holds are refused with "草稿中的记录数已超本单，
    // 不能加载！", a refusal of the database is shown. True when put ran.
    template <class Loaded, class Load, class Put>
    bool takeLoaded(Load load, Put put)
    {
        Loaded loaded;
        if (!admitLoaded([&] { loaded = load(); }, loaded))
            return false;
        put(loaded);
        return true;
    }
    // After lines were taken into the grid from a draft or a contract: the focus in the first
    // line, moved on from 编号 as Tab does.
    void afterPicker();
    // After the current cell moved onto 编号 or 商品名 (and no picker is open): the number or name
    // typed there is looked up with byNumber and byName; when no drug has it, pick opens with it as
    // the search text. With searchCellText the cell's own text is the search text first.
    void lookUpTypedDrug(int column, int row, bool searchCellText, const std::function<bool(const QString &)> &byNumber,
                         const std::function<bool(const QString &)> &byName, const std::function<void()> &pick);
    // Makes (column, row) current, where a line without a name starts at 编号 and one without its
    // key at 商品名.
    void moveInLine(int column, int row, int keyColumn);
    // The key of the entry named name, 0 when the list has none.
    static int keyIn(const QList<QPair<QString, int>> &list, const QString &name);

    // A line's cells as the grid holds them; Line has row and cells, one per grid column.
    template <class Line>
    Line gridLine(int row) const
    {
        Line line;
        line.row = row;
        for (int column = 1; column < line.cells.size(); ++column)
            line.setCell(column, m_grid->cell(column, row));
        return line;
    }
    // Writes the cells of the line that differ from the grid's into its row.
    template <class Line>
    void putLine(const Line &line)
    {
        for (int column = 1; column < line.cells.size(); ++column)
            if (m_grid->cell(column, line.row) != line.cells.value(column))
                m_grid->setCell(column, line.row, line.cells.value(column));
    }
    // The lines whose key column holds text.
    template <class Line>
    QList<Line> gridLines(int keyColumn) const
    {
        QList<Line> lines;
        for (int row = 1; row < m_grid->gridRowCount(); ++row)
            if (!m_grid->cell(keyColumn, row).trimmed().isEmpty())
                lines << gridLine<Line>(row);
        return lines;
    }
    // Each field shows the total of its column over lines as a plain decimal; a field whose column
    // holds a text that is not a number keeps what it showed.
    template <class Line>
    static void showTotals(const QList<Line> &lines, std::initializer_list<std::pair<int, QLineEdit *>> fields)
    {
        for (const auto &[column, field] : fields)
            if (const std::optional<double> sum = billColumnTotal(lines, column))
                field->setText(plainNumberText(*sum));
    }

    void firstShown() override;
    void closeEvent(QCloseEvent *event) override;
    // The bill keys: F4 clears after the question, F5 posts, F7 saves a draft, F8 loads one.
    void keyPressEvent(QKeyEvent *event) override;

    WindowContext m_context;
    TVexaStringGrid *m_grid = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_totalQuantity = nullptr; // "0" while the bill holds no line: closing asks nothing
    QCheckBox *m_printBox = nullptr;
    QAction *m_reprint = nullptr;
    bool m_inPicker = false;
    // The bill's number (after a posting the posted one, which the reprint prints) and the draft
    // its lines came from, which goes when the bill is posted or saved again.
    QString m_billNumber;
    QString m_loadedDraft;

private:
    bool admitLoaded(const std::function<void()> &load, const LoadedLines &loaded);
};

} // namespace qwn
