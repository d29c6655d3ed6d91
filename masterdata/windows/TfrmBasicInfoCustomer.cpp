/*
 * The customer and member window: a search box and action buttons over a grid of member rows held
 * in a ClientDataSet, which MemberList drives. Searches and showAll fill the dataset, and
 * listOpened then moves the grid to the dataset's current record and enables change and delete
 * when there are rows. Add and change run a modal TfrmCustomerInf over the same list; the actions
 * on all members go through MemberBatch on the connection and then reopen the list; printing,
 * export and Excel import go to Report, the grid's export and MemberImport. Most data calls are
 * wrapped in reportDataError, and where its result is checked a false skips the step that follows.
 */
#include "masterdata/TfrmBasicInfoCustomer.h"

#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/ImportQuestion.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/SheetReadDialog.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "masterdata/CloseGlyph.h"
#include "masterdata/EditOutcome.h"
#include "masterdata/MemberBatch.h"
#include "masterdata/MemberImport.h"
#include "masterdata/TfrmCustomerInf.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetProgress.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace qwn {

namespace {

QList<GridColumn> memberColumns()
{
    // An empty format leaves the column's text as the dataset gives it; the money columns show two
    // decimals.
    const auto column = [](const char *field, const char *title, int width, const char *format = "") {
        return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
    };
    // The footers give a fixed total caption under the number, a count under the card number and
    // sums under the money and point columns.
    return {column("CarID", "编号", 70).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            column("InsureID", "会员卡号", 100).withFooter(GridFooter::count()),
            column("vipname", "卡类型", 80),
            column("Name", "客户名称", 100),
            column("Discount", "折扣率", 55),
            column("sex", "性别", 40),
            column("id", "身份证", 150),
            column("Address", "地址", 160),
            column("Tel", "电话", 100),
            column("PY_Code", "拼音编码", 70),
            column("Receive", "应收款项", 75, "0.00").withFooter(GridFooter::sum()),
            column("Pay", "应付款项", 75, "0.00").withFooter(GridFooter::sum()),
            column("Credit", "信用额度", 70, "0.00"),
            column("Consume", "总消费", 80, "0.00").withFooter(GridFooter::sum()),
            column("ConsumePoint", "积分", 60).withFooter(GridFooter::sum()),
            column("Useable", "使用", 40).withFooter(GridFooter::sum()),
            column("DisCount", "折扣率", 55),
            column("LowPoint", "低分", 50),
            column("CountPoint", "计数", 50),
            column("ReMark", "备注", 150),
            column("Customer_ID", "内部编号", 60).hidden()};
}

// The message for a sheet that cannot be read and for a data error during import; the error's own
// text goes in as the detail.
const QString kImportFailed = QStringLiteral("不能正确操作Excel文件！可能是该文件已被其他程序打开,或系统错误,或Excel表字段名被更改,系统不识别！");

} // namespace

TfrmBasicInfoCustomer::TfrmBasicInfoCustomer(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_data(new ClientDataSet(context.connection, QStringLiteral("CommandQuery"), this)),
      m_list(*m_data, *context.connection)
{
    setObjectName(QStringLiteral("frmBasicInfoCustomer"));
    setWindowTitle(QStringLiteral("客户/会员基本信息"));

    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("客户/会员列表"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(buildToolPanel(page));
    buildGrid(page);
    pageLayout->addWidget(m_grid, 1);
    auto *status = named<QStatusBar>("StatusBar1", page);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("要查看最新会员的积分,请及时<计算积分>!"), status));
    pageLayout->addWidget(status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    // F3 switches the search type while the focus is anywhere inside this window.
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this, this, &TfrmBasicInfoCustomer::nextSearchType);
    f3->setContext(Qt::WidgetWithChildrenShortcut);
    // Until a list has been opened there is no row to change or delete; buildToolPanel has already
    // filled these two pointers.
    m_change->setEnabled(false);
    m_delete->setEnabled(false);
}

TfrmBasicInfoCustomer::~TfrmBasicInfoCustomer() = default;

