/*
 * Builds the system data-processing dialog: a warning side panel with Confirm and Close, and three
 * tabs. The tabs cover purging chosen data; saving, releasing and clearing archived sales; and
 * replacing symbols in the drug dictionary. Each action first checks the user through
 * confirmAdministrator, then hands the widgets' values to m_maintenance or to a SymbolReplacement
 * pass, and shows any DataError in a message. addDatePair registers each date pair in m_pairs so
 * the constructor can preset them all. While a symbol pass runs, m_passRunning turns Esc into a
 * stop request and makes reject do nothing.
 */
#include "app/admin/TffDealWith.h"

#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "common/widgets/TfrmWaitForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

const QString kNotShopOwner = QStringLiteral("此用户不是店主不能进行此操作！");
const QString kNotAdministrator = QStringLiteral("此用户不是系统管理员不能进行此操作！");

// Joins the lines with newlines into one named, read-only text box.
QPlainTextEdit *readOnlyMemo(const char *name, const QStringList &lines, QWidget *parent)
{
    auto *memo = named<QPlainTextEdit>(name, parent, lines.join(QLatin1Char('\n')));
    memo->setReadOnly(true);
    return memo;
}

} // namespace

// Reads the two edits as they stand, first as the start and second as the end of the range.
DayRange TffDealWith::DatePair::range() const
{
    return {first->date(), second->date()};
}

// Enables or disables both edits together, so a pair never has one usable edit and one greyed.
void TffDealWith::DatePair::setEnabled(bool enabled) const
{
    first->setEnabled(enabled);
    second->setEnabled(enabled);
}

// m_maintenance receives the connection and the logged-in user's name before any page is built.
TffDealWith::TffDealWith(SocketConnection &connection, const LoginState &login, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_maintenance(connection, login.FUserName)
{
    setObjectName(QStringLiteral("ffDealWith"));
    setWindowTitle(QStringLiteral("系统数据处理"));

    auto *picture = named<QLabel>("Image1", this);
    // The warning picture comes from the current style's icon, drawn at 32 by 32 pixels.
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *warning = named<QLabel>("Label1", this, QStringLiteral("警告!"));
    QFont bold = warning->font();
    bold.setBold(true);
    // Enlarges the heading to 1.4 times the label's current point size.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    warning->setFont(bold);
    warning->setStyleSheet(QStringLiteral("color: red;"));
    auto *memo = readOnlyMemo("Memo1",
                              {QStringLiteral("             说  明"), QStringLiteral("进行本操作前最好进行系统数据的备份。"),
                               QStringLiteral("经过本操作后所有的数据不可恢复，请慎"), QStringLiteral("重考虑！特别注意以下的选项！")},
                              this);
    memo->setFixedWidth(250);
    m_confirm = namedButton(QStringLiteral("确 认"), "btnOk", this);
    m_close = namedButton(QStringLiteral("关 闭"), "btnClose", this);
    connect(m_confirm, &QPushButton::clicked, this, &TffDealWith::confirmPurge);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // m_pages must exist before the page builders run: each page is parented to it, and the
    // builders fill m_pairs, which the date loop below walks.
    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildPurgePage(), QStringLiteral("处理1"));
    m_pages->addTab(buildArchivePage(), QStringLiteral("处理2"));
    m_pages->addTab(buildSymbolPage(), QStringLiteral("处理3"));
    m_pages->setCurrentIndex(0);

    auto *heading = new QHBoxLayout;
    heading->addWidget(picture);
    heading->addWidget(warning);
    heading->addStretch();
    auto *side = new QVBoxLayout;
    side->addLayout(heading);
    side->addWidget(memo, 1);
    side->addWidget(m_confirm);
    side->addWidget(m_close);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(m_pages, 1);

    // Every pair starts at yesterday and today on the server's clock.
    const QDate today = serverNow(connection).date();
    // Runs after all three pages are built, since only addDatePair fills m_pairs. Today is read
    // from serverNow, not the local clock.
    for (const DatePair &pair : std::as_const(m_pairs)) {
        pair.first->setDate(today.addDays(-1));
        pair.second->setDate(today);
    }
    resize(900, 560);
}

