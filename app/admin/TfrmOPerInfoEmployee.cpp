/*
 * Builds and runs the staff-records window: labelled editor boxes laid out three to a row, a
 * column of buttons beside them, and a grid over the employee list below. The boxes are kept in
 * m_boxes, keyed by field name. boxText, setBoxText, typedRecord and showEmployeeRecord move
 * values between those boxes and EmployeeList's current record. Each write (add, change, delete,
 * import) runs through reportDataError and then reloads the list. Change and delete are enabled
 * only while a record from the list is shown, and the grid's click handler reads that state.
 */
#include "app/admin/TfrmOPerInfoEmployee.h"

#include "common/DataErrorText.h"
#include "common/login/LoginState.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/ImportQuestion.h"
#include "common/widgets/SheetReadDialog.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetProgress.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Shown ahead of the error's own text when reading a sheet throws SheetError.
const QString kExcelFailure = QStringLiteral(
    "不能正确操作Excel文件！可能是该文件已被其他程序打开,或系统错误,或Excel表字段名被更改,系统不识别！");

// The editor's boxes in their order on the window: field, object name, label.
struct EditorBox
{
    // The key in m_boxes; the editor's functions look boxes up by EmployeeList's column fields, so
    // these names must match them.
    const char *field;
    const char *name;
    const char *label;
};
constexpr EditorBox kEditorBoxes[] = {
    {"UserID", "edtUserID", "职员编号"},         {"UserName", "edtUserName", "职员姓名"},
    {"UserSex", "cbxSex", "性    别"},           {"Diploma", "cbxDiploma", "文化程度"},
    {"Birthday", "edtBirthday", "出生年月"},     {"WorkTime", "edtWorkTime", "工龄(年)"},
    {"Tech", "edtTech", "技术职称"},             {"Tel", "edtTel", "电    话"},
    {"Address", "edtAddress", "住    址"},       {"Specialty", "edtSpecialty", "专    业"},
    {"GraduateTime", "edtGraduateTime", "毕业时间"}, {"GraduateSchool", "edtGraduateSchool", "毕业学校"},
    {"InTime", "edtInTime", "任职时间"},         {"ZYZG", "edtZYZG", "职业资格"},
    {"ZGZS", "edtZGZS", "资格证书"},             {"ID", "edtID", "身份证号"},
    {"BankID", "edtBankID", "银行帐号"},         {"Remark", "memRemark", "备   注"},
};
// Each row holds three label/box pairs in six grid columns, with labels in even columns and boxes
// in odd ones. For example, slot 4 lands on row 1, with its label in column 2 and its box in
// column 3.
constexpr int kBoxesPerRow = 3;

