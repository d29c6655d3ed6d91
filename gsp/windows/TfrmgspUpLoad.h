#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "gsp/RegulatorExportStatements.h"

#include <QHash>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The regulator export (数据生成): the nine kinds previewed page by page with a stored condition
// per page, the drug stock chosen by hand, the period from the generation log, and the data
// generated as the regulator's XML file or into the interface tables, each generation logged.
class TfrmgspUpLoad : public TMDIChild
{
    Q_OBJECT
public:
    using Page = RegulatorExportStatements::Page;

    explicit TfrmgspUpLoad(const WindowContext &context, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    ClientDataSet *pageData(Page page) const { return m_data.value(int(page)); }
    ClientDataSet *candidates() const { return m_candidates; }
    QPlainTextEdit *memo(const QString &name) const { return m_memos.value(name); }
    ExportPeriod period() const;
    // The pharmacy's code at the regulator as the window last read it ("0" when none is set).
    const QString &enterpriseCode() const { return m_enterpriseCode; }
    ExportConditions conditions() const;

    void preview();
    // The condition builder: the chosen name of a combo added to a memo.
    void addToMemo(const QString &memoName, const QString &column, QComboBox *names);
    void saveMemo(const QString &memoName);
    void clearMemo(const QString &memoName);
    // The drug stock's choice: >, >>, <, <<.
    void chooseCandidate();
    void chooseAll();
    void unchoose();
    void unchooseAll();
    // 取消 on the acceptance and maintenance pages.
    void withdraw();
    // 生成XML数据文件 and 生成接口数据; true when a generation was logged.
    bool generateFile();
    bool generateTables();

protected:
    void firstShown() override;

private:
    struct PageSetup;
    QWidget *buildPage(const PageSetup &setup);
    QWidget *buildSettings(const PageSetup &setup, QWidget *page);
    QWidget *buildStockPage(QWidget *page);
    QWidget *buildPanel();
    void fillLists();
    void loadMemos();
    void loadPeriod();
    void readEnterpriseCode();
    bool logGeneration();
    Page currentPage() const;

    WindowContext m_context;
    QTabWidget *m_pages = nullptr;
    QHash<int, ClientDataSet *> m_data;
    QHash<int, DataGrid *> m_grids;
    QHash<QString, QPlainTextEdit *> m_memos;
    QList<QComboBox *> m_categoryBoxes;
    QList<QComboBox *> m_kindBoxes;
    ClientDataSet *m_candidates = nullptr;
    DataGrid *m_candidateGrid = nullptr;
    QDateTimeEdit *m_d0 = nullptr;
    QDateTimeEdit *m_d1 = nullptr;
    QDateTimeEdit *m_d2 = nullptr;
    QCheckBox *m_recreate = nullptr;
    QMenu *m_generateMenu = nullptr;
    QString m_enterpriseCode; // as last read, "0" when none is set
};

} // namespace qwn