QWidget *TfrmBasicInfoCustomer::buildToolPanel(QWidget *page)
{
    auto *panel = named<QWidget>("Panel1", page);
    // The label starts with the caption of the search type m_search holds, and nextSearchType
    // keeps the two in step.
    m_searchLabel = named<QLabel>("lblFindType", panel, MemberList::caption(m_search));
    auto *hint = new QLabel(QStringLiteral("(F3进行切换)"), panel);
    m_code = named<QLineEdit>("edtCode", panel);
    // Key releases in the search box reach searchTyped through eventFilter.
    m_code->installEventFilter(this);
    entryFields({m_code}, EnterKey::Stays);

    struct Action
    {
        const char *name;
        QString caption;
        std::function<void()> run;
        QPushButton **kept = nullptr; // the buttons that follow the list's current row
    };
    const QList<Action> actions = {
        {"btnShowAll", QStringLiteral("显示所有"), [this] { showAll(); }},
        {"bAdd", QStringLiteral("添  加"), [this] { addMember(); }},
        {"bConfig", QStringLiteral("修  改"), [this] { changeMember(); }, &m_change},
        {"BtnCusDel", QStringLiteral("删  除"), [this] { deleteMember(); }, &m_delete},
        {"btnSetCount", QStringLiteral("设定计数"), [this] { setCount(); }},
        {"btnCalcPoints", QStringLiteral("计算积分"), [this] { recalculatePoints(); }},
        {"btnEnableAll", QStringLiteral("开启所有会员"), [this] { setUseable(true); }},
        {"btnDisableAll", QStringLiteral("禁用所有会员"), [this] { setUseable(false); }},
        {"btnPrint", QStringLiteral("打 印"), [this] { print(); }},
        {"btnExport", QStringLiteral("导 出"), [this] { exportAll(); }},
        {"btnImport", QStringLiteral("导入数据"), [this] { importMembers(); }},
    };
    auto *layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *search = new QHBoxLayout;
    search->addWidget(m_searchLabel);
    search->addWidget(hint);
    search->addWidget(m_code, 1);
    layout->addLayout(search, 0, 0, 1, 4);
    // The list's own buttons beside the search, the actions on all members below them.
    for (int k = 0; k < actions.size(); ++k) {
        const Action &action = actions.at(k);
        QPushButton *button = namedButton(action.caption, action.name, panel);
        connect(button, &QPushButton::clicked, this, action.run);
        if (action.kept)
            *action.kept = button;
        // The first four buttons go in row 0, columns 4 to 7, beside the search; the rest go in
        // row 1 from column 0. For example k 2 (修  改) lands at row 0, column 6, and k 7 (禁用所有会员)
        // at row 1, column 3.
        layout->addWidget(button, k < 4 ? 0 : 1, k < 4 ? 4 + k : k - 4);
    }
    // The stretch on column 8 pushes the close glyph to the far right in column 9.
    layout->setColumnStretch(8, 1);
    layout->addWidget(closeGlyph(this, panel), 0, 9);
    return panel;
}

void TfrmBasicInfoCustomer::buildGrid(QWidget *page)
{
    m_grid = named<DataGrid>("DBGrid7", page);
    m_grid->setDataSet(m_data);
    m_grid->setColumns(memberColumns());
    // The number and card number stay in view when the grid scrolls sideways.
    m_grid->setFrozenColumns(2);
    m_grid->setMultiSelect(true);
    m_grid->setExportFileName(QStringLiteral("会员基本信息"));
    m_grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                              TableExport::Format::Html, TableExport::Format::Rtf});
    m_grid->printer()->setPageHeader(QString(), QStringLiteral("客户/会员资本信息"), QStringLiteral("%[Today]"));
    // A card not in use (or never set) is drawn in red, as the tills refuse it.
    m_grid->setRowColor([this](int row) {
        // The Useable text is trimmed and compared with "1"; any other value, empty included,
        // gives red, and an invalid QColor leaves the row in its normal colour.
        return m_data->text(row, m_data->fieldIndex(QStringLiteral("Useable"))).trimmed() == QLatin1String("1") ? QColor()
                                                                                                              : QColor(Qt::red);
    });
    QAction *discount = namedAction(m_grid->popupMenu(), QStringLiteral("设定统一折扣率"), "N1");
    connect(discount, &QAction::triggered, this, &TfrmBasicInfoCustomer::setDiscount);
    // Key events go to the grid but mouse events to its viewport, so both need the filter.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        // A double-click on an empty list does nothing.
        if (m_list.hasRows())
            changeMember();
    });
}

void TfrmBasicInfoCustomer::firstShown()
{
    m_code->setFocus();
}

bool TfrmBasicInfoCustomer::eventFilter(QObject *watched, QEvent *event)
{
    // The search box's filter is installed before buildGrid creates the grid, so m_grid can still
    // be null when an event arrives.
    const bool onGrid = m_grid && (watched == m_grid || watched == m_grid->viewport());
    if (watched == m_code && event->type() == QEvent::KeyRelease)
        searchTyped(static_cast<QKeyEvent *>(event)->key());
    else if (onGrid && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) && m_list.hasRows())
        m_delete->setEnabled(true);
    return TMDIChild::eventFilter(watched, event);
}