TffDealWith::DatePair TffDealWith::addDatePair(const char *name, QWidget *parent)
{
    DatePair pair;
    // Looping over the addresses of both members gives them the same setup and the names name1 and
    // name2; for example, dtSales yields dtSales1 and dtSales2.
    for (QDateEdit **edit : {&pair.first, &pair.second}) {
        const QByteArray editName = QByteArray(name) + (edit == &pair.first ? "1" : "2");
        *edit = named<QDateEdit>(editName.constData(), parent);
        (*edit)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (*edit)->setCalendarPopup(true);
        (*edit)->setMinimumWidth((*edit)->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 40);
    }
    // first and second are pointers, so the copy kept here and the copy returned to the page
    // members address the same two edits.
    m_pairs << pair;
    return pair;
}

QWidget *TffDealWith::buildPurgePage()
{
    auto *page = named<QWidget>("TabSheet1", m_pages);
    auto *grid = new QGridLayout(page);
    int row = 0;
    // note, plain and ranged share one running row counter, so the order of their calls below is
    // the grid's row order.
    auto note = [&](const QString &text) {
        auto *label = new QLabel(text, page);
        label->setStyleSheet(QStringLiteral("color: #800000;"));
        // Notes start in column 1 and span four columns, which indents them past the check-box
        // column.
        grid->addWidget(label, row++, 1, 1, 4);
    };
    auto plain = [&](const char *name, const QString &caption) {
        auto *box = named<QCheckBox>(name, page, caption);
        grid->addWidget(box, row++, 0, 1, 5);
        return box;
    };
    // Each ranged row fills columns 0 to 4 (box, first date, the 至 label, second date, tail
    // caption) and starts with its dates disabled.
    auto ranged = [&](const char *name, const char *pairName, const QString &tail, DatePair *pair) {
        auto *box = named<QCheckBox>(name, page, QStringLiteral("清除从"));
        *pair = addDatePair(pairName, page);
        pair->setEnabled(false);
        grid->addWidget(box, row, 0);
        grid->addWidget(pair->first, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("至"), page), row, 2);
        grid->addWidget(pair->second, row, 3);
        grid->addWidget(new QLabel(tail, page), row++, 4);
        return box;
    };

    m_redundant = plain("chkRedundant", QStringLiteral("清除冗余数据： 本项受到影响，但最好在无人操作情况下运行，"));
    // Cleaning redundant data is the only purge option ticked by default.
    m_redundant->setChecked(true);
    note(QStringLiteral("否则对当前操作的数据不保存。"));
    m_seasonChecks = plain("chkSeasonCheck", QStringLiteral("清除库存药品质量循季检记录。"));
    m_outStock = ranged("chkOutStock", "dtOutStock", QStringLiteral("的出库记录"), &m_outStockPair);
    m_purchases = ranged("chkPurchase", "dtPurchase", QStringLiteral("的购进记录"), &m_purchasePair);
    note(QStringLiteral("与之关联的有：采购记录、库存积压记录"));
    note(QStringLiteral("不建议,确实要删除,还是到购进记录内部删除,否则丢失销售药名"));
    m_sales = ranged("chkSales", "dtSales", QStringLiteral("的销售记录(包括处方登记)"), &m_salesPair);
    note(QStringLiteral("与之关联的有：退货记录、库存积压记录"));
    m_tidyStock = plain("chkTidyStock", QStringLiteral("整理库存数据"));
    note(QStringLiteral("与之有关联的有：综合预警、库存为零时退货不成功，销售记录丢失药名"));
    m_returns = ranged("chkReturn", "dtReturn", QStringLiteral("的退货记录"), &m_returnPair);
    m_clearMembers = plain("chkClearMembers", QStringLiteral("清除所有的客户(会员)记录"));
    m_resetMembers = plain("chkResetMembers", QStringLiteral("初始化所有的客户(会员)数据值（清零）"));
    m_priceChanges = ranged("chkPriceChange", "dtPriceChange", QStringLiteral("的调价记录"), &m_priceChangePair);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(4, 1);

    // The out-stock pair follows its box; the other pairs, once opened, stay open.
    connect(m_outStock, &QCheckBox::clicked, this, [this](bool ticked) { m_outStockPair.setEnabled(ticked); });
    // For these four boxes, unticking leaves the dates enabled; purgeChoice still ignores them,
    // because it reads the box rather than the edits.
    const std::pair<QCheckBox *, DatePair *> opening[] = {
        {m_purchases, &m_purchasePair}, {m_sales, &m_salesPair}, {m_returns, &m_returnPair}, {m_priceChanges, &m_priceChangePair}};
    for (const auto &[box, pair] : opening)
        connect(box, &QCheckBox::clicked, this, [pair] { pair->setEnabled(true); });
    return page;
}

