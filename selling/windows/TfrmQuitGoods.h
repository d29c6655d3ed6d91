/*
 * Declares the sales-return window as a TMDIChild that keeps its own WindowContext and one
 * SalesReturn, which returns() hands out by reference for as long as the window lives. Its private
 * helpers fall into three groups, one for each page built by buildWholePage, buildSplitPage and
 * buildQueryPage. Each page's controls are held as raw pointers, beside three ClientDataSet
 * pointers. The search-type number starts at 0 and is read back through searchType().
 */
#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "selling/SalesReturn.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;

// 销售退货处理: returns of posted sales (whole packs on the first page, split packs on the
// second) and the query of the return records (third page). Its statements and postings live in
// SalesReturn; the menu decides which pages show.
class TfrmQuitGoods : public TMDIChild
{
    Q_OBJECT
public:
    // Explicit, so a WindowContext is never turned into a window by an implicit conversion.
    explicit TfrmQuitGoods(const WindowContext &context, QWidget *parent = nullptr);

    // Returns a mutable reference, not a copy, so changes made through it act on the window's own
    // SalesReturn.
    SalesReturn &returns() { return m_returns; }
    int searchType() const { return m_searchType; }

protected:
    void firstShown() override;
    // Qt routes the events of each watched object here before they reach it; returning true
    // swallows the event.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWholePage(QWidget *page);
    void buildSplitPage(QWidget *page);
    void buildQueryPage(QWidget *page);
    void fillLists();

    // Whole packs.
    void search(bool enter);
    void runSales(const Sql &sql);
    void takeSaleLine();
    void clearWholeGroup();
    void returnQuantityChanged();
    bool returnQuantityLeft();
    void Button5Click();
    void nextSearchType();
    void showSearchType();
    // An empty optional stands for no current sold line, so callers must check it before use.
    std::optional<SoldLine> currentSale() const;

    // Split packs.
    void runSplit(const QString &drugNo = QString());
    void takeSplitLine();
    void clearSplitGroup();
    bool splitQuantityLeft();
    void Button7Click();

    // Return records.
    void query();
    void pickCustomer();
    void print(const QString &templateName);
    void exportRecords();

    WindowContext m_context;
    SalesReturn m_returns;
    // Starts at 0, and searchType() reports it unchanged.
    int m_searchType = 0;
    Sql m_lastSalesSql;
    bool m_splitLoaded = false;
    bool m_filling = false;

    ClientDataSet *m_sales;
    ClientDataSet *m_parts;
    ClientDataSet *m_records;

    QTabWidget *PageControl1;
    // Whole packs.
    QLabel *SearchType;
    QLineEdit *EdtPY_Code;
    QDateTimeEdit *DtpSaleTime;
    QDateEdit *DtpSaleTime2;
    QComboBox *ReturnOp;
    DataGrid *DBGrid2;
    QLineEdit *EdtDrugName;
    QLineEdit *EdtDrugSpec;
    QLineEdit *EdtSaleAmount;
    QLineEdit *EdtOutPrice;
    QLineEdit *EdtReturnMoney;
    QLineEdit *EdtCabinetName;
    QLineEdit *edtopUserName;
    QLineEdit *EdtReturnNum;
    QComboBox *rtCase;
    QComboBox *CmbSupplyer;
    QLabel *m_supplierLabel;
    // Split packs.
    QLineEdit *EdtPPY_Code;
    QLineEdit *edtPDrugNo;
    QDateTimeEdit *DtpPSaleTime;
    QDateTimeEdit *DtpPReturnTime;
    QLineEdit *EdtPartName;
    QLineEdit *EdtPartSpec;
    QLineEdit *EdtPartAmount;
    QLineEdit *EdtPOutPrice;
    QLineEdit *EdtPReturnMoney;
    QLineEdit *EdtPReturnNum;
    QLineEdit *rtCasep;
    DataGrid *DBGrid4;
    // Return records.
    QDateEdit *d1;
    QDateEdit *d2;
    QTimeEdit *t1;
    QTimeEdit *t2;
    QCheckBox *CheckBoxSaleTime;
    QDateEdit *d11;
    QDateEdit *d22;
    QComboBox *edtsyy;
    QComboBox *edtXop;
    QComboBox *sRTCase;
    QLineEdit *CbxCustomer2;
    QLineEdit *rtDrugName;
    QLineEdit *edtReMark;
    QPushButton *BtnExport;
    DataGrid *DBGrid1;
};

} // namespace qwn