QString TfrmBasicInfoCustomer::likePrefix() const
{
    // Without workstation settings the search uses an empty prefix.
    return m_context.settings ? m_context.settings->gLikePrefix : QString();
}

void TfrmBasicInfoCustomer::nextSearchType()
{
    m_search = MemberList::next(m_search);
    m_searchLabel->setText(MemberList::caption(m_search));
    m_code->setFocus();
    // The text is selected so the next search under the new type can be typed straight over it.
    m_code->selectAll();
}

// The pinyin code is looked up as it is typed; the others once Enter is pressed.
void TfrmBasicInfoCustomer::searchTyped(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (m_search != MemberSearch::PinyinCode && !enter)
        return;
    bool searched = false;
    // A false result, or a data error, leaves the grid and the buttons as they were.
    reportDataError(this, [&] { searched = m_list.search(m_search, likePrefix(), m_code->text()); });
    if (searched)
        listOpened();
}

void TfrmBasicInfoCustomer::showAll()
{
    // reportDataError does not let the error out here, so the wait cursor is always restored and
    // listOpened always runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    reportDataError(this, [this] { m_list.showAll(); });
    QApplication::restoreOverrideCursor();
    listOpened();
}

void TfrmBasicInfoCustomer::listOpened()
{
    const bool rows = m_list.hasRows();
    // The editor places the list's dataset on the saved member; the grid follows it there.
    if (rows)
        m_grid->setCurrentRow(m_data->recNo() - 1);
    m_change->setEnabled(rows);
    m_delete->setEnabled(rows);
}

// The list again with its statement; a list never opened stays empty.
void TfrmBasicInfoCustomer::reopenList()
{
    // An empty statement means no search or showAll has run yet.
    if (m_data->commandText().isEmpty())
        return;
    reportDataError(this, [this] { m_list.reopen(); });
    listOpened();
}

void TfrmBasicInfoCustomer::addMember()
{
    TfrmCustomerInf editor(*m_context.connection, m_list, this);
    // If the editor cannot start, for example when startChange meets a data error, it is never
    // shown.
    if (!reportDataError(this, [&] { editor.startAdd(); }))
        return;
    editor.exec();
    // Whatever the editor ended with, the buttons are set again from the list.
    listOpened();
}

void TfrmBasicInfoCustomer::changeMember()
{
    if (!m_list.hasRows())
        return;
    TfrmCustomerInf editor(*m_context.connection, m_list, this);
    if (!reportDataError(this, [&] { editor.startChange(); }))
        return;
    editor.exec();
    listOpened();
}

void TfrmBasicInfoCustomer::deleteMember()
{
    if (!m_list.hasRows())
        return;
    const QString name = m_data->fieldByName(QStringLiteral("Name")).asString().trimmed();
    if (MessageService::box(deleteQuestion(name), QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    reportDataError(this, [this] { m_list.removeCurrent(); });
    listOpened();
}

void TfrmBasicInfoCustomer::recalculatePoints()
{
    if (!MessageService::question(QStringLiteral("的确要计算所有会员积分?(积分=总消费 ÷计数)"), QStringLiteral("提示"), this))
        return;
    // The number of members the batch left out; only a count above zero leads to the message.
    qint64 skipped = 0;
    const bool done = reportDataError(this, [&] {
        // The wait window lives only inside the lambda, so it closes as soon as the batch returns
        // or throws.
        WaitWindowScope wait(QStringLiteral("正在计算积分......"));
        MemberBatch batch(*m_context.connection);
        skipped = batch.recalculatePoints();
    });
    // The list is reopened even when the batch failed.
    reopenList();
    if (done && skipped > 0)
        MessageService::information(QStringLiteral("有") + QString::number(skipped) + QStringLiteral("个会员的计数为0，未计算其积分！"),
                                    QStringLiteral("提示"), this);
}

void TfrmBasicInfoCustomer::setCount()
{
    if (!MessageService::question(QStringLiteral("确定要设定所有会员的计数值?(积分=总消费 ÷计数)"), QStringLiteral("提示"), this))
        return;
    QString answer;
    // The return of inputBoxEx is not looked at; whatever answer holds, starting empty, is judged
    // by readCount.
    inputBoxEx(QStringLiteral("计数值(积分=总消费 ÷计数)"), QStringLiteral("请输入计数值  :"), QString(), answer);
    double count = 0;
    if (const MemberBatch::Answer read = MemberBatch::readCount(answer, &count); read != MemberBatch::Answer::Fine) {
        MessageService::notice(MemberBatch::countMessage(read), this);
        return;
    }
    // The confirmation shows the trimmed text, while the value written is the number readCount
    // parsed.
    if (!MessageService::question(QStringLiteral("的确要设定所有会员的计数值为:") + answer.trimmed(), QStringLiteral("提示"), this))
        return;
    const bool done = reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在写入计数值......"));
        MemberBatch(*m_context.connection).setCount(count);
    });
    if (done)
        MessageService::notice(QStringLiteral("计数值已变,请重新刷新记录,进行重新<计算积分>!"), this);
    // The list is reopened whether or not the write went through.
    reopenList();
}

