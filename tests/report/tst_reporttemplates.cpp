/*
 * Checks that the shipped report templates turn the rows and variables their windows supply into
 * PDF files that read right. Each test copies the templates into a fresh TestAppPath and builds a
 * UserDataSet whose column names match the fields the template reads. It registers that set, and
 * any variables, on a Report, loads the template with MissingTemplate::Fail and exports a PDF. It
 * then checks the PDF's page count, its extracted text and its drawn text, or the rectangles of
 * the prepared page items. A value present in the drawn text but not in the extracted text is
 * taken as wrapped whole onto more lines of its cell.
 */
#include "platform/report/Report.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/TestAppPath.h"
#include "platform/report/UserDataSet.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace qwn;

namespace {

// The templates as the build puts them beside the program.
void installTemplates(const test::TestAppPath &home)
{
    // The Reports folder under the test's home is made first so that each copy has a folder to
    // land in.
    QDir().mkpath(home.path() + QStringLiteral("Reports"));
    // QVERIFY returns from this helper, not from the calling test. A failed copy records the
    // failure, and the names after it are not copied.
    for (const QString &name : {QStringLiteral("权限输出.frf"), QStringLiteral("会员清单.frf"), QStringLiteral("电脑小票.frf"),
                                QStringLiteral("电脑小票-会员.frf"), QStringLiteral("库存药品质量循月检.frf"),
                                QStringLiteral("首次供货单位资格审查表.frf")})
        QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + name, Report::templatePath(name)));
}

// The member list of the rows printed to a PDF file.
ReportResult printMemberList(Report &report, UserDataSet &members, const QString &pdf)
{
    // The member-list template reads its rows from the set named "Customer". It is registered
    // before the template loads, as in every test here.
    report.setDataSource(QStringLiteral("Customer"), &members);
    const ReportResult loaded = report.loadTemplate(QStringLiteral("会员清单.frf"), Report::MissingTemplate::Fail);
    // A failed load is handed back as it is, so the caller reports the load error rather than an
    // export error.
    return loaded ? report.exportPdf(pdf) : loaded;
}

} // namespace

// The shipped templates print what their windows hand them.
class TestReportTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void userRightsSheet();
    void memberList();
    void memberListNumbersPrintWhole();
    // QtTest runs receipt once for each row this function adds, fetching the row's columns by
    // name.
    void receipt_data();
    void receipt();
    void monthlyCheckBatchesPushTheirRowsDown();
    void firstSupplierReviewOpinionsPushTheirSignaturesDown();
};

