/*
 * Serves as the common frame of the bill-entry windows. It builds the line grid, header boxes,
 * footer fields and buttons, the print tick box and the note bar. It also runs the shared flows
 * for rights, posting, drafts, loaded lines, looking up typed goods and closing. Its builders fill
 * shared members that later methods rely on. makeLineGrid must run before layOutBill and
 * applyRights, makePrintBox before applyRights and afterPosting, and makeDateBox before
 * firstShown. Window-specific steps such as emptyBill, postBill, saveDraft, loadDraft and
 * openLinePicker are called from here.
 */
#include "common/widgets/BillGridWindow.h"

#include "common/BillNumber.h"
#include "common/IniFile.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "platform/grid/GridColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace BillGridColumns;

// Opens the partner picker on a double click and on Enter in the partner box.
class PickOnDoubleClickOrEnter : public QObject
{
public:
    PickOnDoubleClickOrEnter(QObject *parent, std::function<void()> pick) : QObject(parent), m_pick(std::move(pick)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both the main Return key and the keypad Enter open the picker.
        const bool enter
            = event->type() == QEvent::KeyPress
              && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
        if (event->type() == QEvent::MouseButtonDblClick || enter) {
            m_pick();
            // Returning true consumes the event, so the box itself never handles that Enter or
            // double click.
            return true;
        }
        // All other events reach the box as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pick;
};

} // namespace

BillGridWindow::BillGridWindow(const WindowContext &context) : m_context(context) {}

TVexaStringGrid *BillGridWindow::makeLineGrid(const QList<BillGridColumn> &columns, int rows)
{
    // The grid is parented to the window and kept in m_grid, which nearly every method below uses.
    m_grid = new TVexaStringGrid(columns, rows, this);
    // -1 lets Qt choose how long each tooltip stays, based on the length of its text.
    m_grid->setToolTipDuration(-1);
    // Without workstation settings the grid keeps its own read-only colour.
    if (m_context.settings)
        m_grid->setReadOnlyColor(GridColors::fromWindowsColor(m_context.settings->gReadOnlyColor));
    // Enter is delivered through a callback member, while selection, edits and picker requests
    // arrive as signals.
    m_grid->enterKey = [this](int column, int row) { enterInGrid(column, row); };
    connect(m_grid, &TVexaStringGrid::cellSelected, this, [this](int column, int row) { selectCell(column, row); });
    connect(m_grid, &TVexaStringGrid::cellEdited, this, [this](int column, int row) { cellEdited(column, row); });
    connect(m_grid, &TVexaStringGrid::linePickerRequested, this, [this] { openLinePicker(); });
    return m_grid;
}

QStatusBar *BillGridWindow::makeNoteBar()
{
    auto *status = named<QStatusBar>("StatusBar1", this);
    status->setSizeGripEnabled(false);
    const QString note = QStringLiteral("注意：要<修改>或<删除>必须把光标移至'编号'或'商品名'所在列,也可用<DEL>键直接删除；日期格式必须6位或8位：yyyymm或yyyymmdd");
    status->addWidget(new QLabel(note, status));
    return status;
}

void BillGridWindow::layOutBill(QWidget *header, const QString &pageTitle, const std::function<QWidget *()> &makeFooter)
{
    auto *pages = named<QTabWidget>("PageControl1", this);
    // m_grid must already exist; adding it to the page's layout moves it onto the page.
    QWidget *page = addPage(pages, "TabSheet1", pageTitle);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_grid);

    QStatusBar *status = makeNoteBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(header);
    layout->addWidget(pages, 1);
    // makeFooter is only called here, after the pages exist, and its widget sits between the pages
    // and the note bar.
    layout->addWidget(makeFooter());
    layout->addWidget(status);
}