QWidget *TffDealWith::buildArchivePage()
{
    auto *page = named<QWidget>("TabSheet2", m_pages);
    // Archive rows use columns 0 to 4 like the purge page, and the caller puts the row's action
    // button in column 5.
    auto periodRow = [&](QGridLayout *grid, int row, const QString &head, const char *pairName, const QString &tail) {
        const DatePair pair = addDatePair(pairName, page);
        grid->addWidget(new QLabel(head, page), row, 0);
        grid->addWidget(pair.first, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("至"), page), row, 2);
        grid->addWidget(pair.second, row, 3);
        grid->addWidget(new QLabel(tail, page), row, 4);
        return pair;
    };

    // This grid has no parent yet; adding it to the page's layout below takes it over.
    auto *grid = new QGridLayout;
    m_savePair = periodRow(grid, 0, QStringLiteral("保存从"), "dtSave", QStringLiteral("的销售记录"));
    m_clearSaved = named<QCheckBox>("chkClearSaved", page, QStringLiteral("并且清除此段期间的销售记录"));
    // The clear-after-save box spans the date columns under the save row; saveSales reads it when
    // Save is pressed.
    grid->addWidget(m_clearSaved, 1, 1, 1, 4);
    auto *save = namedButton(QStringLiteral("保存"), "btnSave", page);
    grid->addWidget(save, 0, 5);
    m_releasePair = periodRow(grid, 2, QStringLiteral("释放从"), "dtRelease", QStringLiteral("的销售记录"));
    auto *release = namedButton(QStringLiteral("释放"), "btnRelease", page);
    grid->addWidget(release, 2, 5);
    grid->setColumnStretch(4, 1);
    grid->setVerticalSpacing(14);

    auto *group = named<QGroupBox>("GroupBox1", page, QStringLiteral("清除记忆记录"));
    auto *groupGrid = new QGridLayout(group);
    // The memory-record clearing gets its own group and grid, but the same column layout as the
    // rows above.
    m_clearPair = periodRow(groupGrid, 0, QStringLiteral("清除从"), "dtClear", QStringLiteral("的销售记忆记录"));
    auto *clear = namedButton(QStringLiteral("清除"), "btnClear", group);
    groupGrid->addWidget(clear, 0, 5);
    groupGrid->setColumnStretch(4, 1);

    connect(save, &QPushButton::clicked, this, &TffDealWith::saveSales);
    connect(release, &QPushButton::clicked, this, &TffDealWith::releaseSales);
    connect(clear, &QPushButton::clicked, this, &TffDealWith::clearArchive);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addSpacing(20);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *TffDealWith::buildSymbolPage()
{
    auto *page = named<QWidget>("TabSheet3", m_pages);
    m_oldSymbol = named<QLineEdit>("edtOldSymbol", page);
    m_newSymbol = named<QLineEdit>("edtNewSymbol", page);
    m_progress = named<QProgressBar>("ProgressBar1", page);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    auto *memo = readOnlyMemo("Memo2",
                              {QStringLiteral("说明："), QStringLiteral("【处理一】"),
                               QStringLiteral("对字典中的内容进行特殊符号的处理(包括通用名，规格，厂商，单位)"), QStringLiteral("【处理二】"),
                               QStringLiteral("对字典中的内容进行特殊符号的处理(仅针对通用名)"), QStringLiteral("【处理三】"),
                               QStringLiteral("对字典中的内容进行特殊符号的处理(仅针拼音码)"), QString(),
                               QStringLiteral("经过处理后，则原符号中的内容将替换成新符号中的内容！")},
                              page);

    auto *symbols = new QGridLayout;
    symbols->addWidget(new QLabel(QStringLiteral("原符号"), page), 0, 0);
    symbols->addWidget(m_oldSymbol, 0, 1);
    symbols->addWidget(new QLabel(QStringLiteral("新符号"), page), 1, 0);
    symbols->addWidget(m_newSymbol, 1, 1);
    auto *buttons = new QHBoxLayout;
    // Each button is tied to one Columns value; the init-capture copies that value into the
    // button's handler.
    const std::tuple<const char *, QString, SymbolReplacement::Columns> passes[] = {
        {"btnReplace1", QStringLiteral("处理一"), SymbolReplacement::Columns::NameSpecMakerUnit},
        {"btnReplace2", QStringLiteral("处理二"), SymbolReplacement::Columns::Name},
        {"btnReplace3", QStringLiteral("处理三"), SymbolReplacement::Columns::PinyinCode}};
    for (const auto &[name, caption, columns] : passes) {
        auto *button = namedButton(caption, name, page);
        connect(button, &QPushButton::clicked, this, [this, columns = columns] { replaceSymbols(columns); });
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(symbols);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(memo, 1);
    return page;
}

bool TffDealWith::checkShopOwner(const QString &notOwnerText)
{
    // Callers differ only in the refusal text; a false answer stops every action of this dialog
    // before it reads or writes anything.
    return confirmAdministrator(this, QString(), notOwnerText);
}

PurgeChoice TffDealWith::purgeChoice() const
{
    // An unticked box yields no range, whatever dates its pair shows.
    auto rangeIf = [](const QCheckBox *box, const DatePair &pair) {
        return box->isChecked() ? std::optional<DayRange>(pair.range()) : std::nullopt;
    };
    PurgeChoice choice;
    choice.redundant = m_redundant->isChecked();
    choice.seasonChecks = m_seasonChecks->isChecked();
    choice.outStock = rangeIf(m_outStock, m_outStockPair);
    choice.purchases = rangeIf(m_purchases, m_purchasePair);
    choice.sales = rangeIf(m_sales, m_salesPair);
    choice.tidyStock = m_tidyStock->isChecked();
    choice.returns = rangeIf(m_returns, m_returnPair);
    choice.priceChanges = rangeIf(m_priceChanges, m_priceChangePair);
    choice.clearMembers = m_clearMembers->isChecked();
    choice.resetMembers = m_resetMembers->isChecked();
    return choice;
}

void TffDealWith::confirmPurge()
{
    // Nothing is checked or read until the operator agrees; declining leaves the dialog as it was.
    if (MessageService::box(QStringLiteral("准备对选中的内容进行处理，要继续？"), QStringLiteral("提示"), MessageButtons::OkCancel,
                            MessageIcon::Warning, this)
        != MsgOk)
        return;
    if (!checkShopOwner(kNotShopOwner))
        return;
    // The choices are read once, before the wait window opens, and the purge runs with that
    // snapshot.
    const PurgeChoice choice = purgeChoice();
    // The done notice appears only when reportDataError answers true for the action; a failure is
    // reported by reportDataError itself.
    if (reportDataError(this, [&] {
            WaitWindowScope wait(QStringLiteral("正在处理数据......"));
            m_maintenance.purge(choice);
        }))
        MessageService::notice(QStringLiteral("处理完毕！"), this);
}

void TffDealWith::saveSales()
{
    if (!checkShopOwner(kNotShopOwner))
        return;
    // The range and the clear box are read once, so the clearing step uses the same period as the
    // save.
    const DayRange range = m_savePair.range();
    const bool clearing = m_clearSaved->isChecked();
    // One try covers both the save and the clearing step, so a DataError from either ends in the
    // failure message instead of the success one.
    try {
        {
            // The inner braces close the wait window before the question box opens.
            WaitWindowScope wait(QStringLiteral("正在保存数据......"));
            m_maintenance.saveSales(range, clearing);
        }
        // The lines are safely archived before anyone is asked about removing them.
        if (clearing
            && MessageService::box(QStringLiteral("你真的要清除[") + dayText(range.first) + QStringLiteral("至") + dayText(range.last)
                                       + QStringLiteral("这段期间的销售记录]吗？"),
                                   QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this)
                   == MsgOk) {
            WaitWindowScope wait(QStringLiteral("正在保存数据......"));
            // Clearing runs only when the box was ticked and the operator agreed. Declining still
            // ends in the success message, because the save itself went through.
            m_maintenance.clearSavedSales(range);
        }
    } catch (const DataError &e) {
        MessageService::notice(QStringLiteral("数据保存失败!\n") + e.message(), this);
        return;
    }
    MessageService::notice(QStringLiteral("数据保存成功!"), this);
}

void TffDealWith::releaseSales()
{
    if (!checkShopOwner(kNotShopOwner))
        return;
    try {
        // The wait window lives inside the try, so it is gone before either message appears.
        WaitWindowScope wait(QStringLiteral("正在释放数据......"));
        m_maintenance.releaseSales(m_releasePair.range());
    } catch (const DataError &e) {
        MessageService::notice(QStringLiteral("数据释放失败!\n") + e.message(), this);
        return;
    }
    MessageService::notice(QStringLiteral("数据释放成功!"), this);
}

void TffDealWith::clearArchive()
{
    if (!checkShopOwner(kNotShopOwner))
        return;
    // Unlike save and release, clearing the archive shows no wait window.
    if (reportDataError(this, [this] { m_maintenance.clearArchive(m_clearPair.range()); }))
        MessageService::notice(QStringLiteral("清除成功！"), this);
}

void TffDealWith::replaceSymbols(SymbolReplacement::Columns columns)
{
    // The question names the same columns as the page's explanation for the chosen pass.
    QString question;
    switch (columns) {
    case SymbolReplacement::Columns::NameSpecMakerUnit:
        question = QStringLiteral("准备对字典中的内容进行特殊符号的处理(包括通用名，规格，厂商，单位)，要继续？");
        break;
    case SymbolReplacement::Columns::Name:
        question = QStringLiteral("准备对字典中的内容进行特殊符号的处理(仅针对通用名)，要继续？");
        break;
    case SymbolReplacement::Columns::PinyinCode:
        question = QStringLiteral("准备对字典中的内容进行特殊符号的处理(仅针拼音码)，要继续？");
        break;
    }
    if (MessageService::box(question, QStringLiteral("提示"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    // The first pass speaks of the shop owner, the other two of the system administrator.
    if (!checkShopOwner(columns == SymbolReplacement::Columns::NameSpecMakerUnit ? kNotShopOwner : kNotAdministrator))
        return;
    // A blank old symbol ends the action here, after both checks, so the controls are never
    // disabled for a pass that would change nothing.
    if (m_oldSymbol->text().trimmed().isEmpty())
        return;
    // While the pass lets events through, the dialog takes only Esc, which stops it; nothing else
    // can start another action inside this one or close the dialog under it.
    const QList<QWidget *> controls{m_pages, m_confirm, m_close};
    for (QWidget *control : controls)
        control->setEnabled(false);
    // Focus moves to the dialog so that its keyPressEvent receives the Esc key.
    setFocus();
    m_passRunning = true;
    // Reset on every pass, so an Esc pressed during an earlier pass does not stop this one.
    m_stopRequested = false;
    // The guard restores the flag, the controls and the progress bar on every exit from this
    // scope, including when an exception leaves it.
    const auto restore = qScopeGuard([&] {
        m_passRunning = false;
        for (QWidget *control : controls)
            control->setEnabled(true);
        m_progress->setValue(0);
    });
    // reportDataError's answer is not used: a failure is shown by it, and a finished or stopped
    // pass ends without a notice.
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在处理数据......"));
        SymbolReplacement(m_connection).run(columns, m_oldSymbol->text(), m_newSymbol->text(), [&](int done, int total) {
            // The maximum is at least 1, so an empty dictionary (total 0) does not leave a 0-to-0
            // range, which QProgressBar shows as busy.
            m_progress->setMaximum(std::max(total, 1));
            m_progress->setValue(done);
            // Either the wait window's cancel or Esc stops the pass at the next batch boundary,
            // before the commit.
            return !wait.cancelRequested() && !m_stopRequested;
        });
    });
}

void TffDealWith::keyPressEvent(QKeyEvent *event)
{
    // During a pass every key is swallowed; Esc only sets the flag that the progress callback
    // reads.
    if (m_passRunning) {
        if (event->key() == Qt::Key_Escape)
            m_stopRequested = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

void TffDealWith::reject()
{
    // Ignored while a pass runs, so nothing that goes through reject closes the dialog under it.
    if (!m_passRunning)
        QDialog::reject();
}

} // namespace qwn
