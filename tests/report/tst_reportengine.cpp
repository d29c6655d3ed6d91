#include "platform/report/Report.h"
#include "platform/report/ReportFunctionRegistry.h"
#include "platform/report/ReportPainter.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/HeldSet.h"
#include "tests/support/PrintedCharacters.h"
#include "tests/support/TestAppPath.h"
#include "platform/report/UserDataSet.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

using namespace qwn;

namespace {

// A stock list: three warehouses of 40 lines, amounts 1.5 × line number, so the warehouse sums
// are 1230, 3630 and 6030 and the total 10890.
const char *const kStockTemplate = R"(# stock list grouped by warehouse
[report]
title = 库存清单
paper = A4
margins = 10 10 10 10
font = , 9

[band reportTitle]
height = 12
[text]
rect = 0 0 190 12
text = [单位名称]库存清单
font = , 14, bold
align = center

[band pageHeader]
height = 8
[text]
rect = 0 0 190 8
text = 制表人:[制表人]    打印日期:[打印日期]
dateformat = yyyy年MM月dd日

[band columnHeader]
height = 8
[text]
rect = 0 0 60 8
text = 品名
frame = all
[text]
rect = 60 0 40 8
text = 金额
frame = all

[band groupHeader warehouse]
height = 8
condition = stock."仓库"
[text]
rect = 0 0 190 8
text = 仓库: [stock."仓库"]

[band masterData]
height = 6
dataset = stock
[text]
rect = 0 0 60 6
text = [stock."品名"]
frame = left bottom
[text]
rect = 60 0 40 6
text = [stock."金额"]
numberformat = 0.00
align = right
frame = left right bottom

[band groupFooter warehouse]
height = 8
[text]
rect = 0 0 190 8
text = [stock."仓库"]小计: [COUNT()]项 [SUM(stock."金额")]

[band pageFooter]
height = 8
[text]
rect = 0 0 190 8
text = 第 [PAGE#] 页 / 共 [TOTALPAGES] 页
align = center

[band summary]
height = 16
[text]
rect = 0 0 190 8
text = 总计: [SUM(stock."金额")] 元, [COUNT()] 项
[line]
from = 0 8
to = 190 8
width = 0.4
[text]
rect = 0 8 190 8
text = 大写: [STRTORMB(SUM(stock."金额"))]
)";

UserDataSet stockLines(int count)
{
    UserDataSet lines({QStringLiteral("仓库"), QStringLiteral("品名"), QStringLiteral("金额")});
    for (int i = 1; i <= count; ++i) {
        const QString warehouse = QStringList{QStringLiteral("东库"), QStringLiteral("西库"), QStringLiteral("南库")}.at((i - 1) / 40 % 3);
        lines.appendRow({warehouse, QStringLiteral("药品%1").arg(i), i * 1.5});
    }
    return lines;
}

QStringList pageTexts(const PreparedReport &report, int page)
{
    QStringList texts;
    for (const PreparedItem &item : report.pages.at(page))
        texts.append(item.text);
    return texts;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void groupedReportToPdf();
    void bandsAreNeverSplit();
    void childBandsAndUserDataSetFilledRowByRow();
    void fieldsOutsideTheRecordsReadTheFirst_data();
    void fieldsOutsideTheRecordsReadTheFirst();
    void rowsPerPage_data();
    void rowsPerPage();
    void printsEveryPageOnce();
    void damagedTemplates_data();
    void damagedTemplates();
    void picturesBesideTheProgram_data();
    void picturesBesideTheProgram();
    void missingTemplateFails();
    void missingTemplateKeepsLayoutHeld();
    void missingTemplateWithTest();
    void dataFaultsNameTheField();
    void namedObjectTextReplaced();
    void registeredFunctionGetsNumberText();
    void pdfTextIsWhatWasPrinted_data();
    void pdfTextIsWhatWasPrinted();
    void textsPrintWhole();
    void codesBreakFiguresShrink_data();
    void codesBreakFiguresShrink();
    void grownTextMovesWhatLiesBelow_data();
    void grownTextMovesWhatLiesBelow();
};

void TestReportEngine::initTestCase()
{
    // Stands in for the program's conversion of amounts, which registers at start-up.
    registerAmountInWordsFunction([](const QString &text) {
        return text == QLatin1String("10890") ? QStringLiteral("壹万零捌佰玖拾元整") : QStringLiteral("?") + text;
    });
}

void TestReportEngine::groupedReportToPdf()
{
    test::TestAppPath home;
    test::writeTemplate(QStringLiteral("库存清单.frf"), QString::fromUtf8(kStockTemplate));
    UserDataSet lines = stockLines(120);
    Report report;
    report.setDataSource(QStringLiteral("stock"), &lines);
    report.setVariable(QStringLiteral("单位名称"), QStringLiteral("岚川大药房"));
    report.setVariable(QStringLiteral("制表人"), QStringLiteral("王芳"));
    report.setVariable(QStringLiteral("打印日期"), QDate(2024, 5, 3));
    const ReportResult loaded = report.loadTemplate(QStringLiteral("库存清单.frf"), Report::MissingTemplate::Fail);
    QVERIFY2(loaded, qPrintable(loaded.error()));

    const QString pdf = home.path() + QStringLiteral("stock.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    const int pages = int(report.prepared().pages.size());
    QVERIFY(pages >= 3);
    QCOMPARE(test::pdfPageCount(pdf), pages);

    const QString text = test::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("岚川大药房库存清单")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("制表人:王芳")));
    QVERIFY(text.contains(QStringLiteral("2024年05月03日")));
    QCOMPARE(text.count(QStringLiteral("品名")), pages); // the column header on every page
    QVERIFY(text.contains(QStringLiteral("药品120")));
    QVERIFY(text.contains(QStringLiteral("180.00"))); // 120 × 1.5 by its number format
    QVERIFY(text.contains(QStringLiteral("东库小计: 40项 1230")));
    QVERIFY(text.contains(QStringLiteral("西库小计: 40项 3630")));
    QVERIFY(text.contains(QStringLiteral("南库小计: 40项 6030")));
    QVERIFY(text.contains(QStringLiteral("总计: 10890 元, 120 项")));
    QVERIFY(text.contains(QStringLiteral("大写: 壹万零捌佰玖拾元整")));
    QString compact = text; // pdftotext drops the narrow blanks around the page numbers
    compact.remove(QLatin1Char(' '));
    QVERIFY(compact.contains(QStringLiteral("第1页/共%1页").arg(pages)));
    QVERIFY(compact.contains(QStringLiteral("第%1页/共%1页").arg(pages)));
    // The title prints once, on the first page.
    QCOMPARE(text.count(QStringLiteral("库存清单")), 1);
}