QLabel *BillGridWindow::makeTitle(QWidget *header, const QString &text)
{
    auto *title = named<QLabel>("lTitle", header, text);
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

QDateEdit *BillGridWindow::makeDateBox(const char *name, QWidget *header)
{
    m_date = named<QDateEdit>(name, header);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QDate today = QDate::currentDate();
    // The server's date is preferred; if reading it fails, the error is reported and the
    // workstation's date stays.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    m_date->setDate(today);
    return m_date;
}

BillGridWindow::PartnerBox BillGridWindow::makePartnerBox(const char *boxName, const char *buttonName, QWidget *header,
                                                          const std::function<void()> &pick, const std::function<void()> &leave)
{
    PartnerBox partner;
    partner.box = named<QLineEdit>(boxName, header);
    // The filter is parented to the box and lives as long as it does.
    partner.box->installEventFilter(new PickOnDoubleClickOrEnter(partner.box, pick));
    partner.button = named<QToolButton>(buttonName, header);
    partner.button->setText(QStringLiteral("..."));
    connect(partner.button, &QToolButton::clicked, this, pick);
    // Since the filter consumes Enter, leave runs when the box loses focus.
    connect(partner.box, &QLineEdit::editingFinished, this, leave);
    partner.row = new QHBoxLayout;
    partner.row->setSpacing(0);
    partner.row->addWidget(partner.box, 1);
    partner.row->addWidget(partner.button);
    return partner;
}

QLineEdit *BillGridWindow::footerField(const char *name, QWidget *footer, int minimumWidth, bool readOnly)
{
    // Footer fields start at "0", the same text emptyLines writes back.
    auto *field = named<QLineEdit>(name, footer, QStringLiteral("0"));
    field->setReadOnly(readOnly);
    field->setMinimumWidth(minimumWidth);
    return field;
}

QList<QPushButton *> BillGridWindow::makeLineButtons(QWidget *footer, const char *modify, const char *remove, const char *clear)
{
    QPushButton *modifyButton = namedButton(QStringLiteral("修  改"), modify, footer);
    QPushButton *removeButton = namedButton(QStringLiteral("删  除"), remove, footer);
    QPushButton *clearButton = namedButton(QStringLiteral("清  除(F4)"), clear, footer);
    QPushButton *exitButton = namedButton(QStringLiteral("退 出"), "BtnExit", footer);
    connect(modifyButton, &QPushButton::clicked, this, [this] { openLinePicker(); });
    connect(removeButton, &QPushButton::clicked, this, &BillGridWindow::deleteLine);
    connect(clearButton, &QPushButton::clicked, this, &BillGridWindow::clearAfterQuestion);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // The buttons come back in the order modify, remove, clear, exit.
    return {modifyButton, removeButton, clearButton, exitButton};
}

void BillGridWindow::makePrintBox(const char *name, QWidget *footer, const QString &text, const char *menuName, const QString &reprintText,
                                  const QString &printerKey, const std::function<void()> &print)
{
    m_printBox = named<QCheckBox>(name, footer, text);
    // Ticked when no printer key is given or when the stored value is anything other than "0".
    m_printBox->setChecked(printerKey.isEmpty() || readIniItem(QStringLiteral("system"), printerKey).trimmed() != QLatin1String("0"));
    m_printBox->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *printMenu = named<QMenu>(menuName, footer);
    m_reprint = namedAction(printMenu, reprintText, "N1");
    connect(m_printBox, &QWidget::customContextMenuRequested, this,
            [this, printMenu](const QPoint &at) { printMenu->exec(m_printBox->mapToGlobal(at)); });
    connect(m_reprint, &QAction::triggered, this, print);
    // Without a key, a click changes the box only for this window and nothing is stored.
    if (!printerKey.isEmpty())
        connect(m_printBox, &QCheckBox::clicked, this, [printerKey](bool ticked) {
            writeIniItem(QStringLiteral("system"), printerKey, ticked ? QStringLiteral("1") : QStringLiteral("0"));
        });
}

void BillGridWindow::applyRights(const QString &module)
{
    LoginState &login = *m_context.login;
    // The rights go to the shared login state; if reading them fails, gModuleRights keeps its
    // previous text.
    reportDataError(this, [&] { login.gModuleRights = getFormRights(*m_context.connection, login.FUserID, module); });
    // A missing PRINT right unticks and disables the box and disables reprint.
    if (!login.gModuleRights.contains(QLatin1String("PRINT"))) {
        m_reprint->setEnabled(false);
        m_printBox->setChecked(false);
        m_printBox->setEnabled(false);
    }
    // The names withheld from the user hide their columns; the keys stay hidden anyway.
    for (int column = 1; column < m_grid->gridColumnCount(); ++column)
        if (!m_grid->isKeyColumn(column) && login.gModuleRights.contains(m_grid->cell(column, 0)))
            m_grid->setGridColumnHidden(column, true);
}

void BillGridWindow::deleteLine()
{
    const int column = m_grid->currentGridColumn();
    // Deletion works only from the number or name column, as the note bar tells the user.
    if (column == DrugNo || column == DrugName)
        m_grid->clearLine(m_grid->currentGridRow());
}

void BillGridWindow::clearAfterQuestion()
{
    if (confirmed(QStringLiteral("确定清除录入数据？")))
        emptyBill();
}

bool BillGridWindow::confirmed(const QString &question)
{
    // Only the OK button counts as consent; cancel or closing the box does not.
    return MessageService::box(question, QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this) == MsgOk;
}

bool BillGridWindow::posted(const std::function<void()> &post)
{
    // Only a DataError is caught and shown; any other exception propagates to the caller.
    try {
        post();
        return true;
    } catch (const DataError &error) {
        MessageService::box(error.message(), QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Warning, this);
        return false;
    }
}

void BillGridWindow::afterPosting(const QString &done, const std::function<void()> &print)
{
    // The bill is emptied first, so print runs with an empty grid.
    emptyBill();
    if (m_printBox->isChecked())
        print();
    else
        MessageService::information(done, QStringLiteral("提示"), this);
}

bool BillGridWindow::storeDraft(const QString &question, const std::function<QString()> &save, QString &billNumber)
{
    if (!confirmed(question))
        return false;
    QString number;
    // billNumber changes only when save succeeds; a failure leaves the bill and the number
    // untouched.
    if (!reportDataError(this, [&] { number = save(); }))
        return false;
    billNumber = number;
    emptyBill();
    MessageService::information(QStringLiteral("本单据已存入草稿！"), QStringLiteral("提示"), this);
    return true;
}

void BillGridWindow::showRefusal(const QString &message, QWidget *box)
{
    MessageService::information(message, QStringLiteral("提示"), this);
    if (box)
        box->setFocus();
}

void BillGridWindow::takeNewBillNumber(const QString &prefix)
{
    // If drawing the number fails, m_billNumber keeps its previous value.
    reportDataError(this, [&] { m_billNumber = newBillNumber(*m_context.connection, prefix, m_context.login->FUserID); });
}

void BillGridWindow::emptyLines(std::initializer_list<QLineEdit *> figures)
{
    m_grid->clearLines();
    for (QLineEdit *figure : figures)
        figure->setText(QStringLiteral("0"));
    // The loaded draft is forgotten together with the lines.
    m_loadedDraft.clear();
}

bool BillGridWindow::openPrintLines(ClientDataSet &lines, const QString &emptyText)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = reportDataError(this, [&] { lines.open(); });
    // The cursor is restored before any message box appears.
    QApplication::restoreOverrideCursor();
    if (!opened)
        return false;
    if (lines.isEmpty()) {
        MessageService::information(emptyText, QStringLiteral("提示"), this);
        return false;
    }
    return true;
}

void BillGridWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F4: clearAfterQuestion(); return;
    case Qt::Key_F5: postBill(); return;
    case Qt::Key_F7: saveDraft(); return;
    case Qt::Key_F8: loadDraft(); return;
    // Keys not handled here go to the base window.
    default: TMDIChild::keyPressEvent(event);
    }
}

bool BillGridWindow::admitLoaded(const std::function<void()> &load, const LoadedLines &loaded)
{
    if (!reportDataError(this, load))
        return false;
    // tooMany is checked before found, so an oversized draft is refused with a message even when
    // it was found.
    if (loaded.tooMany) {
        MessageService::information(QStringLiteral("草稿中的记录数已超本单，不能加载！"), QStringLiteral("提示"), this);
        return false;
    }
    return loaded.found;
}

void BillGridWindow::afterPicker()
{
    m_grid->setFocus();
    m_grid->setCurrentGridCell(DrugNo, 1);
    // After moving to the number cell of row 1, a synthetic Tab is sent as if the user had pressed
    // it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(m_grid, &tab);
}

void BillGridWindow::lookUpTypedDrug(int column, int row, bool searchCellText, const std::function<bool(const QString &)> &byNumber,
                                     const std::function<bool(const QString &)> &byName, const std::function<void()> &pick)
{
    // m_inPicker keeps a lookup from starting while the picker is open.
    if ((column != DrugNo && column != DrugName) || m_inPicker)
        return;
    const QString number = m_grid->cell(DrugNo, row).trimmed();
    const QString name = m_grid->cell(DrugName, row).trimmed();
    if (searchCellText)
        m_grid->setSearchText(m_grid->cell(column, row).trimmed());
    bool known = false;
    const bool ok = reportDataError(this, [&] {
        // The three cases are a number typed in the number column, a name typed in the name
        // column, and a name without a number from either column; with the cursor on the number
        // column, an empty number and the name "X", the third case looks up "X".
        known = (column == DrugNo && !number.isEmpty() && byNumber(number)) || (column == DrugName && !name.isEmpty() && byName(name))
                || (number.isEmpty() && !name.isEmpty() && byName(name));
    });
    // After a data error, or once the goods are known, no picker opens.
    if (!ok || known)
        return;
    // The picker searches by the name when there is one, otherwise by the number; with both empty
    // it is not opened.
    m_grid->setSearchText(name.isEmpty() ? number : name);
    if (!m_grid->searchText().isEmpty())
        pick();
}