// The box is editable so values outside the list can be typed, and index -1 makes it start empty.
QComboBox *choiceBox(const char *name, QWidget *parent, const QStringList &items)
{
    auto *box = named<QComboBox>(name, parent);
    box->setEditable(true);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

// m_data is declared before m_list, so it already exists when m_list binds to it.
TfrmOPerInfoEmployee::TfrmOPerInfoEmployee(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_data(new ClientDataSet(context.connection, QStringLiteral("CommandQuery"), this)),
      m_list(*m_data, *context.connection)
{
    setObjectName(QStringLiteral("frmOPerInfoEmployee"));
    setWindowTitle(QStringLiteral("职员信息管理"));
    auto *top = new QHBoxLayout;
    top->addWidget(buildEditor(), 1);
    top->addWidget(buildButtons());
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    // Starts with empty boxes and with change and delete disabled until a record is shown.
    clearEditor();
    // Caps each box at its column's width; reportDataError reports a failure and construction
    // carries on.
    reportDataError(this, [this] { limitToColumnWidths(m_boxes, EmployeeList::columnWidths(*m_context.connection)); });
}

TfrmOPerInfoEmployee::~TfrmOPerInfoEmployee() = default;

void TfrmOPerInfoEmployee::firstShown()
{
    // Loaded once the grid has its size, so that showing the first row scrolls nothing away.
    reportDataError(this, [this] { loadEmployeeList(); });
}

QWidget *TfrmOPerInfoEmployee::buildEditor()
{
    auto *group = named<QGroupBox>("GroupBox1", this, QStringLiteral("基本信息"));
    auto *grid = new QGridLayout(group);
    QList<QWidget *> order;
    int slot = 0;
    for (const EditorBox &box : kEditorBoxes) {
        const QString field = QString::fromLatin1(box.field);
        QWidget *editor = nullptr;
        // Sex and Diploma get choice boxes, Remark gets a multi-line edit and every other field a
        // single-line edit; boxText and setBoxText rely on exactly these three types.
        if (field == QLatin1String("UserSex"))
            editor = choiceBox(box.name, group, {QStringLiteral("男"), QStringLiteral("女")});
        else if (field == QLatin1String("Diploma"))
            editor = choiceBox(box.name, group,
                               {QStringLiteral("小学"), QStringLiteral("中学"), QStringLiteral("高中"), QStringLiteral("中专"),
                                QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("研究生"), QStringLiteral("博士")});
        else if (field == QLatin1String("Remark"))
            editor = named<QPlainTextEdit>(box.name, group);
        else
            editor = named<QLineEdit>(box.name, group);
        m_boxes.insert(field, editor);
        order.append(editor);
        auto *label = new QLabel(QString::fromUtf8(box.label), group);
        label->setBuddy(editor);
        // The Remark field never advances slot, so its row is slot divided by three, rounded up.
        // With 17 single-line boxes before it, row = (17 + 2) / 3 = 6, the first row after slot 16
        // on row 5. The box spans columns 1 to 5.
        if (field == QLatin1String("Remark")) {
            // Several lines under the single-line boxes, across the whole group.
            const int row = (slot + kBoxesPerRow - 1) / kBoxesPerRow;
            // Tall enough for about three lines of label-height text.
            editor->setFixedHeight(label->sizeHint().height() * 3);
            grid->addWidget(label, row, 0, Qt::AlignTop);
            grid->addWidget(editor, row, 1, 1, kBoxesPerRow * 2 - 1);
            continue;
        }
        grid->addWidget(label, slot / kBoxesPerRow, (slot % kBoxesPerRow) * 2);
        grid->addWidget(editor, slot / kBoxesPerRow, (slot % kBoxesPerRow) * 2 + 1);
        ++slot;
    }
    // Only the box columns stretch; the label columns keep their natural width.
    for (int column = 1; column < kBoxesPerRow * 2; column += 2)
        grid->setColumnStretch(column, 1);
    entryFields(order);
    return group;
}

QWidget *TfrmOPerInfoEmployee::buildButtons()
{
    auto *panel = new QWidget(this);
    m_add = namedButton(QStringLiteral("添  加"), "BtnUserAdd", panel);
    m_change = namedButton(QStringLiteral("修  改"), "BtnUserChange", panel);
    m_delete = namedButton(QStringLiteral("删  除"), "BtnUserDel", panel);
    m_clear = namedButton(QStringLiteral("重  填"), "BtnUserClear", panel);
    m_export = namedButton(QStringLiteral("导 出"), "Button2", panel);
    m_import = namedButton(QStringLiteral("导 入"), "Button3", panel);
    m_close = namedButton(QStringLiteral("退 出"), "Button1", panel);
    connect(m_add, &QPushButton::clicked, this, &TfrmOPerInfoEmployee::addEmployee);
    connect(m_change, &QPushButton::clicked, this, &TfrmOPerInfoEmployee::changeEmployee);
    connect(m_delete, &QPushButton::clicked, this, &TfrmOPerInfoEmployee::deleteEmployee);
    connect(m_clear, &QPushButton::clicked, this, &TfrmOPerInfoEmployee::clearEditor);
    connect(m_export, &QPushButton::clicked, this, &TfrmOPerInfoEmployee::exportList);
    connect(m_import, &QPushButton::clicked, this, &TfrmOPerInfoEmployee::importSheet);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 8, 0, 0);
    // The order of this list is the buttons' top-to-bottom order.
    for (QPushButton *button : {m_add, m_change, m_delete, m_clear, m_export, m_import, m_close})
        column->addWidget(button);
    // Keeps the buttons packed at the top of the panel.
    column->addStretch();
    return panel;
}

void TfrmOPerInfoEmployee::buildGrid()
{
    m_grid = named<DataGrid>("DBGrid1", this);
    m_grid->setDataSet(m_data);
    // The row-number column comes first, ahead of the list's columns.
    QList<GridColumn> columns{GridColumn::rowNumbers()};
    static const QHash<QString, int> wide{{QStringLiteral("ID"), 150},      {QStringLiteral("BankID"), 140},
                                          {QStringLiteral("Tel"), 100},     {QStringLiteral("GraduateSchool"), 110},
                                          {QStringLiteral("Address"), 170}, {QStringLiteral("Remark"), 170},
                                          {QStringLiteral("UserSex"), 40}};
    for (const EmployeeColumn &column : EmployeeList::columns())
        columns.append(GridColumn(column.field, column.title, wide.value(column.field, 80)));
    m_grid->setColumns(columns);
    m_grid->setMultiSelect(true);
    // Keeps the row-number column and the first list column in view while scrolling sideways.
    m_grid->setFrozenColumns(2);
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grid->setExportFileName(QStringLiteral("职员信息"));
    m_grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                              TableExport::Format::Html, TableExport::Format::Rtf});
    m_grid->printer()->setPageHeader(QStringLiteral("职员信息(页:&[Page])"), QString(), QStringLiteral("%[Today]"));
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmOPerInfoEmployee::showEmployeeRecord);
    // A click on the row that is already current changes no row, so the editor is refilled here
    // whenever it has been cleared (change disabled).
    connect(m_grid, &QAbstractItemView::clicked, this, [this] {
        if (!m_change->isEnabled())
            showEmployeeRecord();
    });
}