void TestReportEngine::bandsAreNeverSplit()
{
    // A 100 mm page with a 10 mm footer leaves 90 mm: three 25 mm lines a page, the fourth and
    // its 20 mm child move on together; the 15 mm summary fits beside the last line.
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral(
        "[report]\npaper = 100 100\nmargins = 0 0 0 0\n"
        "[band masterData]\nheight = 25\ndataset = d\n[text]\nrect = 0 0 100 25\ntext = 行[d.\"n\"]\n"
        "[band pageFooter]\nheight = 10\n[text]\nrect = 0 0 100 10\ntext = 页[PAGE#]\n"
        "[band summary]\nheight = 15\n[text]\nrect = 0 0 100 15\ntext = 完\n")));
    UserDataSet rows({QStringLiteral("n")});
    for (int i = 1; i <= 7; ++i)
        rows.appendRow({i});
    report.setDataSource(QStringLiteral("D"), &rows);
    QVERIFY(report.prepare());
    const PreparedReport &prepared = report.prepared();
    QCOMPARE(prepared.pages.size(), 3);
    QCOMPARE(pageTexts(prepared, 0), (QStringList{QStringLiteral("行1"), QStringLiteral("行2"), QStringLiteral("行3"), QStringLiteral("页1")}));
    QCOMPARE(pageTexts(prepared, 2), (QStringList{QStringLiteral("行7"), QStringLiteral("完"), QStringLiteral("页3")}));
    for (const PreparedPage &page : prepared.pages) {
        for (const PreparedItem &item : page) {
            if (!item.text.startsWith(QStringLiteral("页")))
                QVERIFY(item.rect.bottom() <= 90.0 + 1e-9);
        }
    }
    QCOMPARE(prepared.pages.at(2).last().rect.top(), 90.0); // the footer at the foot of the page
}

void TestReportEngine::childBandsAndUserDataSetFilledRowByRow()
{
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral(
        "[report]\npaper = 100 50\nmargins = 0 0 0 0\n"
        "[band masterData]\nheight = 20\ndataset = sums\n[text]\nrect = 0 0 100 10\ntext = [sums.\"名称\"]\n"
        "[band child]\nheight = 20\n[text]\nrect = 0 0 100 10\ntext = 备注:[sums.\"备注\"]\n")));
    UserDataSet sums;
    for (int i = 1; i <= 2; ++i) {
        sums.appendRow();
        sums.setValue(QStringLiteral("名称"), QStringLiteral("甲%1").arg(i));
        sums.setValue(QStringLiteral("备注"), QStringLiteral("乙%1").arg(i));
    }
    report.setDataSource(QStringLiteral("sums"), &sums);
    const ReportResult prepared = report.prepare();
    QVERIFY2(prepared, qPrintable(prepared.error()));
    // A 40 mm pair on a 50 mm page: the second line does not fit below the first pair and moves
    // on, its child right after it.
    QCOMPARE(report.prepared().pages.size(), 2);
    QCOMPARE(pageTexts(report.prepared(), 0), (QStringList{QStringLiteral("甲1"), QStringLiteral("备注:乙1")}));
    QCOMPARE(pageTexts(report.prepared(), 1), (QStringList{QStringLiteral("甲2"), QStringLiteral("备注:乙2")}));
}

void TestReportEngine::fieldsOutsideTheRecordsReadTheFirst_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("printed");
    QTest::newRow("the title") << "reportTitle" << 3 << "单位:甲";
    QTest::newRow("the page header") << "pageHeader" << 3 << "单位:甲";
    QTest::newRow("the column header") << "columnHeader" << 3 << "单位:甲";
    QTest::newRow("the title of no records") << "reportTitle" << 0 << "单位:";
}