// Prints the user-rights sheet from two menu rows and every variable the users window sets, then
// finds each value in the PDF text.
void TestReportTemplates::userRightsSheet()
{
    test::TestAppPath home;
    installTemplates(home);
    // The six numeric columns from Add_it to exp_it are flags, which the sheet prints as √ for 1
    // and × for 0.
    UserDataSet rights({QStringLiteral("UserID"), QStringLiteral("Menu_Item"), QStringLiteral("Add_it"),
                        QStringLiteral("delete_it"), QStringLiteral("config_it"), QStringLiteral("print_it"),
                        QStringLiteral("exp_it"), QStringLiteral("content")});
    // The flags 0, 1, 1, 1, 0 must print as ×√√√× directly after the menu name, followed by the
    // content text.
    rights.appendRow({QStringLiteral("ZH01"), QStringLiteral("药品采购记录"), 0, 1, 1, 1, 0, QStringLiteral("进价;利润;")});
    // An empty content prints nothing, so the second row's text ends with its fifth mark.
    rights.appendRow({QStringLiteral("ZH01"), QStringLiteral("药品销售查询"), 1, 0, 1, 1, 1, QString()});

    // Every variable the users window sets, each with a value that shows where it printed.
    const QList<QPair<QString, QVariant>> variables = {
        {QStringLiteral("用户编号"), QStringLiteral("ZH01")},
        {QStringLiteral("用户姓名"), QStringLiteral("赵红")},
        {QStringLiteral("电话"), QStringLiteral("0571-88886666")},
        {QStringLiteral("备注"), QStringLiteral("文一路8号")},
        {QStringLiteral("查询仓库"), QStringLiteral("'全部仓库','门市'")},
        {QStringLiteral("销售仓库"), QStringLiteral("'门市'")},
        {QStringLiteral("性别"), QStringLiteral("女")},
        {QStringLiteral("出生年月"), QStringLiteral("1985-07")},
        {QStringLiteral("技术职称"), QStringLiteral("执业药师")},
        {QStringLiteral("文化程度"), QStringLiteral("本科")},
        {QStringLiteral("CbxIncumbency"), QStringLiteral("√")},
        {QStringLiteral("CbxEditInPrice"), QStringLiteral("×")},
        {QStringLiteral("cbxenDiscount"), QStringLiteral("√")},
        {QStringLiteral("cbxAllowHang"), QStringLiteral("×")},
        {QStringLiteral("cbxInStock_EnChangePrice"), QStringLiteral("√")},
        {QStringLiteral("CbxShopman"), QStringLiteral("×")},
        {QStringLiteral("编码"), QStringLiteral("HX9")},
        {QStringLiteral("数值"), 3},
        {QStringLiteral("受权操作"), QStringLiteral("零售业务,批发销售,销售退货§")},
        {QStringLiteral("限权操作"), QStringLiteral("医保管理,药品采购合同§")},
    };
    Report report;
    report.setDataSource(QStringLiteral("UserOperation"), &rights);
    for (const auto &variable : variables)
        report.setVariable(variable.first, variable.second);
    // The copied template must be found under its name before it is loaded.
    QVERIFY(Report::templateExists(QStringLiteral("权限输出.frf")));
    const ReportResult loaded = report.loadTemplate(QStringLiteral("权限输出.frf"), Report::MissingTemplate::Fail);
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const QString pdf = home.path() + QStringLiteral("rights.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    // Two rows and the user's details fit on a single page.
    QCOMPARE(test::pdfPageCount(pdf), 1);

    QString text = test::pdfText(pdf);
    for (const auto &variable : variables) {
        // The √ and × values are skipped here: many cells print the same mark, so finding one
        // proves nothing about where it came from. The marks are checked by their position in the
        // text further on.
        if (variable.second.toString() != QLatin1String("√") && variable.second.toString() != QLatin1String("×"))
            QVERIFY2(text.contains(variable.second.toString()), qPrintable(variable.first));
    }
    // Removing spaces lets the text of neighbouring cells be matched as one run, however the
    // extraction spaces them.
    text.remove(QLatin1Char(' '));
    QVERIFY(text.contains(QStringLiteral("药品采购记录×√√√×进价;利润;")));
    QVERIFY(text.contains(QStringLiteral("药品销售查询√×√√√")));
    // The six option marks in the order of the layout: two a line.
    QVERIFY(text.contains(QStringLiteral("销售时可改价√调价中允许修改进价、进货日等信息×")));
    QVERIFY(text.contains(QStringLiteral("允许打拆销售√允许挂帐操作×")));
    QVERIFY(text.contains(QStringLiteral("允入库时可改价√高级管理员×")));
}

// Sixty members have to run over at least two pages. Each page repeats the column headings, and
// the last page carries the totals and the page footer.
void TestReportTemplates::memberList()
{
    test::TestAppPath home;
    installTemplates(home);
    UserDataSet members({QStringLiteral("CarID"), QStringLiteral("InsureID"), QStringLiteral("vipname"), QStringLiteral("Name"),
                         QStringLiteral("Discount"), QStringLiteral("sex"), QStringLiteral("id"), QStringLiteral("Address"),
                         QStringLiteral("Tel"), QStringLiteral("PY_Code"), QStringLiteral("Receive"), QStringLiteral("Pay"),
                         QStringLiteral("Credit"), QStringLiteral("Consume"), QStringLiteral("ConsumePoint"),
                         QStringLiteral("Useable"), QStringLiteral("DisCount"), QStringLiteral("LowPoint"),
                         QStringLiteral("CountPoint"), QStringLiteral("ReMark"), QStringLiteral("Customer_ID")});
    for (int i = 1; i <= 60; ++i) {
        // Zero padding to four digits makes member 1's card M0001 and its phone 1380000 followed
        // by 0001, that is 13800000001. InsureID "8800%1" gives 88001.
        members.appendRow({QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("8800%1").arg(i), QStringLiteral("金卡"),
                           QStringLiteral("会员%1").arg(i), 95, i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QString(), QStringLiteral("滨江区江南大道%1号").arg(i),
                           QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')), QString(), 0.5, 0.0, 0.0, i * 10.0, i,
                           i % 2 ? QStringLiteral("1") : QStringLiteral("0"), 95, 0, 10, QString(), i});
    }
    Report report;
    const QString pdf = home.path() + QStringLiteral("members.pdf");
    const ReportResult written = printMemberList(report, members, pdf);
    QVERIFY2(written, qPrintable(written.error()));
    const int pages = test::pdfPageCount(pdf);
    // The PDF holds exactly the pages that were prepared: none dropped and none added on export.
    QCOMPARE(pages, int(report.prepared().pages.size()));
    QVERIFY(pages >= 2);

    // The text is the characters printed (客户, not 客⼾): it can be searched and copied.
    QString text = test::pdfText(pdf);
    // The title prints once, on the first page only, while the 会员卡号 heading prints on every page.
    QCOMPARE(text.count(QStringLiteral("客户/会员清单")), 1);
    QCOMPARE(text.count(QStringLiteral("会员卡号")), pages);
    QVERIFY(text.contains(QStringLiteral("滨江区江南大道60号")));
    text.remove(QLatin1Char(' '));
    // With spaces removed, row 1's card, insurance number, card kind, name, sex and phone read as
    // one unbroken run: M0001, 88001, 金卡, 会员1, 男, 13800000001.
    QVERIFY(text.contains(QStringLiteral("M000188001金卡会员1男13800000001")));
    QVERIFY(text.contains(QStringLiteral("M000288002金卡会员2女13800000002")));
    // 60人 counts the rows, and 1830 is the plain sum of ConsumePoint, 1 + 2 + ... + 60.
    QVERIFY(text.contains(QStringLiteral("合计:60人30.000.0018300.001830"))); // 0.5 × 60, 10 × (1 + ... + 60)
    // The page number equals the page count, so this footer comes from the last page.
    QVERIFY(text.contains(QStringLiteral("第%1页/共%1页").arg(pages)));
}

// A 16-digit card, an 18-digit one and a seven-digit sum print whole in the member list's narrow
// columns: the cards, codes, on more lines of their cells, the sum in a smaller font on one line;
// an amount too large for its column even in the smallest font on more lines too, never as part
// of itself or as "#" marks.
void TestReportTemplates::memberListNumbersPrintWhole()
{
    test::TestAppPath home;
    installTemplates(home);
    UserDataSet members({QStringLiteral("CarID"), QStringLiteral("InsureID"), QStringLiteral("vipname"), QStringLiteral("Name"),
                         QStringLiteral("Discount"), QStringLiteral("sex"), QStringLiteral("Address"), QStringLiteral("Tel"),
                         QStringLiteral("Receive"), QStringLiteral("Pay"), QStringLiteral("Consume"),
                         QStringLiteral("ConsumePoint"), QStringLiteral("Useable"), QStringLiteral("ReMark")});
    // Receive 987654321098765.0 is the amount too wide even in the smallest font. Consume
    // 1000000.0 and ConsumePoint 1000000, plus the second row's 12.5 and 12, make the sums
    // 1000012.50 and 1000012.
    members.appendRow({QStringLiteral("M0001"), QStringLiteral("6228480012345678"), QStringLiteral("金卡"), QStringLiteral("张三"), 95,
                       QStringLiteral("男"), QStringLiteral("滨江区"), QStringLiteral("13800000001"), 987654321098765.0, 0.0,
                       1000000.0, 1000000, QStringLiteral("1"), QString()});
    members.appendRow({QStringLiteral("M0002"), QStringLiteral("330102199001011234"), QStringLiteral("银卡"), QStringLiteral("李四"), 95,
                       QStringLiteral("女"), QStringLiteral("西湖区"), QStringLiteral("13800000002"), 0.0, 0.0, 12.5, 12,
                       QStringLiteral("1"), QString()});
    Report report;
    const QString pdf = home.path() + QStringLiteral("members.pdf");
    const ReportResult written = printMemberList(report, members, pdf);
    QVERIFY2(written, qPrintable(written.error()));
    // text is what a reader extracts line by line. drawn is compared against whole values even
    // where a value was split over the lines of its cell.
    const QString text = test::pdfText(pdf);
    const QString drawn = test::pdfDrawnText(pdf);
    for (const QString &whole : {QStringLiteral("6228480012345678"), QStringLiteral("330102199001011234"),
                                 QStringLiteral("987654321098765.00")}) {
        // Absent from the extracted text but present in the drawn text: the card, code or amount
        // wrapped within its cell instead of being cut short.
        QVERIFY2(!text.contains(whole), qPrintable(whole + QStringLiteral(" on one line in:\n") + text));
        QVERIFY2(drawn.contains(whole), qPrintable(whole + QStringLiteral(" not in:\n") + drawn));
    }
    // The sums, unlike the cards, must stay on one line, printed in a smaller font.
    for (const QString &whole : {QStringLiteral("1000000.00"), QStringLiteral("1000012.50"), QStringLiteral("1000012")})
        QVERIFY2(text.contains(whole), qPrintable(whole + QStringLiteral(" not in:\n") + text));
    // No '#' at all means no cell replaced an amount that did not fit with overflow marks.
    QVERIFY2(!text.contains(QLatin1Char('#')), qPrintable(text));
}

void TestReportTemplates::receipt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved"); // 已优惠; empty: none
    // The 已优惠 variable is set to an empty string here, and its label must then not print.
    QTest::newRow("walk-in, no saving") << QStringLiteral("电脑小票.frf") << QString();
    QTest::newRow("walk-in, a saving") << QStringLiteral("电脑小票.frf") << QStringLiteral("2.80");
    QTest::newRow("member, a saving") << QStringLiteral("电脑小票-会员.frf") << QStringLiteral("2.80");
}