void BillGridWindow::moveInLine(int column, int row, int keyColumn)
{
    if (m_grid->cell(DrugName, row).trimmed().isEmpty())
        column = DrugNo;
    // With no name the cursor goes to the number; with a name but an empty key cell it goes to the
    // name. For example, a request for column 5 on a row with a name and an empty key lands on
    // DrugName.
    if (m_grid->cell(keyColumn, row).trimmed().isEmpty())
        column = m_grid->cell(DrugName, row).trimmed().isEmpty() ? DrugNo : DrugName;
    m_grid->setCurrentGridCell(column, row);
}

int BillGridWindow::keyIn(const QList<QPair<QString, int>> &list, const QString &name)
{
    for (const auto &[entry, key] : list)
        if (entry == name.trimmed())
            return key;
    return 0;
}

void BillGridWindow::firstShown()
{
    // Lists are loaded before firstShow runs, and focus then goes to the date box, which must
    // already exist.
    loadLists();
    firstShow();
    m_date->setFocus();
}

void BillGridWindow::closeEvent(QCloseEvent *event)
{
    // A total quantity of "0" means nothing was entered, so the window closes without asking.
    if (m_totalQuantity->text().trimmed() == QLatin1String("0")) {
        TMDIChild::closeEvent(event);
        return;
    }
    const int answer = ShowMsgBox(QStringLiteral("系统提示:\r       请 选 择 对 本 单 据 的 处 理 方 式 ！      "), QStringLiteral("QWN6100"),
                                  QString(), MsgBoxThreeButtons, 1, 30, QStringLiteral("退出并存入草稿"), QStringLiteral("放弃保存退出"),
                                  QStringLiteral("返   回"));
    // "放弃保存退出" discards the staged data and closes.
    if (answer == MsgNo)
        discardStaging();
    // "退出并存入草稿" closes only when the draft was stored and the total is back to "0", as it is after
    // storeDraft empties the bill.
    if (answer == MsgNo || (answer == MsgYes && saveDraft() && m_totalQuantity->text().trimmed() == QLatin1String("0"))) {
        TMDIChild::closeEvent(event);
        return;
    }
    // A third answer, or a draft that was not stored, keeps the window open.
    event->ignore();
}

} // namespace qwn