// A bill's header read from its lines (its date, its receiver) prints the first line's values on
// the first page, before the lines are walked; the summary reads the last line, as it did.
void TestReportEngine::fieldsOutsideTheRecordsReadTheFirst()
{
    QFETCH(QString, band);
    QFETCH(int, records);
    QFETCH(QString, printed);
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral("[report]\nmargins = 0 0 0 0\n[band %1]\nheight = 5\n[text]\nrect = 0 0 50 5\ntext = 单位:[d.\"名\"]\n"
                                               "[band masterData]\nheight = 5\ndataset = d\n[text]\nrect = 0 0 50 5\ntext = [d.\"名\"]\n"
                                               "[band summary]\nheight = 5\n[text]\nrect = 0 0 50 5\ntext = 末:[d.\"名\"]\n")
                                    .arg(band)));
    UserDataSet rows({QStringLiteral("名")});
    for (int i = 0; i < records; ++i)
        rows.appendRow({QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}.at(i)});
    report.setDataSource(QStringLiteral("d"), &rows);
    const ReportResult prepared = report.prepare();
    QVERIFY2(prepared, qPrintable(prepared.error()));
    const QStringList texts = pageTexts(report.prepared(), 0);
    QCOMPARE(texts.first(), printed);
    QCOMPARE(texts.last(), records ? QStringLiteral("末:丙") : QStringLiteral("末:"));
}

void TestReportEngine::rowsPerPage_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("rows"); // the rowsperpage expression
    QTest::addColumn<QList<int>>("perPage"); // records on each page; empty: the preparation fails
    QTest::newRow("9 at 7 a page") << 9 << "每页" << QList<int>{7, 2};
    // The summary follows the last record on its page: no page of its own.
    QTest::newRow("14 at 7 a page") << 14 << "每页" << QList<int>{7, 7};
    QTest::newRow("a number") << 5 << "2" << QList<int>{2, 2, 1};
    QTest::newRow("below 1: as many as fit") << 9 << "0" << QList<int>{9};
    // A page holds 16 records of 5 mm: the height breaks before the count does.
    QTest::newRow("more than fit") << 20 << "18" << QList<int>{16, 4};
    QTest::newRow("not a number") << 3 << "'七'" << QList<int>{};
}

// A form counted in pages of so many rows (its footer says "共 n 页") breaks its pages after that
// many records, so that the pages printed are the pages it counts.
void TestReportEngine::rowsPerPage()
{
    QFETCH(int, records);
    QFETCH(QString, rows);
    QFETCH(QList<int>, perPage);
    // 100 mm of body: 10 of title, 80 of records (16 of 5 mm), 10 of footer on the first page.
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral(
        "[report]\npaper = 100 100\nmargins = 0 0 0 0\n"
        "[band reportTitle]\nheight = 10\n[text]\nrect = 0 0 100 10\ntext = 单\n"
        "[band masterData]\nheight = 5\ndataset = d\nrowsperpage = %1\n[text]\nrect = 0 0 100 5\ntext = 行[d.\"n\"]\n"
        "[band summary]\nheight = 5\n[text]\nrect = 0 0 100 5\ntext = 完\n"
        "[band pageFooter]\nheight = 10\n[text]\nrect = 0 0 100 10\ntext = 页[PAGE#]\n").arg(rows)));
    UserDataSet lines({QStringLiteral("n")});
    for (int i = 1; i <= records; ++i)
        lines.appendRow({i});
    report.setDataSource(QStringLiteral("d"), &lines);
    report.setVariable(QStringLiteral("每页"), 7);
    const ReportResult prepared = report.prepare();
    if (perPage.isEmpty()) {
        QVERIFY(!prepared);
        QVERIFY2(prepared.error().contains(QStringLiteral("第 9 行 rowsperpage: \"七\" 不是数字")), qPrintable(prepared.error()));
        return;
    }
    QVERIFY2(prepared, qPrintable(prepared.error()));
    QList<int> counted;
    for (qsizetype page = 0; page < report.prepared().pages.size(); ++page)
        counted << int(pageTexts(report.prepared(), int(page)).filter(QRegularExpression(QStringLiteral("^行"))).size());
    QCOMPARE(counted, perPage);
    const QStringList last = pageTexts(report.prepared(), int(perPage.size() - 1));
    QCOMPARE(last.mid(last.size() - 2), (QStringList{QStringLiteral("完"), QStringLiteral("页%1").arg(perPage.size())}));
}

void TestReportEngine::printsEveryPageOnce()
{
    // The printer path of direct printing, with a file for the printer.
    test::TestAppPath home;
    test::writeTemplate(QStringLiteral("库存清单.frf"), QString::fromUtf8(kStockTemplate));
    UserDataSet lines = stockLines(120);
    Report report;
    report.setDataSource(QStringLiteral("stock"), &lines);
    for (const char *name : {"单位名称", "制表人", "打印日期"})
        report.setVariable(QString::fromUtf8(name), QString());
    QVERIFY(report.loadTemplate(QStringLiteral("库存清单.frf"), Report::MissingTemplate::Fail));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = home.path() + QStringLiteral("printed.pdf");
    printer.setOutputFileName(pdf);
    printer.setCopyCount(3);
    printer.setFromTo(2, 2);
    const ReportResult printed = report.print(printer);
    QVERIFY2(printed, qPrintable(printed.error()));
    QCOMPARE(test::pdfPageCount(pdf), int(report.prepared().pages.size()));
    QCOMPARE(test::pdfText(pdf).count(QStringLiteral("总计: 10890 元")), 1);
}

