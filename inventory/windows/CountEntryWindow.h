#pragma once

#include "common/widgets/WindowContext.h"
#include "inventory/StockTake.h"
#include "platform/report/ReportResult.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class Report;

// The count sheets of a stock-take: the counted quantities typed into the open stock-take's lines
// of one warehouse (方式1 with footers and accumulation, 方式2 plain), or into the temporary sheet
// that a second counter fills. A typed line is marked "1" (red) in the window's copy until 保 存
// writes the marked lines; a new query is refused while a mark exists, and closing asks.
class CountEntryWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Form { Way1, Way2, Temporary };

    CountEntryWindow(const WindowContext &context, Form form, const QString &warehouse, QWidget *parent = nullptr);

    Form form() const { return m_form; }
    int recordId() const { return m_recordId; }
    DataGrid *grid() const { return m_grid; }
    ClientDataSet *lines() const { return m_lines; }
    bool hasMarkedLines() const;

    // The one-line input box (caption, prompt, value in and out, mode); tests answer it here.
    std::function<bool(const QString &caption, const QString &prompt, QString &value, int mode)> askText;
    // Where the prepared count sheet goes: the modal preview unless a test takes it.
    std::function<ReportResult(Report &report)> showReport;
    // Where the spreadsheet of 导出到Excel --> is written; a temporary folder unless a test sets it.
    QString exportFolder;

    void query();       // 查 询
    bool save();        // 保 存; false when writing failed
    void clearCounts(); // 清 除
    void print(bool withStock);
    void accumulate();  // 累加: the temporary sheet's counts into this warehouse's lines
    void generate();    // 生成 of the temporary sheet
    void emptySheet();  // 清空 of the temporary sheet
    void renameCabinet();
    void showCountedOnly();
    void exportToSpreadsheet();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolBar(QWidget *page);
    QWidget *buildSearchGroup(QWidget *page);
    QLayout *buildHeader(QWidget *page);
    void buildPopup();
    void setViewColumns();
    CountTable table() const;
    bool ignoringBatches() const;
    QString warehouseText() const; // W, or "..." for the temporary sheet
    CountQuery currentQuery() const;
    bool refuseWhileMarked();
    void openLines(const Sql &statement);
    void reopenLines();
    void fillFilterLists();
    void findRecord();
    void categoryChosen();
    void cycleSearchType();
    void pickCategory();
    void searchKeyReleased(int key);
    void enterInGrid();
    bool findDrugNumber(const QString &number);
    void addToCount();
    bool commitCell(int row, int column, const QString &text);
    void markLine(int row);
    void setCount(int row, const QString &count);
    bool confirmClose();
    void enableActions(bool on);
    void temporaryTableState(bool hasLines);

    WindowContext m_context;
    Form m_form;
    QString m_warehouse;
    int m_recordId = 0;
    int m_searchType = 0;
    bool m_stopExport = false;
    bool m_closing = false;
    bool m_shown = false; // the lists and the first query come once, when the window first shows
    QHash<QString, QString> m_typeCodes;
    ClientDataSet *m_lines;
    DataGrid *m_grid;

    QPushButton *m_save;
    QPushButton *m_clear;
    QToolButton *m_print;
    QPushButton *m_accumulate = nullptr;
    QPushButton *m_generate = nullptr;
    QPushButton *m_empty = nullptr;
    QPushButton *m_query;
    QLabel *m_searchTypeLabel;
    QLineEdit *m_search;
    QToolButton *m_pick = nullptr;
    QComboBox *m_drugType;
    QComboBox *m_drugType1;
    QComboBox *m_drugKind;
    QCheckBox *m_noZero = nullptr;
    QLabel *m_curTable;
    QComboBox *m_cabinets = nullptr;
    QLineEdit *m_shelf;
    QCheckBox *m_ignoreBatch;
    QCheckBox *m_drugNos;
    QCheckBox *m_drugNos2;
    QAction *m_exportAction = nullptr;
};

} // namespace qwn