// Anything other than a line edit or a combo box is taken to be the Remark text edit.
QString TfrmOPerInfoEmployee::boxText(const QString &field) const
{
    QWidget *box = editorBox(field);
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->currentText();
    return static_cast<QPlainTextEdit *>(box)->toPlainText();
}

void TfrmOPerInfoEmployee::setBoxText(const QString &field, const QString &text)
{
    QWidget *box = editorBox(field);
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setCurrentText(text);
    else
        static_cast<QPlainTextEdit *>(box)->setPlainText(text);
}

// Every value is trimmed, so a box holding only spaces gives an empty string.
EmployeeRecord TfrmOPerInfoEmployee::typedRecord() const
{
    EmployeeRecord record;
    for (const EmployeeColumn &column : EmployeeList::columns())
        record.insert(column.field, boxText(column.field).trimmed());
    return record;
}

void TfrmOPerInfoEmployee::setRowButtons(bool enabled)
{
    m_change->setEnabled(enabled);
    m_delete->setEnabled(enabled);
}

// When the list is empty, the editor and the buttons are left as they were.
void TfrmOPerInfoEmployee::loadEmployeeList()
{
    m_list.load();
    if (m_list.hasRows()) {
        m_grid->setCurrentRow(0);
        showEmployeeRecord();
    }
}

void TfrmOPerInfoEmployee::showEmployeeRecord()
{
    // With no rows there is no current record to show.
    if (!m_list.hasRows())
        return;
    const EmployeeRecord record = m_list.current();
    for (const EmployeeColumn &column : EmployeeList::columns())
        setBoxText(column.field, record.value(column.field));
    setRowButtons(true);
}

void TfrmOPerInfoEmployee::clearEditor()
{
    for (const EmployeeColumn &column : EmployeeList::columns()) {
        // Resetting the index drops the chosen item, and setBoxText then clears the typed text of
        // the editable combo.
        if (auto *combo = qobject_cast<QComboBox *>(editorBox(column.field)))
            combo->setCurrentIndex(-1);
        setBoxText(column.field, QString());
    }
    setRowButtons(false);
}

// An empty refusal returns false and shows nothing. Otherwise focus goes to UserName, to the box
// named by refusal.field for a date, or to UserID. When selectText is set, the chosen box is
// assumed to be a line edit.
bool TfrmOPerInfoEmployee::refused(const EmployeeRefusal &refusal)
{
    if (!refusal)
        return false;
    MessageService::notice(refusal.message, this);
    QWidget *box = editorBox(refusal.focus == EmployeeRefusal::Focus::UserName ? QStringLiteral("UserName")
                             : refusal.focus == EmployeeRefusal::Focus::Date   ? refusal.field
                                                                               : QStringLiteral("UserID"));
    box->setFocus();
    if (refusal.selectText)
        static_cast<QLineEdit *>(box)->selectAll();
    return true;
}