void TestReportEngine::damagedTemplates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown section") << QByteArray("[report]\n[bnad masterData]\n") << QStringLiteral("第 2 行: 未知的段");
    QTest::newRow("unknown band") << QByteArray("[band middle]\nheight = 5\n") << QStringLiteral("第 1 行: 未知的带区类型");
    QTest::newRow("object before a band") << QByteArray("[text]\nrect = 0 0 1 1\n") << QStringLiteral("之前没有带区");
    QTest::newRow("band without height") << QByteArray("[band summary]\n[text]\nrect = 0 0 1 1\n") << QStringLiteral("带区需要 height");
    QTest::newRow("rect of three numbers") << QByteArray("[band summary]\nheight = 5\n[text]\nrect = 0 0 1\n") << QStringLiteral("第 4 行: rect 应为 4 个数");
    QTest::newRow("text without rect") << QByteArray("[band summary]\nheight = 5\n[text]\ntext = x\n") << QStringLiteral("对象需要 rect");
    QTest::newRow("line without end") << QByteArray("[band summary]\nheight = 5\n[line]\nfrom = 0 0\n") << QStringLiteral("线条需要 from 和 to");
    QTest::newRow("unknown key") << QByteArray("[band summary]\nheight = 5\ncolour = red\n") << QStringLiteral("第 3 行: 这种带区没有 \"colour\"");
    QTest::newRow("no equals sign") << QByteArray("[report]\ntitle\n") << QStringLiteral("第 2 行: 应为 \"名称 = 值\"");
    QTest::newRow("two master bands") << QByteArray("[band masterData]\nheight = 5\n[band masterData]\nheight = 5\n") << QStringLiteral("只能有一个");
    QTest::newRow("footer without header") << QByteArray("[band masterData]\nheight = 5\n[band groupFooter g]\nheight = 5\n") << QStringLiteral("没有同名的分组头");
    QTest::newRow("malformed rows a page") << QByteArray("[band masterData]\nheight = 5\nrowsperpage = (\n") << QStringLiteral("第 3 行: rowsperpage 有误");
    QTest::newRow("group without condition") << QByteArray("[band groupHeader g]\nheight = 5\n[band masterData]\nheight = 5\n") << QStringLiteral("分组头需要 condition");
    QTest::newRow("sum in a group header") << QByteArray("[band groupHeader g]\nheight = 5\ncondition = 1\n[text]\nrect = 0 0 1 1\ntext = [SUM(1)]\n[band masterData]\nheight = 5\n")
                                           << QStringLiteral("分组头中不能用 SUM");
    QTest::newRow("bad number format") << QByteArray("[band summary]\nheight = 5\n[text]\nrect = 0 0 1 1\nnumberformat = abc\n") << QStringLiteral("numberformat 应形如");
    QTest::newRow("not UTF-8") << QByteArray("[report]\ntitle = \xb2\xe2\xca\xd4\n") << QStringLiteral("不是 UTF-8 文本");
    QTest::newRow("binary junk") << QByteArray("\x00\x01\x02[\xff\xfe", 7) << QStringLiteral("不是 UTF-8 文本");
}

void TestReportEngine::damagedTemplates()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    test::TestAppPath home;
    QFile file(Report::templatePath(QStringLiteral("坏.frf")));
    QDir().mkpath(home.path() + QStringLiteral("Reports"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Report report;
    QVERIFY(report.loadFromText(QStringLiteral("[band summary]\nheight = 5\n[text]\nrect = 0 0 50 5\ntext = 原来的\n")));
    for (auto whenMissing : {Report::MissingTemplate::Fail, Report::MissingTemplate::KeepLayout}) {
        const ReportResult loaded = report.loadTemplate(QStringLiteral("坏.frf"), whenMissing);
        QVERIFY(!loaded);
        QVERIFY2(loaded.error().contains(QStringLiteral("坏.frf")), qPrintable(loaded.error()));
        QVERIFY2(loaded.error().contains(message), qPrintable(loaded.error()));
    }
    // The layout held before stays.
    QVERIFY(report.prepare());
    QCOMPARE(report.prepared().pages.at(0).at(0).text, QStringLiteral("原来的"));
}

void TestReportEngine::picturesBesideTheProgram_data()
{
    QTest::addColumn<QString>("file"); // "picture", "misnamed", "missing", or another name of a held set's "set"
    QTest::newRow("a picture") << "picture";
    // A logo saved as one kind and named as another is told by its bytes.
    QTest::newRow("a picture whose name says another kind") << "misnamed";
    QTest::newRow("a missing picture") << "missing";
    QTest::newRow("another name of a set's file") << "set";
}

// A template's picture is drawn from its file beside the program, in its proportions; one that
// cannot be read draws nothing. Where the server runs inside the client, a name that leads to a
// set's file is not opened past SQLite: the set keeps its locks.
void TestReportEngine::picturesBesideTheProgram()
{
    QFETCH(QString, file);
    test::TestAppPath home;
    const test::HeldSet set;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("picture")));
    const QString path = home.path() + QStringLiteral("picture/logo.png");
    const bool readable = file == QLatin1String("picture") || file == QLatin1String("misnamed");
    if (readable) {
        QImage logo(8, 4, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(path, file == QLatin1String("misnamed") ? "BMP" : nullptr));
    } else if (file == QLatin1String("set")) {
        QVERIFY(set.name(path, false));
    }
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral("[report]\npaper = 100 100\nmargins = 0 0 0 0\n[band reportTitle]\nheight = 20\n"
                                               "[picture]\nrect = 0 0 40 20\nfile = picture/logo.png\n")));
    QVERIFY(report.prepare());
    QList<QImage> drawn;
    for (const PreparedItem &item : report.prepared().pages.value(0)) {
        if (!item.image.isNull())
            drawn.append(item.image);
    }
    QCOMPARE(drawn.size(), readable ? 1 : 0);
    if (!drawn.isEmpty())
        QCOMPARE(drawn.constFirst().size(), QSize(8, 4));
    QVERIFY(set.keepsOthersOff());
}

