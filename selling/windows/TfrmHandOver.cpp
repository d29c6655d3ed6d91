/*
 * Runs the cashier's end-of-shift dialog. The constructor reads the receipt settings, from the
 * shared WorkstationSettings or else the ini file, clears the login's re-login flag and enables
 * the two output buttons only for administrators. confirm sets that flag after a Yes answer.
 * output either writes the day's figures as plain receipt lines to outputsy.txt and previews them
 * or sends them to the receipt device (when gRowOut is on), or fills the 交班小票.frf report through
 * composeReport and previews or prints it.
 */
#include "selling/TfrmHandOver.h"

#include "common/IniFile.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "platform/devices/ReceiptDevice.h"
#include "os/AppPath.h"
#include "platform/report/Report.h"
#include "platform/services/MessageService.h"
#include "selling/CashierHandover.h"
#include "selling/RawReceipt.h"
#include "selling/ReceiptPreview.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The same name serves both the existence check and the template load.
const QString kTemplate = QStringLiteral("交班小票.frf");

} // namespace

TfrmHandOver::TfrmHandOver(const WindowContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmHandOver"));
    setWindowTitle(QStringLiteral("收银员交班"));
    // The context's settings are used when present; otherwise they are loaded from the ini file.
    const WorkstationSettings settings =
        context.settings ? *context.settings : WorkstationSettings::load(IniFile(iniFileName()));
    m_rowOut = settings.gRowOut;
    m_receiptDevice = settings.gReceiptDevice;
    m_feedLines = settings.gReceiptFeedLines;
    // The flag is cleared on opening so that cancelling leaves no re-login pending; only confirm
    // sets it.
    m_context.login->FReloginAfterHandover = false;

    auto *ok = namedButton(QStringLiteral("确定交班"), "BtnOk", this);
    auto *preview = namedButton(QStringLiteral("预览输出"), "BtnPreview", this);
    auto *print = namedButton(QStringLiteral("打印输出"), "BtnPrint", this);
    auto *cancel = namedButton(QStringLiteral("取消交班"), "BtnCancel", this);
    // As the default button, 确定交班 takes Enter.
    ok->setDefault(true);
    for (QPushButton *button : {ok, preview, print, cancel})
        button->setMinimumSize(110, 36);
    // Only an administrator sees the day's figures.
    preview->setEnabled(m_context.login->FIsAdmin);
    print->setEnabled(m_context.login->FIsAdmin);
    connect(ok, &QPushButton::clicked, this, &TfrmHandOver::confirm);
    connect(preview, &QPushButton::clicked, this, [this] { output(false); });
    connect(print, &QPushButton::clicked, this, [this] { output(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addLayout(buttonRow({ok, preview, print, cancel}, RowAlign::Centre));
}

void TfrmHandOver::confirm()
{
    if (MessageService::box(QStringLiteral("确定前台交班?"), QStringLiteral("提示"), MessageButtons::YesNo, MessageIcon::Question, this)
        != MsgYes)
        return;
    // The caller reads this flag after the dialog is accepted.
    m_context.login->FReloginAfterHandover = true;
    accept();
}

bool TfrmHandOver::composeReport(Report &report)
{
    // A missing template returns false with no message, so the output buttons simply do nothing.
    if (!Report::templateExists(kTemplate))
        return false;
    HandoverFigures figures;
    // The figures are those of the server's current date, not the workstation clock.
    bool read = reportDataError(this, [&] {
        figures = CashierHandover(*m_context.connection, m_context.login->FUserID).figures(serverNow(*m_context.connection).date());
    });
    if (!read)
        return false;
    // The variables are set before the template is loaded.
    for (const auto &[name, value] : CashierHandover::reportVariables(m_context.login->FUserID, figures))
        report.setVariable(name, value);
    const ReportResult loaded = report.loadTemplate(kTemplate, Report::MissingTemplate::KeepLayout);
    if (!loaded.ok()) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return false;
    }
    return true;
}

void TfrmHandOver::output(bool print)
{
    // Raw receipt mode bypasses the report template entirely.
    if (m_rowOut) {
        HandoverFigures figures;
        QDateTime now;
        const bool read = reportDataError(this, [&] {
            // One server time gives both the day whose figures are read and the time printed on
            // the receipt.
            now = serverNow(*m_context.connection);
            figures = CashierHandover(*m_context.connection, m_context.login->FUserID).figures(now.date());
        });
        if (!read)
            return;
        RawHandover raw{m_context.login->FCompanyName, m_context.login->FUserID, now, figures.takings, figures.reversals,
                        figures.insurance, figures.receivedRaw(), m_feedLines};
        const QStringList lines = rawHandoverLines(raw);
        const QString file = appPath() + QStringLiteral("outputsy.txt");
        // Preview hands the lines, the file path and the device to previewReceiptText and stops
        // there.
        if (!print) {
            previewReceiptText(lines, file, m_receiptDevice, this);
            return;
        }
        QString error;
        // Printing writes the file first, then copies it to the device. A write failure names the
        // file; a copy failure shows the error text that the copy filled in.
        if (!writeReceiptFile(file, lines))
            MessageService::error(QStringLiteral("不能写入文件：") + file, QStringLiteral("错误"), this);
        else if (!copyTextToPrintPort(file, m_receiptDevice, &error))
            MessageService::error(error, QStringLiteral("错误"), this);
        return;
    }
    Report report;
    if (!composeReport(report))
        return;
    // Print goes straight to the printer; otherwise a modal preview opens. Either failure is shown
    // the same way.
    const ReportResult result = print ? report.printDirect() : report.previewModal(this);
    if (!result.ok())
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

} // namespace qwn