void TfrmBasicInfoCustomer::setUseable(bool useable)
{
    const QString question = useable ? QStringLiteral("你真的要开启所有会员功能？") : QStringLiteral("你真的要禁用所有会员功能？");
    if (!MessageService::question(question, QStringLiteral("提示"), this))
        return;
    // A failed write shows neither the list nor the success notice; a good one reopens the whole
    // list rather than the last search.
    if (!reportDataError(this, [&] { MemberBatch(*m_context.connection).setAllUseable(useable); }))
        return;
    showAll();
    MessageService::notice(useable ? QStringLiteral("开启成功！") : QStringLiteral("禁用成功！"), this);
}

void TfrmBasicInfoCustomer::setDiscount()
{
    // Only an administrator may set one discount for every member.
    if (!confirmAdministrator(this, QStringLiteral("请输入"), QStringLiteral("此用户不是管理员不能进行此操作！")))
        return;
    QString answer;
    inputBoxEx(QStringLiteral("请输入折扣率  :"), QStringLiteral("请输入统一折扣率(1~100):   "), QString(), answer);
    double rate = 0;
    if (const MemberBatch::Answer read = MemberBatch::readDiscount(answer, &rate); read != MemberBatch::Answer::Fine) {
        MessageService::notice(MemberBatch::discountMessage(read), this);
        return;
    }
    if (!MessageService::question(QStringLiteral("的确要设定所有会员的折扣率为:") + answer.trimmed(), QStringLiteral("提示"), this))
        return;
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在写入计数值......"));
        MemberBatch(*m_context.connection).setDiscount(rate);
    });
    reopenList();
}

void TfrmBasicInfoCustomer::print()
{
    DataSetReportSource source(*m_data);
    Report report;
    report.setDataSource(QStringLiteral("Customer"), &source);
    // A missing template fails rather than printing without one.
    ReportResult result = report.loadTemplate(QStringLiteral("会员清单.frf"), Report::MissingTemplate::Fail);
    // The preview runs only after a good load, and either failure ends in the same error box.
    if (result)
        result = report.previewModal(this);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

void TfrmBasicInfoCustomer::exportAll()
{
    exportAllRowsForAdmin(m_grid, *m_context.login, this);
}

void TfrmBasicInfoCustomer::importMembers()
{
    const int answer = askImportMode();
    // 返   回, the countdown running out and the box's own close all stop here.
    if (answer != MsgYes && answer != MsgNo)
        return;
    // An empty path means the file dialog was cancelled.
    const QString file = askOpenFileName(this, QString(), QStringLiteral("Excel文件|*.xlsx *.xls *.csv"), QString());
    if (file.isEmpty())
        return;
    const auto failed = [this](const QString &detail) {
        ShowMsgBox(kImportFailed, QStringLiteral("导入数据"), detail, MsgBoxOkDetail, 3, -1);
    };
    ImportOutcome outcome;
    try {
        CheckedSheet rows;
        // The file is read and checked in one pass while the progress dialog runs; a false from
        // run means it was cancelled.
        const auto readAndCheck = [&](SheetProgress &progress) { rows = MemberImport::checked(MemberImport::read(file, &progress)); };
        if (!SheetReadDialog::run(this, QStringLiteral("正在读取表格......"), readAndCheck))
            return; // cancelled: nothing is written
        // Only Yes writes to the database; No reads and checks the file, writes nothing and then
        // says the function is disabled.
        if (answer == MsgYes) {
            WaitWindowScope wait(QStringLiteral("正在导入数据......"));
            outcome = MemberImport::importNew(*m_context.connection, rows);
        }
    } catch (const SheetRefusal &e) {
        // The file reads; what the user must change is the cell the message names.
        ShowMsgBox(e.message(), QStringLiteral("导入数据"), QString(), MsgBoxOk, 2, -1);
        return;
    } catch (const SheetError &e) {
        failed(e.message());
        return;
    } catch (const DataError &e) {
        failed(e.message());
        return;
    }
    if (answer == MsgNo)
        MessageService::notice(QStringLiteral("本功能暂禁用！"), this);
    else
        showImportOutcome(outcome, QStringLiteral("会员卡号"), this);
}

} // namespace qwn