void TestReportEngine::missingTemplateFails()
{
    // The administration windows load without a test: the print ends with the message.
    test::TestAppPath home;
    Report report;
    const ReportResult loaded = report.loadTemplate(QStringLiteral("会员清单.frf"), Report::MissingTemplate::Fail);
    QVERIFY(!loaded);
    QVERIFY2(loaded.error().startsWith(QStringLiteral("找不到报表模板文件")), qPrintable(loaded.error()));
    QVERIFY(loaded.error().contains(QStringLiteral("会员清单.frf")));
}

void TestReportEngine::missingTemplateKeepsLayoutHeld()
{
    // The business windows: nothing happens, the report prints the layout it holds, which is the
    // template loaded last, else the window's own layout, else one empty page.
    test::TestAppPath home;
    const QString layout = QStringLiteral("[band summary]\nheight = 5\n[text]\nrect = 0 0 50 5\ntext = %1\n");
    Report report;
    QVERIFY(report.loadTemplate(QStringLiteral("无.frf"), Report::MissingTemplate::KeepLayout));
    QVERIFY(report.prepare());
    QCOMPARE(report.prepared().pages.size(), 1);
    QVERIFY(report.prepared().pages.at(0).isEmpty());

    QVERIFY(report.loadFromText(layout.arg(QStringLiteral("窗口自带"))));
    QVERIFY(report.loadTemplate(QStringLiteral("无.frf"), Report::MissingTemplate::KeepLayout));
    QVERIFY(report.prepare());
    QCOMPARE(report.prepared().pages.at(0).at(0).text, QStringLiteral("窗口自带"));

    test::writeTemplate(QStringLiteral("多页.frf"), layout.arg(QStringLiteral("上次载入")));
    QVERIFY(report.loadTemplate(QStringLiteral("多页.frf"), Report::MissingTemplate::KeepLayout));
    QVERIFY(report.loadTemplate(QStringLiteral("单页.frf"), Report::MissingTemplate::KeepLayout));
    QVERIFY(report.prepare());
    QCOMPARE(report.prepared().pages.at(0).at(0).text, QStringLiteral("上次载入"));
    QCOMPARE(report.fileName(), Report::templatePath(QStringLiteral("多页.frf")));
}

void TestReportEngine::missingTemplateWithTest()
{
    test::TestAppPath home;
    QVERIFY(!Report::templateExists(QStringLiteral("权限输出.frf")));
    test::writeTemplate(QStringLiteral("权限输出.frf"), QStringLiteral("[report]\n"));
    QVERIFY(Report::templateExists(QStringLiteral("权限输出.frf")));
    QCOMPARE(Report::templatePath(QStringLiteral("权限输出.frf")), home.path() + QStringLiteral("Reports/权限输出.frf"));
}

void TestReportEngine::dataFaultsNameTheField()
{
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral(
        "[band masterData]\nheight = 5\ndataset = d\n[text]\nrect = 0 0 50 5\ntext = [d.\"Nmae\"]\n")));
    UserDataSet rows({QStringLiteral("Name")});
    const ReportResult withoutData = report.prepare();
    QVERIFY(!withoutData);
    QVERIFY2(withoutData.error().contains(QStringLiteral("第 1 行: 没有提供数据集 d")), qPrintable(withoutData.error()));
    report.setDataSource(QStringLiteral("d"), &rows);
    const ReportResult misspelt = report.prepare();
    QVERIFY(!misspelt);
    QVERIFY2(misspelt.error().contains(QStringLiteral("第 4 行: 数据集 d 中没有字段 Nmae")), qPrintable(misspelt.error()));
}

void TestReportEngine::namedObjectTextReplaced()
{
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral(
        "[band masterData]\nheight = 5\ndataset = lines\n[text Memo13]\nrect = 0 0 50 5\ntext = -\n")));
    UserDataSet lines({QStringLiteral("PasselNo")});
    lines.appendRow({QStringLiteral(" B2024 ")});
    report.setDataSource(QStringLiteral("lines"), &lines);
    QVERIFY(report.setObjectText(QStringLiteral("memo13"), QStringLiteral("[TRIM([lines.\"PasselNo\"])]")));
    QVERIFY(report.prepare());
    QCOMPARE(report.prepared().pages.at(0).at(0).text, QStringLiteral("B2024"));
    QVERIFY(!report.setObjectText(QStringLiteral("Memo99"), QStringLiteral("x")));
    QVERIFY(!report.setObjectText(QStringLiteral("Memo13"), QStringLiteral("[TRIM(]")));
}

void TestReportEngine::registeredFunctionGetsNumberText()
{
    // The function receives its argument as text: numbers in their general number text, as the
    // grids show them.
    QStringList received;
    registerAmountInWordsFunction([&received](const QString &text) {
        received.append(text);
        return QStringLiteral("词");
    });
    const ReportFunction *function = ReportFunctionRegistry::instance().find(QStringLiteral("strtormb"));
    QVERIFY(function);
    QCOMPARE(function->category, QStringLiteral("字符串"));
    QCOMPARE(function->description, QStringLiteral("STRTORMB(<String>)/把数字字符转换成人民币大写."));
    Report report;
    report.setVariable(QStringLiteral("合计"), 1234.5);
    QVERIFY(report.loadFromText(QStringLiteral(
        "[band summary]\nheight = 5\n[text]\nrect = 0 0 50 5\n"
        "text = [STRTORMB(合计)][STRTORMB(0.1+0.2)][STRTORMB('12.30')][STRTORMB(1000000000000000)]\n")));
    QVERIFY(report.prepare());
    QCOMPARE(received, (QStringList{QStringLiteral("1234.5"), QStringLiteral("0.3"), QStringLiteral("12.30"),
                                    QStringLiteral("1E15")}));
    initTestCase(); // back to the stand-in of the other cases
}

