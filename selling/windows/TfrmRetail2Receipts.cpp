// The till's receipts: the receipt of a checkout as the receipt device prints it or as a report
// template shows it, and the reprint of one of the cashier's last bills.
#include "selling/TfrmRetail2.h"

#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "platform/devices/ReceiptDevice.h"
#include "os/AppPath.h"
#include "os/ShellOpen.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/services/MessageService.h"
#include "selling/TillCashPanel.h"
#include "selling/TillMemberCard.h"
#include "selling/TillWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QUrl>

namespace qwn {

// Each call builds a fresh composer from the login, the return flag and the receipt layout. Both
// the checkout receipt and the reprint go through it, so they share the same layout rules.
ReceiptComposer TfrmRetail2::receipts() const
{
    return ReceiptComposer(*m_context.login, m_return, m_receiptLayout);
}

// Collects what the till screen currently shows into a TillScreen and passes it, with the bill
// number and the bill's data, to the composer. Every figure is read as the text of its box, so the
// receipt repeats exactly what the cashier saw.
RawReceipt TfrmRetail2::composeReceipt()
{
    TillScreen screen;
    // If the server time cannot be read, the error is reported and serverTime keeps its default.
    // Composing still goes on.
    reportDataError(this, [&] { screen.serverTime = serverNow(*m_context.connection); });
    screen.member = !m_card->walkInChosen();
    screen.cardText = m_card->cardBox()->text();
    screen.herbal = m_herbal;
    screen.doses = FDoses;
    // Batch numbers are printed only when the System setting reads exactly "是". Any other value,
    // including a missing one, leaves them out.
    screen.passelNoManu = tillSetting("System", "PasselNoManu") == QStringLiteral("是");
    screen.totalBefore = EdtTotalBefore->text();
    screen.totalAfter = EdtTotalAfter->text();
    screen.cash = EdtXianjin->text();
    screen.change = EdtZhaohuai->text();
    screen.itemCount = sumCount->text();
    screen.specialTotal = PanelCash->specialTotal()->text();
    screen.ordinaryTotal = PanelCash->ordinaryTotal()->text();
    screen.memberCountPoint = m_card->figures().countPoint;
    screen.memberConsume = m_card->figures().consume;
    return receipts().checkout(m_till.billNo(), m_bill->data(), screen);
}

// There are two outputs. With m_rowOut, the raw text goes through a work file to the receipt
// device. Otherwise a report template is printed directly with the bill's dataset as "Bill".
void TfrmRetail2::printReceipt(const RawReceipt &receipt)
{
    if (m_rowOut) {
        writeToReceiptDevice(m_receiptDevice, lineHeightCommand(FRowHeightMode, FRowHeightValue));
        // Only row-height modes 1 and 2 wait 10 ms after the line-height command before the
        // receipt text follows it.
        if (FRowHeightMode == 1 || FRowHeightMode == 2)
            QThread::msleep(10);
        const QString work = appPath() + QStringLiteral("output.txt");
        // The file is copied to the print port only when writing it succeeded. A failed write
        // prints nothing and reports nothing.
        if (writeReceiptFile(work, rawReceiptLines(receipt, &m_card->figures().points)))
            copyTextToPrintPort(work, m_receiptDevice);
    } else {
        // The member template is chosen when the receipt is flagged as a member's or carries card
        // text. It falls back to the plain template when the member one does not exist.
        const bool member = receipt.member || !receipt.cardText.isEmpty();
        const QString name = member && Report::templateExists(QStringLiteral("电脑小票-会员.frf")) ? QStringLiteral("电脑小票-会员.frf")
                                                                                                : QStringLiteral("电脑小票.frf");
        Report report;
        DataSetReportSource source(*m_bill);
        report.setDataSource(QStringLiteral("Bill"), &source);
        // On the return till, the cash and member variables carry a return marker after their
        // text.
        const QString returned = m_return ? QStringLiteral("[退货]") : QString();
        report.setVariable(QStringLiteral("付款"), QString(receipt.cash + returned));
        report.setVariable(QStringLiteral("找还"), receipt.change);
        report.setVariable(QStringLiteral("收银员"), receipt.userId);
        report.setVariable(QStringLiteral("会员"), QString(receipt.cardText + (m_return ? QStringLiteral("(退货)") : QString())));
        // The template prints only if it loaded. A failed load is silent here.
        if (report.loadTemplate(name, Report::MissingTemplate::KeepLayout).ok())
            report.printDirect();
    }
    // Unless Pos_Out_ShouDing is checked, herbal mode ends after each printed receipt and its
    // label is hidden.
    if (!Pos_Out_ShouDing->isChecked()) {
        m_herbal = false;
        m_herbalLabel->hide();
    }
}

namespace {

// A receipt template open in the designer keeps its own copy of the lines it shows.
struct ReceiptTemplateSession : QObject
{
    // `source` is built on `data` before `data` has been filled. This works because `data` is
    // declared first. Reverse destruction removes `report` before its source and the source before
    // its data.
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

void TfrmRetail2::openReceiptTemplate(const QString &name, bool design, bool reprintTemplate)
{
    // A reprint template opens with an empty line set. A checkout template gets a copy of the
    // current bill's lines.
    auto session = std::make_unique<ReceiptTemplateSession>(reprintTemplate ? ResultSet() : m_bill->data());
    Report &report = session->report;
    if (reprintTemplate) {
        reportDataError(this, [&] {
            // Only the reprint template gets a time, and it is the server's, formatted to the
            // second. A failure is reported and the variable is left unset.
            report.setVariable(QStringLiteral("时间"), serverNow(*m_context.connection).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        });
    } else {
        report.setVariable(QStringLiteral("付款"), QString(EdtXianjin->text() + (m_return ? QStringLiteral("[退货]") : QString())));
        report.setVariable(QStringLiteral("找还"), EdtZhaohuai->text());
        report.setVariable(QStringLiteral("会员"), QString(m_card->cardBox()->text() + (m_return ? QStringLiteral("(退货)") : QString())));
    }
    report.setVariable(QStringLiteral("收银员"), m_context.login->FUserID);
    // A failed load is not checked. Preview or designer open with whatever layout KeepLayout
    // leaves.
    report.loadTemplate(name, Report::MissingTemplate::KeepLayout);
    if (!design) {
        // Preview is modal, so the session (data, source and report) is destroyed when this
        // returns.
        report.previewModal(this);
        return;
    }
    // The designer works on the session's report. Making the session a child of the designer keeps
    // it alive until WA_DeleteOnClose deletes the designer, and the session with it.
    auto *designer = new ReportDesigner(&report, Report::templatePath(name));
    session.release()->setParent(designer);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setWindowTitle(name);
    designer->show();
}

// Yes prints directly and No previews. n selects the nth last bill of today for this till. All
// data errors in the lookup and output are reported by one reportDataError block.
void TfrmRetail2::reprint(int n)
{
    const int answer = MessageService::box(QStringLiteral("直接打印点击【是】,要预览打印点击【否】!"), QStringLiteral("提示"),
                                           MessageButtons::YesNo, MessageIcon::Question, this);
    const bool print = answer == MsgYes;
    reportDataError(this, [&] {
        // The wait window is optional so it can be closed before a notice is shown, instead of
        // staying over it.
        std::optional<WaitWindowScope> wait(std::in_place, QStringLiteral("请稍等,正在查询数据......"));
        const QString bill = m_till.nthLastBill(n, QDate::currentDate());
        if (bill.isEmpty()) {
            wait.reset();
            MessageService::notice(QStringLiteral("对不起!今天无此销售单"), this);
            return;
        }
        const bool withBatch = tillSetting("System", "PasselNoManu") == QStringLiteral("是");
        const ResultSet lines = m_till.reprintLines(bill, withBatch);
        if (m_rowOut) {
            writeToReceiptDevice(m_receiptDevice, lineHeightCommand(FRowHeightMode, FRowHeightValue));
            // A positive quantity marks an ordinary sale.
            const auto [quantity, amount] = m_till.reprintSums(bill);
            // The return till's raw receipt has the return's layout: it reprints returns only.
            if (m_return && quantity > 0) {
                wait.reset();
                MessageService::notice(QStringLiteral("此单非退货数据,请重新选择!"), this);
                return;
            }
            TillScreen screen;
            // The server time is read inside the outer block. A failure here abandons the whole
            // reprint.
            screen.serverTime = serverNow(*m_context.connection);
            screen.member = !m_card->walkInChosen();
            screen.herbal = m_herbal;
            screen.doses = FLastDoses;
            screen.passelNoManu = withBatch;
            const RawReprint p = receipts().reprint(bill, n, lines, quantity, amount, screen);
            const QString work = appPath() + QStringLiteral("output.txt");
            // On the raw path the result of writing the file is not checked before printing or
            // opening it.
            writeReceiptFile(work, rawReprintLines(p));
            if (print) {
                copyTextToPrintPort(work, m_receiptDevice);
                if (!Pos_Out_ShouDing->isChecked()) {
                    m_herbal = false;
                    m_herbalLabel->hide();
                }
            } else {
                // Preview opens the work file in the program the shell assigns to it.
                shellOpen(QUrl::fromLocalFile(work));
            }
        } else if (Report::templateExists(QStringLiteral("电脑小票-补打印.frf"))) {
            ClientDataSet data;
            data.setData(lines);
            Report report;
            DataSetReportSource source(data);
            report.setDataSource(QStringLiteral("Bill"), &source);
            // The time shown is the saletime of the bill's first line, not the current time.
            report.setVariable(QStringLiteral("时间"), lines.value(0, QStringLiteral("saletime")));
            report.setVariable(QStringLiteral("收银员"), QString(m_context.login->FUserID.trimmed() + (m_return ? QStringLiteral("(退货)") : QString())));
            if (report.loadTemplate(QStringLiteral("电脑小票-补打印.frf"), Report::MissingTemplate::KeepLayout).ok()) {
                if (print)
                    report.printDirect();
                else
                    report.previewModal(this);
            }
        }
    });
}

} // namespace qwn
