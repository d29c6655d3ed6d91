#pragma once

#include "app/admin/EmployeeList.h"
#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"

#include <QHash>

class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The staff records: an editor of the 18 texts over the list of every employee, with add, change,
// delete, the export of the whole list for administrators and the import of new staff from a
// spreadsheet file.
class TfrmOPerInfoEmployee : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmOPerInfoEmployee(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmOPerInfoEmployee() override;

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_data; }

    void loadEmployeeList();
    void showEmployeeRecord();
    void clearEditor();
    void addEmployee();
    void changeEmployee();
    void deleteEmployee();
    void exportList();
    void importSheet();

protected:
    void firstShown() override;

private:
    QWidget *buildEditor();
    QWidget *buildButtons();
    void buildGrid();
    QWidget *editorBox(const QString &field) const { return m_boxes.value(field); }
    QString boxText(const QString &field) const;
    void setBoxText(const QString &field, const QString &text);
    EmployeeRecord typedRecord() const;
    bool refused(const EmployeeRefusal &refusal);
    void setRowButtons(bool enabled);
    void afterWrite();

    WindowContext m_context;
    ClientDataSet *m_data;
    EmployeeList m_list;
    QHash<QString, QWidget *> m_boxes; // field name to its editor box
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_close = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace qwn
