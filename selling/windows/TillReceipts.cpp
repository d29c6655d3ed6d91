/*
 * Prints and shows the till's receipts in one of two ways, fixed at construction by m_rowOut. With
 * it set, raw text lines go through a work file to the receipt device after the device's line
 * height is set; without it, a report template is loaded over the bill's lines and printed or
 * previewed. compose() has to run before the posting empties the bill, and print() takes its
 * result, while posted() keeps the doses that a later raw reprint shows. Reprints look up one of
 * today's last bills through the till and follow the same two paths. The menus built in
 * buildMenus() open reprints, the preview and the designer.
 */
#include "selling/TillReceipts.h"

#include "common/DataErrorText.h"
#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "os/AppPath.h"
#include "platform/devices/ReceiptDevice.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/services/MessageService.h"
#include "selling/ReceiptPreview.h"
#include "selling/TillBill.h"
#include "selling/TillMemberCard.h"
#include "selling/TillWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QThread>

namespace qwn {

namespace {

// A receipt template over its own copy of the lines it prints or shows: the checkout's list is
// emptied by the posting, and one open in the designer outlives the bill.
struct ReceiptTemplateSession : QObject
{
    // source is built from data, which is declared first and so already exists. The lines are set
    // in afterwards, and the report reads them under the data source name Bill.
    explicit ReceiptTemplateSession(const ResultSet &lines) : source(data)
    {
        data.setData(lines);
        report.setDataSource(QStringLiteral("Bill"), &source);
    }
    ClientDataSet data;
    DataSetReportSource source;
    Report report;
};

} // namespace

// Only stores what it is given: the bill, context, card and window are kept by reference or
// pointer and must outlive this object.
TillReceipts::TillReceipts(TillBill &bill, const WindowContext &context, TillMemberCard &card, const QString &device,
                           const ReceiptLayout &layout, bool rowOut, bool returnTill, QWidget *window)
    : m_bill(bill),
      m_context(context),
      m_card(card),
      m_device(device),
      m_layout(layout),
      m_rowOut(rowOut),
      m_return(returnTill),
      m_window(window)
{
}

void TillReceipts::buildMenus(QPushButton *reprintButton, QCheckBox *printSwitch)
{
    auto *reprintMenu = new QMenu(reprintButton);
    reprintMenu->setObjectName(QStringLiteral("PopupMenuReprint"));
    // Nine entries, the nth reprinting the nth last bill of today; n is captured by value, so each
    // entry keeps its own count.
    for (int n = 1; n <= 9; ++n) {
        QAction *item = reprintMenu->addAction(QStringLiteral("前%1").arg(n));
        item->setObjectName(QStringLiteral("N1%1").arg(n));
        connect(item, &QAction::triggered, this, [this, n] { reprint(n); });
    }
    m_designReprint = reprintMenu->addAction(QStringLiteral("自定义"));
    m_designReprint->setObjectName(QStringLiteral("N1Design"));
    // Disabled here; the end of this method enables it for report receipts only. At the return
    // till it is also hidden.
    m_designReprint->setEnabled(false);
    m_designReprint->setVisible(!m_return);
    // The reprint template opens in the designer over an empty line set, with only the time and
    // cashier variables filled in.
    connect(m_designReprint, &QAction::triggered, this, [this] { openTemplate(QStringLiteral("电脑小票-补打印.frf"), true, true); });
    reprintButton->setMenu(reprintMenu);

    m_printMenu = new QMenu(printSwitch);
    m_printMenu->setObjectName(QStringLiteral("PopupMenuPrint"));
    // The template menu opens on a right click of the print switch, at the click's position mapped
    // to screen coordinates.
    printSwitch->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(printSwitch, &QWidget::customContextMenuRequested, this,
            [this, printSwitch](const QPoint &at) { m_printMenu->popup(printSwitch->mapToGlobal(at)); });
    QAction *preview = namedAction(m_printMenu, QStringLiteral("pos收银小票预览"), "NPreview");
    connect(preview, &QAction::triggered, this, [this] { openTemplate(QStringLiteral("电脑小票.frf"), false); });
    QMenu *design = m_printMenu->addMenu(QStringLiteral("自定义"));
    // Only the designer entries are hidden at the return till; the preview stays.
    design->menuAction()->setVisible(!m_return);
    connect(namedAction(design, QStringLiteral("普通"), "NDesignPlain"), &QAction::triggered, this,
            [this] { openTemplate(QStringLiteral("电脑小票.frf"), true); });
    connect(namedAction(design, QStringLiteral("会员"), "NDesignMember"), &QAction::triggered, this,
            [this] { openTemplate(QStringLiteral("电脑小票-会员.frf"), true); });
    // The templates are for the report receipts only.
    m_printMenu->setEnabled(!m_rowOut);
    m_designReprint->setEnabled(!m_rowOut);
}

void TillReceipts::setHerbalSwitches(QLabel *label, QCheckBox *lock)
{
    m_herbalLabel = label;
    m_herbalLock = lock;
}

// setHerbalSwitches() must have been called first: the label is used without a null check.
void TillReceipts::setHerbal(bool on)
{
    m_herbal = on;
    m_herbalLabel->setVisible(m_herbal);
}

void TillReceipts::toggleHerbal()
{
    setHerbal(!m_herbal);
}

void TillReceipts::herbalPrinted()
{
    // With the lock checked, the herbal format stays on for the next receipt.
    if (!m_herbalLock->isChecked()) {
        m_herbal = false;
        m_herbalLabel->hide();
    }
}

void TillReceipts::readLineHeight()
{
    // A setting that is missing or not a whole number reads as 0.
    m_rowHeightMode = wholeNumber(tillSetting("System", "posRowHeight")).value_or(0);
    m_rowHeightValue = wholeNumber(tillSetting("System", "setposRowHeight")).value_or(0);
}

void TillReceipts::setLineHeight()
{
    // The command is sent before each raw receipt. For modes 1 and 2, a 10 ms pause follows before
    // the receipt text is sent.
    writeToReceiptDevice(m_device, lineHeightCommand(m_rowHeightMode, m_rowHeightValue));
    if (m_rowHeightMode == 1 || m_rowHeightMode == 2)
        QThread::msleep(10);
}

ReceiptComposer TillReceipts::composer() const
{
    return ReceiptComposer(*m_context.login, m_return, m_layout);
}

CheckoutReceipt TillReceipts::compose()
{
    TillScreen screen;
    // A failure reading the server time goes to reportDataError with the window, and composing
    // carries on with the screen's default time.
    reportDataError(m_window, [&] { screen.serverTime = serverNow(*m_context.connection); });
    screen.member = m_bill.member();
    screen.cardText = m_bill.customer().CardNo;
    screen.herbal = m_herbal;
    screen.doses = m_bill.doses();
    // Batch numbers are printed only when the setting holds exactly this text.
    screen.passelNoManu = tillSetting("System", "PasselNoManu") == QStringLiteral("是");
    screen.memberCountPoint = m_card.figures().countPoint;
    screen.memberConsume = m_card.figures().consume;
    const ReceiptComposer receipts = composer();
    CheckoutReceipt receipt;
    // The lines are copied into the receipt here because the posting empties the bill; the
    // template prints from this copy.
    receipt.lines = m_bill.rows();
    // A bill with no cash entered composes its raw receipt with 0; the template variables get the
    // optional cash as it is.
    receipt.raw = receipts.checkout(m_bill.billNo(), receipt.lines, m_bill.totals(), m_bill.cash().value_or(0), screen);
    receipt.variables = receipts.templateVariables(m_bill.totals(), m_bill.cash(), screen.cardText);
    return receipt;
}

void TillReceipts::print(const CheckoutReceipt &receipt)
{
    // The card's points are passed by address, so rawReceiptLines can change the figure the member
    // card holds.
    if (m_rowOut) {
        setLineHeight();
        printRaw(rawReceiptLines(receipt.raw, &m_card.figures().points));
    } else {
        // A member, or any bill with card text, uses the member template when its file exists;
        // otherwise the plain template is used. For example, a walk-in customer with an empty card
        // box prints the plain template.
        const bool member = receipt.raw.member || !receipt.raw.cardText.isEmpty();
        const QString name = member && Report::templateExists(QStringLiteral("电脑小票-会员.frf")) ? QStringLiteral("电脑小票-会员.frf")
                                                                                                : QStringLiteral("电脑小票.frf");
        // The session lives only for this direct print and is destroyed at the end of the branch.
        ReceiptTemplateSession session(receipt.lines);
        for (const auto &[variable, value] : receipt.variables)
            session.report.setVariable(variable, value);
        printTemplate(session.report, name);
    }
    // The herbal format ends here even when the print itself failed.
    herbalPrinted();
}

void TillReceipts::printRaw(const QStringList &lines)
{
    // The work file sits in the application path, and each raw receipt overwrites it.
    const QString work = appPath() + QStringLiteral("output.txt");
    QString error;
    // A failure to write the file skips the copy to the port; either failure ends in the single
    // message below.
    if (!writeReceiptFile(work, lines))
        error = QStringLiteral("不能写入文件：") + work;
    else
        copyTextToPrintPort(work, m_device, &error);
    if (!error.isEmpty())
        notPrinted(error);
}

void TillReceipts::printTemplate(Report &report, const QString &name, bool preview)
{
    // A template that fails to load is not printed, and its error goes to the message.
    ReportResult result = report.loadTemplate(name, Report::MissingTemplate::KeepLayout);
    if (result.ok())
        result = preview ? report.previewModal(m_window) : report.printDirect();
    if (!result.ok())
        notPrinted(result.error());
}

void TillReceipts::notPrinted(const QString &why)
{
    MessageService::warning(QStringLiteral("小票未打印：") + why, QStringLiteral("提示"), m_window);
}

void TillReceipts::openTemplate(const QString &name, bool design, bool reprintTemplate)
{
    // The reprint template has no bill chosen, so it gets an empty line set; the checkout
    // templates show the open bill's lines.
    auto session = std::make_unique<ReceiptTemplateSession>(reprintTemplate ? ResultSet() : m_bill.rows());
    Report &report = session->report;
    if (reprintTemplate) {
        reportDataError(m_window, [&] {
            report.setVariable(QStringLiteral("时间"), serverNow(*m_context.connection).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        });
        report.setVariable(QStringLiteral("收银员"), m_context.login->FUserID);
    } else {
        for (const auto &[variable, value] : composer().templateVariables(m_bill.totals(), m_bill.cash(), m_bill.customer().CardNo))
            report.setVariable(variable, value);
    }
    report.loadTemplate(name, Report::MissingTemplate::KeepLayout);
    if (!design) {
        // Preview only: the session is destroyed on return, once the modal preview has closed.
        report.previewModal(m_window);
        return;
    }
    auto *designer = new ReportDesigner(&report, Report::templatePath(name));
    // The designer outlives this call. The session becomes its child, so closing the designer
    // (WA_DeleteOnClose) also deletes the report it edits.
    session.release()->setParent(designer);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setWindowTitle(name);
    designer->show();
}

void TillReceipts::reprint(int n)
{
    // Yes prints directly; any other answer previews.
    const int answer = MessageService::box(QStringLiteral("直接打印点击【是】,要预览打印点击【否】!"), QStringLiteral("提示"),
                                           MessageButtons::YesNo, MessageIcon::Question, m_window);
    const bool print = answer == MsgYes;
    reportDataError(m_window, [&] {
        // The wait window is held in an optional so that each branch can close it before a
        // message, a print or a preview.
        std::optional<WaitWindowScope> wait(std::in_place, QStringLiteral("请稍等,正在查询数据......"));
        // n counts back from today's newest bill; an empty number means there is no such bill.
        const QString bill = m_bill.till().nthLastBill(n, QDate::currentDate());
        if (bill.isEmpty()) {
            wait.reset();
            MessageService::notice(QStringLiteral("对不起!今天无此销售单"), m_window);
            return;
        }
        const bool withBatch = tillSetting("System", "PasselNoManu") == QStringLiteral("是");
        const ResultSet lines = m_bill.till().reprintLines(bill, withBatch);
        if (m_rowOut) {
            const auto [quantity, amount] = m_bill.till().reprintSums(bill);
            // The return till's raw receipt has the return's layout: it reprints returns only.
            if (m_return && quantity > 0) {
                wait.reset();
                MessageService::notice(QStringLiteral("此单非退货数据,请重新选择!"), m_window);
                return;
            }
            // Unlike compose(), a failed server time here ends the whole reprint through
            // reportDataError. The doses come from the last posted bill (posted()), not from the
            // open one.
            TillScreen screen;
            screen.serverTime = serverNow(*m_context.connection);
            screen.member = m_bill.member();
            screen.herbal = m_herbal;
            screen.doses = m_lastDoses;
            screen.passelNoManu = withBatch;
            const QStringList receipt = rawReprintLines(composer().reprint(bill, n, lines, quantity, amount, screen));
            const QString work = appPath() + QStringLiteral("output.txt");
            wait.reset();
            if (print) {
                setLineHeight();
                printRaw(receipt);
                herbalPrinted();
            } else {
                previewReceiptText(receipt, work, m_device, m_window);
            }
        } else if (Report::templateExists(QStringLiteral("电脑小票-补打印.frf"))) {
            // Without the reprint template file, report receipts reprint nothing. With it, the
            // time is the first line's saletime, and at the return till the cashier is marked as a
            // return.
            ReceiptTemplateSession session(lines);
            session.report.setVariable(QStringLiteral("时间"), lines.value(0, QStringLiteral("saletime")));
            session.report.setVariable(QStringLiteral("收银员"),
                                       QString(m_context.login->FUserID.trimmed() + (m_return ? QStringLiteral("(退货)") : QString())));
            wait.reset();
            // Any answer other than Yes previews the reprint.
            printTemplate(session.report, QStringLiteral("电脑小票-补打印.frf"), !print);
        }
    });
}

} // namespace qwn