void TestReportEngine::pdfTextIsWhatWasPrinted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("font");
    // Ideographs whose glyphs the Chinese fonts share with radicals: alone, in a run that the text
    // map would write as one range, in bold and in the serif face; with Latin letters and digits.
    QTest::newRow("member list words") << QStringLiteral("客户 金额 日期 女 大写 页") << QString();
    QTest::newRow("a run of radical glyphs") << QStringLiteral("一丨丶丿乙亅二亠人儿入八冂冖") << QString();
    QTest::newRow("simplified forms") << QStringLiteral("户 见 贝 车 长 门 页 风 飞 马 鱼 鸟 麦 黄 齐 齿 龙 龟") << QString();
    QTest::newRow("bold") << QStringLiteral("客户金额 大写") << QStringLiteral(", 12, bold");
    QTest::newRow("serif") << QStringLiteral("日期 女 户口") << QStringLiteral("Noto Serif CJK SC, 12");
    QTest::newRow("with Latin and digits") << QStringLiteral("ZH01 客户 0571-88886666 金额12.50") << QString();
    // Ideographs whose glyphs the fonts share with a variant of the first extension block.
    QTest::newRow("shared with a variant") << QStringLiteral("胶囊 食 鬼 尢 幺 阿胶") << QString();
    // Every ideograph of GB2312 and every character of the templates, in each font and style.
    const QString gb2312 = test::gb2312Ideographs();
    QCOMPARE(gb2312.size(), 6763);
    const QString templates = test::templateCharacters();
    for (const QString &font : {QStringLiteral(", 6"), QStringLiteral(", 6, bold"), QStringLiteral("Noto Serif CJK SC, 6"),
                                QStringLiteral("Noto Serif CJK SC, 6, bold")}) {
        QTest::addRow("GB2312 in \"%s\"", qPrintable(font)) << gb2312 << font;
        QTest::addRow("templates in \"%s\"", qPrintable(font)) << templates << font;
    }
}