// The till's receipts print their headings, lines and totals as text a reader finds: 合计, 已优惠
// only where the bill saves something, 应付, and the cash and the change.
void TestReportTemplates::receipt()
{
    QFETCH(QString, name);
    QFETCH(QString, saved);
    test::TestAppPath home;
    installTemplates(home);
    // Two bill lines: 2 × 12.50 = 25.00 and 1 × 3.00 = 3.00, which make the 28.00 given as 合计.
    UserDataSet bill({QStringLiteral("DrugName"), QStringLiteral("SaleAmount"), QStringLiteral("OutPrice"), QStringLiteral("SaleMoney")});
    bill.appendRow({QStringLiteral("妇科千金片"), 2, 12.5, 25.0});
    bill.appendRow({QStringLiteral("板蓝根颗粒"), 1, 3.0, 3.0});
    Report report;
    report.setDataSource(QStringLiteral("Bill"), &bill);
    // The totals are fixed text, not computed by the template: 应付 25.20 is 28.00 − 2.80 and 找还
    // 4.80 is 30.00 − 25.20. They stay the same in the row without a saving.
    const QList<QPair<QString, QString>> variables{{QStringLiteral("收银员"), QStringLiteral("王芳")}, {QStringLiteral("会员"), QStringLiteral("8001")},
                                                   {QStringLiteral("合计"), QStringLiteral("28.00")},  {QStringLiteral("已优惠"), saved},
                                                   {QStringLiteral("应付"), QStringLiteral("25.20")},  {QStringLiteral("付款"), QStringLiteral("30.00")},
                                                   {QStringLiteral("找还"), QStringLiteral("4.80")}};
    for (const auto &[variable, value] : variables)
        report.setVariable(variable, value);
    const ReportResult loaded = report.loadTemplate(name, Report::MissingTemplate::Fail);
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const QString pdf = home.path() + QStringLiteral("receipt.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    const QString text = test::pdfText(pdf);
    // Labels with their amount in one string, such as "付款: 30.00", pin the single space the
    // receipt prints after the colon. "合计:" and "28.00" are checked apart, so the gap between them
    // is left open.
    for (const char *printed : {"零售小票", "收银员: 王芳", "品名", "单价", "金额", "妇科千金片", "板蓝根颗粒", "合计:", "28.00", "应付:", "25.20",
                                "付款: 30.00", "找还: 4.80", "谢谢惠顾"})
        QVERIFY2(text.contains(QString::fromUtf8(printed)), printed);
    // The 已优惠 label prints exactly when the bill has a saving.
    QCOMPARE(text.contains(QStringLiteral("已优惠:")), !saved.isEmpty());
    if (!saved.isEmpty())
        QVERIFY2(QRegularExpression(QStringLiteral("已优惠:\\s+2.80")).match(text).hasMatch(), qPrintable(text));
}

// The monthly quality check prints four quarters one under the other in each drug's record: a
// batch that breaks onto more lines in an upper row moves the rows below it down, so that every
// batch prints whole in its own cell and no text runs over another; the drug's name and 规格 cells
// grow with the record, and the next record starts below.
void TestReportTemplates::monthlyCheckBatchesPushTheirRowsDown()
{
    // One data row per drug carries all four quarters. Its 20 columns are named by quarter and
    // field, from A_DrugName to D_Quality, and the template lays the quarters out one under the
    // other inside a single record.
    test::TestAppPath home;
    installTemplates(home);
    const QStringList quarters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    QStringList fields;
    for (const QString &quarter : quarters) {
        for (const char *field : {"DrugName", "DrugSpec", "PasselNo", "ManuFacturer", "Quality"})
            fields.append(quarter + QLatin1Char('_') + QLatin1String(field));
    }
    // Two drugs, each with long batches in other rows; the first's last row is short.
    const QList<QStringList> batches{
        {QStringLiteral("20260101A0001234567890AA"), QStringLiteral("P2"), QStringLiteral("20260301C0001234567890CC"), QStringLiteral("P4")},
        {QStringLiteral("P5"), QStringLiteral("20260201B0009876543210BB"), QStringLiteral("P7"), QStringLiteral("20260401D0009876543210DD")}};
    // The columns are in quarter order, with five fields each, matching the order in which every
    // row below is filled.
    UserDataSet records(fields);
    for (qsizetype drug = 0; drug < batches.size(); ++drug) {
        QVariantList row;
        for (qsizetype quarter = 0; quarter < quarters.size(); ++quarter) {
            // The drug name and 规格 repeat in every quarter's columns. The manufacturer is named by
            // drug and quarter, such as 1号药厂A, so each row's maker cell can be found alone.
            row << QStringLiteral("阿莫西林胶囊%1").arg(drug + 1) << QStringLiteral("0.25g*24粒")
                << batches.at(drug).at(quarter) << QStringLiteral("%1号药厂%2").arg(drug + 1).arg(quarters.at(quarter))
                << QStringLiteral("合格");
        }
        records.appendRow(row);
    }
    Report report;
    // frDBDataSet1 is the set name this template reads.
    report.setDataSource(QStringLiteral("frDBDataSet1"), &records);
    for (qsizetype quarter = 0; quarter < quarters.size(); ++quarter)
        report.setVariable(QStringLiteral("Date") + quarters.at(quarter), QStringLiteral("2026年0%1").arg(quarter + 1));
    const ReportResult loaded = report.loadTemplate(QStringLiteral("库存药品质量循月检.frf"), Report::MissingTemplate::Fail);
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const QString pdf = home.path() + QStringLiteral("monthly.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    // Both records must fit on one page, so that all the rectangles compared below share one
    // coordinate space.
    QCOMPARE(report.prepared().pages.size(), 1);

    const PreparedPage &page = report.prepared().pages.at(0);
    // Finds the first prepared item whose text equals the given one once its line breaks are
    // removed, so a batch that wrapped still matches. Any other text gives a null rectangle.
    const auto cell = [&page](const QString &text) {
        for (const PreparedItem &item : page) {
            if (QString(item.text).remove(QLatin1Char('\n')) == text)
                return item.rect;
        }
        return QRectF();
    };
    // The first record starts where the 质量情况 heading cell ends.
    double recordTop = cell(QStringLiteral("质量情况")).bottom();
    for (qsizetype drug = 0; drug < batches.size(); ++drug) {
        const QRectF name = cell(QStringLiteral("阿莫西林胶囊%1").arg(drug + 1));
        QCOMPARE(name.top(), recordTop);
        double rowTop = recordTop;
        for (qsizetype quarter = 0; quarter < quarters.size(); ++quarter) {
            const QRectF batch = cell(batches.at(drug).at(quarter));
            QVERIFY2(!batch.isNull(), qPrintable(batches.at(drug).at(quarter)));
            // Each quarter's row starts exactly where the row above it ended. A taller wrapped
            // batch therefore moves every later row down instead of being overdrawn by it.
            QCOMPARE(batch.top(), rowTop);
            const QRectF maker = cell(QStringLiteral("%1号药厂%2").arg(drug + 1).arg(quarters.at(quarter)));
            // The maker cell takes the same top and bottom as its batch, so the whole row grows
            // together.
            QCOMPARE(maker.top(), batch.top());
            QCOMPARE(maker.bottom(), batch.bottom());
            rowTop = batch.bottom();
        }
        // The drug-name cell spans all four rows of its record. The next record starts at its
        // bottom.
        QCOMPARE(name.bottom(), rowTop);
        recordTop = rowTop;
    }
    // Proves that the first long batch really grew its row. Without this, the equalities above
    // would also hold if no row had grown at all.
    QVERIFY(cell(batches.at(0).at(0)).height() > 6);

    const QString drawn = test::pdfDrawnText(pdf);
    for (const QStringList &drug : batches) {
        for (const QString &batch : drug)
            QVERIFY2(drawn.contains(batch), qPrintable(batch + QStringLiteral(" not whole in:\n") + drawn));
    }
    // An empty answer means no printed word falls outside the rectangle of the cell it belongs to.
    // Otherwise the answer describes the stray words.
    const QString overlap = test::pdfWordsOutsideTheirCell(pdf, report.prepared().pages);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
    // The manufacturers read in the order of the rows.
    const QString text = test::pdfText(pdf);
    // Each search starts where the previous manufacturer was found, so the eight names must appear
    // in drug-then-quarter order.
    qsizetype at = 0;
    for (qsizetype drug = 0; drug < batches.size(); ++drug) {
        for (const QString &quarter : quarters) {
            at = text.indexOf(QStringLiteral("%1号药厂%2").arg(drug + 1).arg(quarter), at);
            QVERIFY2(at >= 0, qPrintable(quarter + QStringLiteral(" out of order in:\n") + text));
        }
    }
}

// The first-supplier review leaves room for a signature under each opinion: an opinion as long as
// the form takes (500 characters) moves its signature and everything below it down instead of
// running over it, and a licence number that breaks onto more lines moves the rows below it.
void TestReportTemplates::firstSupplierReviewOpinionsPushTheirSignaturesDown()
{
    // One review row with both opinions at the form's 500-character limit and a licence number
    // long enough to wrap. The check is that nothing spills out of its cell and that the form
    // still fits on one page.
    test::TestAppPath home;
    installTemplates(home);
    // The phrase is 15 characters, so 34 copies make 510, and left(500) keeps exactly 500. The
    // manager's phrase is 16 characters: 32 copies make 512, cut to 500.
    const QString quality = QStringLiteral("资料齐全，证照有效，同意首营。").repeated(34).left(500);
    const QString manager = QStringLiteral("同意质管科意见，列入合格供货方。").repeated(32).left(500);
    const QString licence = QStringLiteral("ZJ20260001234567890123456789");
    UserDataSet reviews({QStringLiteral("ADate"), QStringLiteral("Supperly"), QStringLiteral("DrugKind"), QStringLiteral("Eligible"),
                         QStringLiteral("EligibleNO"), QStringLiteral("Licence"), QStringLiteral("LicenceNo"),
                         QStringLiteral("BusinessLIcence"), QStringLiteral("BusinessNO"), QStringLiteral("MMQualityIdea"),
                         QStringLiteral("MMManagerIdea")});
    // The values follow the column order above, so the long licence goes into EligibleNO.
    reviews.appendRow({QStringLiteral("2026-12-16"), QStringLiteral("杭州华康医药有限公司"), QStringLiteral("中成药、化学药制剂"),
                       QStringLiteral("浙江省药品监督管理局"), licence, QStringLiteral("浙江省药品监督管理局"), QStringLiteral("浙AA5710001"),
                       QStringLiteral("杭州市市场监督管理局"), QStringLiteral("91330100MA2ABCDEFG"), quality, manager});
    Report report;
    report.setDataSource(QStringLiteral("frDBDataSet1"), &reviews);
    const ReportResult loaded = report.loadTemplate(QStringLiteral("首次供货单位资格审查表.frf"), Report::MissingTemplate::Fail);
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const QString pdf = home.path() + QStringLiteral("review.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    QCOMPARE(report.prepared().pages.size(), 1);

    const QString drawn = test::pdfDrawnText(pdf);
    // The closing 注 line, the last text on the form, must still be drawn whole after everything
    // above it has moved down.
    for (const QString &whole : {quality, manager, licence, QStringLiteral("注：本表一式两份")})
        QVERIFY2(drawn.contains(whole), qPrintable(whole + QStringLiteral(" not whole in:\n") + drawn));
    const QString overlap = test::pdfWordsOutsideTheirCell(pdf, report.prepared().pages);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

QWN_TEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
