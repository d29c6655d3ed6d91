/*
 * Prints reports from data the program supplies rather than from test tables. The first test
 * inserts two customers into a fixture account set and copies the member-list template into its
 * Reports folder. It then feeds a sorted `ClientDataSet` through `DataSetReportSource` and checks
 * the PDF for the rows and their order. The second test registers the program's report functions
 * and checks that STRTORMB writes an amount in Chinese words.
 */
#include "tests/support/AccountSetFixture.h"
#include "data/ClientDataSet.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "common/widgets/ReportFunctions.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qwn;

// Reports printed from a window's client dataset on a real account set.
class TestReportDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void memberListFromTheDataset();
    void amountInWordsFromTheProgram();
};

void TestReportDataSet::memberListFromTheDataset()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Customer (InsureID, Name, Consume) values ('VIP001', '张三', 120.5)"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Customer (InsureID, Name, Consume) values ('VIP002', '李四', 80)"));
    // `loadTemplate` with `Fail` below finds the copied template only in this folder, so the copy
    // must come first.
    QDir().mkpath(set.home().path() + QStringLiteral("Reports"));
    QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/会员清单.frf"), set.home().path() + QStringLiteral("Reports/会员清单.frf")));

    ClientDataSet customers(&c, QStringLiteral("UserQry"));
    customers.setCommandText(QStringLiteral("select * from Customer"));
    customers.open();
    // Sorting by InsureID puts VIP001 before VIP002, which the last check of this test relies on.
    customers.setIndexFieldNames(QStringLiteral("InsureID"));
    DataSetReportSource source(customers);
    Report report;
    const ReportResult loaded = report.loadTemplate(QStringLiteral("会员清单.frf"), Report::MissingTemplate::Fail);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    report.setDataSource(QStringLiteral("Customer"), &source);
    const QString pdf = set.home().path() + QStringLiteral("members.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    const QString text = test::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("VIP001")) && text.contains(QStringLiteral("李四")), qPrintable(text));
    // Positions in the layout text show the print order of the two rows.
    QVERIFY(text.indexOf(QStringLiteral("VIP001")) < text.indexOf(QStringLiteral("VIP002")));
}

void TestReportDataSet::amountInWordsFromTheProgram()
{
    test::TestAppPath home;
    // The functions are registered before the template that calls STRTORMB is loaded and exported.
    registerReportFunctions();
    // A single title band 10 mm high holds one 190 mm text, so the amount prints once on one page.
    test::writeTemplate(QStringLiteral("大写"), QStringLiteral("[report]\npaper = A4\n\n[band reportTitle]\nheight = 10\n[text]\n"
                                                             "rect = 0 0 190 10\ntext = [STRTORMB(1234.5)]\n"));
    Report report;
    QVERIFY(report.loadTemplate(QStringLiteral("大写"), Report::MissingTemplate::Fail).ok());
    const QString pdf = home.path() + QStringLiteral("words.pdf");
    QVERIFY(report.exportPdf(pdf).ok());
    // For 1234.5 only the leading words are checked, so whatever follows 伍 is left open here.
    QVERIFY2(test::pdfText(pdf).contains(QStringLiteral("壹仟贰佰叁拾肆元伍")), qPrintable(test::pdfText(pdf)));
}

QWN_TEST_MAIN(TestReportDataSet)
#include "tst_reportdataset.moc"