// What a PDF of ours prints is what a reader copies and searches: the characters themselves,
// not the radicals that share their glyphs.
void TestReportEngine::pdfTextIsWhatWasPrinted()
{
    QFETCH(QString, text);
    QFETCH(QString, font);
    test::TestAppPath home;
    Report report;
    QString layout = QStringLiteral("[report]\npaper = 200 290\nmargins = 0 0 0 0\n[band reportTitle]\nheight = 290\n"
                                    "[text]\nrect = 0 0 200 290\ntext = %1\n").arg(text);
    if (!font.isEmpty())
        layout += QStringLiteral("font = %1\n").arg(font);
    QVERIFY(report.loadFromText(layout));
    const QString pdf = home.path() + QStringLiteral("printed.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    const QString difference = test::firstDifference(test::pdfText(pdf), text);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A text too long for its cell prints whole on more lines, wrap on or off, in the title as in a
// record: its row grows with it, the row's other cells and frames with the row, and what follows
// starts below.
void TestReportEngine::textsPrintWhole()
{
    const QString name = QStringLiteral("复方氨酚烷胺胶囊(感康)小儿氨酚黄那敏颗粒");
    test::TestAppPath home;
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral(
        "[report]\npaper = 100 100\nmargins = 0 0 0 0\nfont = , 8\n"
        "[band reportTitle]\nheight = 6\n[text]\nrect = 0 0 20 6\ntext = 标题很长很长很长很长很长很长很长\nwrap = no\n"
        "[band masterData]\nheight = 6\ndataset = d\n"
        "[text]\nrect = 0 0 30 6\ntext = [d.\"名称\"]\nframe = all\nwrap = no\n"
        "[text]\nrect = 30 0 15 6\ntext = [d.\"数量\"]\nframe = all\nalign = right\n"
        "[frame]\nrect = 0 0 45 6\n")));
    UserDataSet rows({QStringLiteral("名称"), QStringLiteral("数量")});
    rows.appendRow({name, 2});
    rows.appendRow({QStringLiteral("维C"), 3});
    report.setDataSource(QStringLiteral("d"), &rows);
    const ReportResult prepared = report.prepare();
    QVERIFY2(prepared, qPrintable(prepared.error()));
    const PreparedPage page = report.prepared().pages.at(0); // a copy: the export prepares again
    QCOMPARE(page.size(), 7);
    const PreparedItem &title = page.at(0);
    QVERIFY2(title.text.count(QLatin1Char('\n')) >= 1, qPrintable(title.text));
    QCOMPARE(QString(title.text).remove(QLatin1Char('\n')), QStringLiteral("标题很长很长很长很长很长很长很长"));
    QVERIFY(title.rect.height() > 6.0);
    // The first row, below the title: the name on more lines, the row taller, its cells and frame as tall.
    const PreparedItem &cell = page.at(1);
    QCOMPARE(cell.rect.top(), title.rect.bottom());
    QVERIFY2(cell.text.count(QLatin1Char('\n')) >= 1, qPrintable(cell.text));
    QCOMPARE(QString(cell.text).remove(QLatin1Char('\n')), name);
    QVERIFY(cell.rect.height() > 6.0);
    QCOMPARE(page.at(2).rect.bottom(), cell.rect.bottom());
    QCOMPARE(page.at(3).rect.bottom(), cell.rect.bottom());
    // The second row starts below it, as high as the band.
    QCOMPARE(page.at(4).text, QStringLiteral("维C"));
    QCOMPARE(page.at(4).rect.top(), cell.rect.bottom());
    QCOMPARE(page.at(4).rect.height(), 6.0);

    const QString pdf = home.path() + QStringLiteral("whole.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    const QString text = test::pdfText(pdf);
    for (const PreparedItem *grown : {&title, &cell}) {
        qsizetype at = 0;
        for (const QString &line : grown->text.split(QLatin1Char('\n'))) {
            at = text.indexOf(line, at);
            QVERIFY2(at >= 0, qPrintable(line + QStringLiteral(" not in order in:\n") + text));
        }
    }
    const QString overlap = test::pdfWordsOutsideTheirCell(pdf, report.prepared().pages);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

void TestReportEngine::codesBreakFiguresShrink_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<bool>("broken"); // on more lines of its cell, the record's row growing
    QTest::newRow("a batch of 16 digits") << QVariant(QStringLiteral("2026121600012345")) << QStringLiteral("2026121600012345") << true;
    QTest::newRow("a batch of 24 characters") << QVariant(QStringLiteral("20261216A0001234567890BC"))
                                              << QStringLiteral("20261216A0001234567890BC") << true;
    QTest::newRow("a Latin 规格 of 30 characters") << QVariant(QStringLiteral("AMOXICILLIN-CAPSULES-0.25GX24S"))
                                                            << QStringLiteral("AMOXICILLIN-CAPSULES-0.25GX24S") << true;
    QTest::newRow("a quantity, smaller") << QVariant(1234567.5) << QStringLiteral("1234567.5") << false;
    QTest::newRow("an amount too wide even at 5 pt") << QVariant(987654321098765.0) << QStringLiteral("987654321098765") << true;
}

// A code wider than its cell keeps its size and breaks into lines within the cell, in a record
// and in the title alike: the band grows with them and what follows starts below. A figure wider
// than its cell prints smaller on one line, and one too wide even at 5 pt breaks into lines as a
// code does. None is cut or printed as "#" marks.
void TestReportEngine::codesBreakFiguresShrink()
{
    QFETCH(QVariant, value);
    QFETCH(QString, printed);
    QFETCH(bool, broken);
    test::TestAppPath home;
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral(
        "[report]\npaper = 100 100\nmargins = 0 0 0 0\nfont = , 8\n"
        "[band reportTitle]\nheight = 6\n[text]\nrect = 0 0 15 6\ntext = [值]\n"
        "[band masterData]\nheight = 6\ndataset = d\n"
        "[text]\nrect = 0 0 15 6\ntext = [d.\"值\"]\nframe = all\nwrap = no\n"
        "[text]\nrect = 15 0 30 6\ntext = 下一格\nframe = all\n")));
    report.setVariable(QStringLiteral("值"), value);
    UserDataSet rows({QStringLiteral("值")});
    rows.appendRow({value});
    rows.appendRow({QStringLiteral("P1")});
    report.setDataSource(QStringLiteral("d"), &rows);
    const ReportResult prepared = report.prepare();
    QVERIFY2(prepared, qPrintable(prepared.error()));
    const PreparedPage page = report.prepared().pages.at(0); // a copy: the export prepares again
    QCOMPARE(page.size(), 5);
    const PreparedItem &title = page.at(0);
    QCOMPARE(QString(title.text).remove(QLatin1Char('\n')), printed);
    QCOMPARE(title.rect.height() > 6.0, broken);
    const PreparedItem &cell = page.at(1);
    QCOMPARE(cell.rect.top(), title.rect.bottom());
    QCOMPARE(QString(cell.text).remove(QLatin1Char('\n')), printed);
    QCOMPARE(cell.text.contains(QLatin1Char('\n')), broken);
    QCOMPARE(cell.rect.height() > 6.0, broken);
    QCOMPARE(page.at(2).rect.bottom(), cell.rect.bottom());
    QCOMPARE(page.at(3).rect.top(), cell.rect.bottom());

    const QString pdf = home.path() + QStringLiteral("codes.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    const QString drawn = test::pdfDrawnText(pdf);
    QVERIFY2(drawn.count(printed) == 2, qPrintable(drawn));
    QVERIFY2(!drawn.contains(QLatin1Char('#')), qPrintable(drawn));
}

