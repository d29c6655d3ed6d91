/*
 * Builds the bulletin-board window and wires its grid, editor and buttons to a NoticeBoard that
 * works over one ClientDataSet. The grid shows the dataset; clicking a row copies the current
 * notice into the subject, date and content boxes, and the add, change and delete buttons send
 * those boxes back through NoticeBoard and then reload through LoadNotices. The server's date is
 * read from the connection each time a step needs one, except for the red highlight, which uses
 * the day fixed in the constructor.
 */
#include "app/admin/TfrmGongGao.h"

#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

// m_board is built from *m_data, so m_data must stay declared before m_board: members are set up
// in declaration order.
TfrmGongGao::TfrmGongGao(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_data(new ClientDataSet(context.connection, QStringLiteral("CommandQuery"), this)),
      m_board(*m_data, *context.connection)
{
    setObjectName(QStringLiteral("frmGongGao"));
    setWindowTitle(QStringLiteral("公告板"));
    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("公告板"));
    buildGrid(page);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(m_grid, 1);
    pageLayout->addWidget(buildEditor(page));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    // The day is fixed now: its notices stay red until the window is opened again.
    const QDateTime now = serverNow(*context.connection);
    // Set after buildGrid, but the row-colour callback reads m_today only when rows are painted,
    // so it already sees this date.
    m_today = now.date();
    m_date->setDate(m_today);
    // Loads before the admin check, so non-administrators see the same list; only the change and
    // delete buttons are taken from them.
    LoadNotices();
    if (!context.login->FIsAdmin) {
        m_change->hide();
        m_delete->hide();
    }
}

TfrmGongGao::~TfrmGongGao() = default;

void TfrmGongGao::buildGrid(QWidget *parent)
{
    m_grid = named<DataGrid>("DBGrid9", parent);
    m_grid->setDataSet(m_data);
    m_grid->setColumns({GridColumn(QStringLiteral("AID"), QStringLiteral("编号"), 50),
                        GridColumn(QStringLiteral("rq"), QStringLiteral("日期"), 90, QStringLiteral("yyyy-mm-dd")),
                        GridColumn(QStringLiteral("ZhuTi"), QStringLiteral("主题"), 220),
                        GridColumn(QStringLiteral("content"), QStringLiteral("发布内容"), 520)});
    m_grid->setMultiSelect(true);
    // Compared at paint time against the fixed day, not against the server's date now.
    m_grid->setRowColor([this](int row) { return m_board.rowDate(row) == m_today ? QColor(Qt::red) : QColor(); });
    m_grid->setExportFileName(QStringLiteral("outFileName"));
    m_grid->setExportFormats({TableExport::Format::Txt, TableExport::Format::Csv, TableExport::Format::Html,
                              TableExport::Format::Rtf, TableExport::Format::Xlsx});
    m_grid->printer()->setPageHeader(QString(), m_context.login->gCompanyName + QStringLiteral("【公告板】"));
    QMenu *popup = m_grid->popupMenu();
    popup->addSeparator();
    connect(namedAction(popup, QStringLiteral("今天"), "N5"), &QAction::triggered, this, &TfrmGongGao::goToToday);
    connect(namedAction(popup, QStringLiteral("刷新"), "N6"), &QAction::triggered, this, [this] {
        // Wrapped so a failed reload is shown to the user rather than passed out of the menu
        // handler.
        reportDataError(this, [this] { LoadNotices(); });
    });
    // Only a click fills the editor; moving the current row by other means leaves the boxes as
    // they were.
    connect(m_grid, &QAbstractItemView::clicked, this, &TfrmGongGao::showCurrentNotice);
}

