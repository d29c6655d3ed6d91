#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "gsp/FirstSupplierReview.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"

#include <QList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The first-supplier review (首次供货单位资格审查表): a new supplier's certificates and licences
// with the opinions of the quality department and of the manager, one row per review; a second
// page queries the reviews by supplier and kind and prints them.
class TfrmFirstServerCompetency : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmFirstServerCompetency(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *list() const { return m_list; }
    ClientDataSet *found() const { return m_found; }
    Report &report() { return m_report; }

    void rowClicked();
    void add();
    void change();
    void remove();
    void clearBoxes();
    void query();
    bool print();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildReviewPage(QWidget *page);
    QWidget *buildQueryPage(QWidget *page);
    void fillSuppliers();
    void loadList();
    SupplierReview boxes() const;
    void afterChange();

    WindowContext m_context;
    FirstSupplierReview m_reviews;
    ClientDataSet *m_list;
    ClientDataSet *m_found;
    DataSetReportSource m_source;
    Report m_report;

    QDateEdit *m_date = nullptr;
    QComboBox *m_supplier = nullptr;
    QList<QLineEdit *> m_edits;       // kinds, then the three bodies and numbers, in the table's order
    QPlainTextEdit *m_quality = nullptr;
    QPlainTextEdit *m_manager = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    DataGrid *m_grid = nullptr;
    QComboBox *m_querySupplier = nullptr;
    QLineEdit *m_queryKind = nullptr;
    DataGrid *m_foundGrid = nullptr;
};

} // namespace qwn