void TestReportEngine::grownTextMovesWhatLiesBelow_data()
{
    QTest::addColumn<QString>("band"); // its kind: a title grows as a record does
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("objects"); // one of them prints [值]
    QTest::addColumn<QString>("value");
    const QString code = QStringLiteral("20261216A0001234567890BC");
    const QString name = QStringLiteral("浙江省杭州市西湖区康宁大药房连锁有限公司文一路分店");
    const QString lower = QStringLiteral("[text]\nrect = 0 4 15 6\ntext = [值]\nframe = all\n"
                                         "[text]\nrect = 15 4 30 6\ntext = 旁边\nframe = all\n"
                                         "[line]\nfrom = 0 0\nto = 45 0\n");
    const QString twoRows = QStringLiteral("[text]\nrect = 0 0 15 6\ntext = [值]\nframe = all\n"
                                           "[text]\nrect = 15 0 30 6\ntext = 旁边\nframe = all\n"
                                           "[text]\nrect = 0 6 15 6\ntext = 下一行\nframe = all\n"
                                           "[text]\nrect = 15 6 30 6\ntext = 下一行右\nframe = all\n"
                                           "[line]\nfrom = 0 6\nto = 45 6\n"
                                           "[line]\nfrom = 50 0\nto = 50 12\n"
                                           "[frame]\nrect = 0 0 45 12\n");
    // A code across both rows that needs more than its height but less than the rows give it once
    // the upper one grew: it moves nothing further, wherever the band lists it.
    const QString across = QStringLiteral("[text]\nrect = 70 0 15 12\ntext = 20261216C000123456789012345\nframe = all\n");
    // Beside the grown cell, a shorter code that breaks too.
    const QString besideAndAcross = twoRows + QStringLiteral("[text]\nrect = 55 0 15 6\ntext = 20261216B00012\nframe = all\n") + across;
    for (const QString &band : {QStringLiteral("reportTitle"), QStringLiteral("masterData")}) {
        QTest::addRow("%s: a code lower in its band", qPrintable(band)) << band << 10.0 << lower << code;
        QTest::addRow("%s: a code in the upper of two rows", qPrintable(band)) << band << 12.0 << twoRows << code;
        QTest::addRow("%s: a Chinese name in the upper of two rows", qPrintable(band)) << band << 12.0 << twoRows << name;
        QTest::addRow("%s: codes beside it and across the rows", qPrintable(band)) << band << 12.0 << besideAndAcross << code;
        QTest::addRow("%s: the cell across the rows listed first", qPrintable(band)) << band << 12.0 << across + twoRows << code;
        QTest::addRow("%s: a short text", qPrintable(band)) << band << 12.0 << twoRows << QStringLiteral("维C");
    }
}

// A text that breaks onto more lines moves down everything that lies at or below its cell's foot
// by what it grows, from where the cell lies in its band: the rows below it, the band's foot and
// the band after it; cells beside it, frames and lines down to its foot grow with it, and what lies
// above it stays. A text that fits moves nothing and prints as its template has it.
void TestReportEngine::grownTextMovesWhatLiesBelow()
{
    QFETCH(QString, band);
    QFETCH(double, height);
    QFETCH(QString, objects);
    QFETCH(QString, value);
    test::TestAppPath home;
    Report report;
    QVERIFY(report.loadFromText(QStringLiteral("[report]\npaper = 100 100\nmargins = 0 0 0 0\nfont = , 8\n"
                                               "[band %1]\nheight = %2\n%3"
                                               "[band summary]\nheight = 6\n[text]\nrect = 0 0 45 6\ntext = 之后\n")
                                    .arg(band)
                                    .arg(height)
                                    .arg(objects)));
    report.setVariable(QStringLiteral("值"), value);
    const ReportResult prepared = report.prepare();
    QVERIFY2(prepared, qPrintable(prepared.error()));
    const QList<ReportObject> &laid = report.layout().bands.at(0).objects;
    const PreparedPage page = report.prepared().pages.at(0); // a copy: the export prepares again
    QCOMPARE(page.size(), laid.size() + 1);

    qsizetype at = 0; // the value's cell
    while (at < laid.size() && QString(page.at(at).text).remove(QLatin1Char('\n')) != value)
        ++at;
    QVERIFY(at < laid.size());
    const PreparedItem &cell = page.at(at);
    double needed = 0; // the height of the value's lines
    ReportPainter::textLines(value, cell.font, laid.at(at).rect.width(), false, &needed);
    const double foot = laid.at(at).rect.bottom();
    const double growth = std::max(needed - laid.at(at).rect.height(), 0.0);
    QCOMPARE(cell.text.contains(QLatin1Char('\n')), growth > 0);
    const auto moved = [&](double y) { return y >= foot ? y + growth : y; };
    for (qsizetype i = 0; i < laid.size(); ++i) {
        const ReportObject &object = laid.at(i);
        const PreparedItem &item = page.at(i);
        if (i != at && object.kind == ReportObject::Kind::Text) { // the value alone decides the growth
            double need = 0;
            ReportPainter::textLines(QString(item.text).remove(QLatin1Char('\n')), item.font, object.rect.width(), false, &need);
            QVERIFY2(need <= moved(object.rect.bottom()) - moved(object.rect.top()), qPrintable(item.text));
        }
        if (object.kind == ReportObject::Kind::Line) {
            QCOMPARE(item.line.y1(), moved(object.line.y1()));
            QCOMPARE(item.line.y2(), moved(object.line.y2()));
        } else {
            QCOMPARE(item.rect.top(), moved(object.rect.top()));
            QCOMPARE(item.rect.bottom(), moved(object.rect.bottom()));
        }
        if (!item.text.contains(QLatin1Char('\n')))
            QCOMPARE(item.wrap, object.wrap);
    }
    QCOMPARE(page.last().rect.top(), height + growth);

    const QString pdf = home.path() + QStringLiteral("rows.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    QVERIFY2(test::pdfDrawnText(pdf).contains(value), qPrintable(test::pdfDrawnText(pdf)));
    const QString overlap = test::pdfWordsOutsideTheirCell(pdf, report.prepared().pages);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

QWN_TEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