QWidget *TfrmGongGao::buildEditor(QWidget *parent)
{
    auto *group = named<QGroupBox>("GroupBox1", parent, QStringLiteral("基本信息"));
    m_subject = named<QLineEdit>("edtZhuTi", group);
    m_date = named<QDateEdit>("dtpRQ", group);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_date->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_content = named<QPlainTextEdit>("memContent", group);
    // Four line-edit heights, so roughly four lines of content show without scrolling.
    m_content->setFixedHeight(m_subject->sizeHint().height() * 4);
    m_add = namedButton(QStringLiteral("添  加"), "Button1", group);
    m_change = namedButton(QStringLiteral("修  改"), "Button2", group);
    m_delete = namedButton(QStringLiteral("删除"), "Button3", group);
    connect(m_add, &QPushButton::clicked, this, &TfrmGongGao::addNotice);
    connect(m_change, &QPushButton::clicked, this, &TfrmGongGao::changeNotice);
    connect(m_delete, &QPushButton::clicked, this, &TfrmGongGao::deleteNotice);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("主  题："), m_subject);
    form->addRow(QStringLiteral("日 期："), m_date);
    form->addRow(QStringLiteral("发布内容："), m_content);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(form);
    layout->addLayout(buttonRow({m_add, m_change, m_delete}));
    return group;
}

void TfrmGongGao::clearTexts()
{
    m_subject->clear();
    m_content->clear();
}

void TfrmGongGao::LoadNotices()
{
    // Cleared before loading, so texts typed for an unsaved notice are lost on every reload.
    clearTexts();
    m_board.load();
    const QDate serverDay = serverNow(*m_context.connection).date();
    // The print header takes the server's date at each load, which can differ from m_today once
    // the day has turned.
    m_grid->printer()->setBeforeGridText(QStringLiteral("打印时间:") + dayText(serverDay));
    const int row = m_board.firstRowOf(serverDay);
    // firstRowOf gives -1 when no notice has that date; then the first row is made current. For
    // example, if today's first notice is row 3, row 3 becomes current; with none, row 0.
    m_grid->setCurrentRow(row >= 0 ? row : 0);
}

void TfrmGongGao::showCurrentNotice()
{
    // With no rows the boxes keep their texts.
    if (!m_board.hasRows())
        return;
    m_subject->setText(m_board.currentSubject());
    m_date->setDate(m_board.currentDate());
    m_content->setPlainText(m_board.currentContent());
}

void TfrmGongGao::addNotice()
{
    reportDataError(this, [this] {
        // The boxes are emptied and the date reset to the server's day only when add reports
        // success.
        if (m_board.add(m_subject->text(), m_date->date(), m_content->toPlainText())) {
            clearTexts();
            m_date->setDate(serverNow(*m_context.connection).date());
        }
    });
    // A separate call, so the list reloads even when adding failed or was refused.
    reportDataError(this, [this] { LoadNotices(); });
}

void TfrmGongGao::changeNotice()
{
    bool changed = false;
    // Reloads only when change raised no data error and also reported a change.
    if (!reportDataError(this, [&] { changed = m_board.change(m_subject->text(), m_date->date(), m_content->toPlainText()); })
        || !changed)
        return;
    reportDataError(this, [this] { LoadNotices(); });
}

void TfrmGongGao::deleteNotice()
{
    if (m_board.hasRows()) {
        // recNo() counts from 1, so recNo() - 1 is the grid row of the current record; its AID is
        // shown in the question.
        const QString question = QStringLiteral("你真的要删除[") + m_data->text(m_data->recNo() - 1, m_data->fieldIndex(QStringLiteral("AID"))).trimmed()
                                 + QStringLiteral("]吗？");
        if (MessageService::box(question, QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this) == MsgOk) {
            if (reportDataError(this, [this] { m_board.removeCurrent(); }))
                clearTexts();
        }
    }
    // Reloads whether or not a notice was deleted, and also when the board is empty.
    reportDataError(this, [this] { LoadNotices(); });
}

void TfrmGongGao::goToToday()
{
    int row = -1;
    // Uses the server's date at the moment of the command, not m_today: a window opened the day
    // before marks yesterday's notices red while this goes to today's.
    if (!reportDataError(this, [&] { row = m_board.firstRowOf(serverNow(*m_context.connection).date()); }))
        return;
    if (row < 0)
        MessageService::notice(QStringLiteral("今天无内容!"), this);
    else
        m_grid->setCurrentRow(row);
}

} // namespace qwn