// Reloading selects and shows row 0, but the editor is cleared after it, so it ends empty with
// change and delete disabled.
void TfrmOPerInfoEmployee::afterWrite()
{
    reportDataError(this, [this] { loadEmployeeList(); });
    clearEditor();
}

void TfrmOPerInfoEmployee::addEmployee()
{
    EmployeeRefusal refusal;
    // Stops on a reported data error or a refusal; only a clean add reaches afterWrite.
    if (!reportDataError(this, [&] { refusal = m_list.add(typedRecord()); }) || refused(refusal))
        return;
    afterWrite();
}

void TfrmOPerInfoEmployee::changeEmployee()
{
    if (!m_list.hasRows())
        return;
    EmployeeRefusal refusal;
    const EmployeeRecord typed = typedRecord();
    if (!reportDataError(this, [&] { refusal = m_list.change(typed); }))
        return;
    if (refusal) {
        // The list has moved to the row that holds the ID; the grid and the editor follow it.
        m_grid->setCurrentRow(m_data->recNo() - 1);
        refused(refusal);
        return;
    }
    afterWrite();
}

void TfrmOPerInfoEmployee::deleteEmployee()
{
    if (!m_list.hasRows())
        return;
    const QString question = QStringLiteral("你真的要删除[") + m_list.currentName() + QStringLiteral("]吗？");
    // Only OK removes the row; after Cancel, the editor is still cleared and the list reloaded.
    if (MessageService::box(question, QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this) == MsgOk)
        reportDataError(this, [this] { m_list.removeCurrent(); });
    clearEditor();
    reportDataError(this, [this] { loadEmployeeList(); });
}

void TfrmOPerInfoEmployee::exportList()
{
    exportAllRowsForAdmin(m_grid, *m_context.login, this);
}

void TfrmOPerInfoEmployee::importSheet()
{
    // Cancel stops before the file dialog, Yes inserts the sheet's new rows, and No only shows a
    // notice.
    const int answer = askImportMode();
    if (answer == MsgCancel)
        return;
    const QString path = askOpenFileName(this, QString(), QStringLiteral("Excel 文件|*.xls *.xlsx *.csv *.XLS *.XLSX *.CSV"), QStringLiteral("xls"));
    // An empty path means the file dialog was dismissed, so the code goes straight to the reload.
    if (!path.isEmpty()) {
        try {
            CheckedSheet rows;
            // The column widths are fetched once, before reading, and every row is checked against
            // them.
            const QHash<QString, TextWidth> widths = EmployeeList::columnWidths(*m_context.connection);
            // rows is filled only if both reading and checking finish inside the progress dialog.
            const auto readAndCheck = [&](SheetProgress &progress) { rows = EmployeeList::checked(EmployeeList::readSheet(path, &progress), widths); };
            if (!SheetReadDialog::run(this, QStringLiteral("正在读取表格......"), readAndCheck)) {
                // cancelled: nothing is written
            } else if (answer == MsgYes) {
                const ImportOutcome outcome = EmployeeList::insertNew(*m_context.connection, rows);
                // The outcome is reported against the staff-number column's label.
                showImportOutcome(outcome, QStringLiteral("职员编号"), this);
            } else if (answer == MsgNo) {
                MessageService::notice(QStringLiteral("本功能暂禁用！"), this);
            }
        } catch (const SheetRefusal &e) {
            // The file reads; what the user must change is the cell the message names.
            MessageService::notice(e.message(), this);
        } catch (const SheetError &e) {
            // The fixed failure text comes first, then the error's own message on the next line.
            MessageService::notice(kExcelFailure + QLatin1Char('\n') + e.message(), this);
        } catch (const DataError &e) {
            // Database errors raised during the insert are shown as errors rather than notices.
            MessageService::error(dataErrorText(e), QStringLiteral("错误"), this);
        }
    }
    // Runs whether the import succeeded, was cancelled in the file or progress dialog, or threw
    // one of the caught errors; only Cancel at the first question skips it.
    reportDataError(this, [this] { loadEmployeeList(); });
}

} // namespace qwn
