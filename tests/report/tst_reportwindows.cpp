/*
 * Drives the report windows as a user would: paging and zooming the preview, saving and printing
 * to PDF, showing a preview in an MDI area, editing and saving in the designer, and refusing a
 * held set's file under any of its names. Every test but the designer one loads the inline kLines
 * template over the ten-row m_rows set, which init refills before each test. Message boxes are
 * recorded by ScriptedAnswerer, and the print dialog is answered by answerNextPrintDialog, so no
 * test waits for a user.
 */
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPreview.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/HeldSet.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/UserHome.h"
#include "tests/support/widgets/ModalDriver.h"
#include "platform/report/UserDataSet.h"
#include "os/HeldFiles.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QTest>

using namespace qwn;

namespace {

// Ten 25 mm lines on 100 mm pages: four a page, three pages.
const char *const kLines = "[report]\ntitle = 行清单\npaper = 100 100\nmargins = 0 0 0 0\n"
                           "[band masterData]\nheight = 25\ndataset = d\n[text]\nrect = 0 0 100 25\ntext = [标题]行[d.\"n\"]\n";

} // namespace

class TestReportWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void previewPagesAndZoom();
    void previewInMdiArea();
    void printToAFile_data();
    void printToAFile();
    void designerShowsEditsAndSaves();
    void heldSetIsNeitherReadNorWritten_data();
    void heldSetIsNeitherReadNorWritten();

private:
    // The one column n matches the d."n" field in kLines. The set is shared by every test, and the
    // reports only hold a pointer to it.
    UserDataSet m_rows{QStringList{QStringLiteral("n")}};
};

void TestReportWindows::init()
{
    // QtTest calls init before each test function and each data row, so the clear keeps rows from
    // piling up across runs.
    m_rows.clear();
    for (int i = 1; i <= 10; ++i)
        m_rows.appendRow({i});
}

void TestReportWindows::previewPagesAndZoom()
{
    test::TestAppPath home;
    Report report;
    report.setDataSource(QStringLiteral("d"), &m_rows);
    // 标题 prefixes every line, so the tenth line prints as 甲行10.
    report.setVariable(QStringLiteral("标题"), QStringLiteral("甲"));
    QVERIFY(report.loadFromText(QString::fromUtf8(kLines)));
    QVERIFY(report.prepare());
    // An unparented preview, owned by the unique_ptr and freed at the end of the test.
    std::unique_ptr<ReportPreview> preview(report.createPreview(nullptr));
    preview->show();
    // Ten rows at four a page: 4 + 4 + 2 gives three pages.
    QCOMPARE(preview->pageCount(), 3);
    auto trigger = [&](const char *name) { preview->findChild<QAction *>(QString::fromLatin1(name))->trigger(); };
    auto pageLabel = [&] { return preview->findChild<QLabel *>(QStringLiteral("pageLabel"))->text().trimmed(); };
    // The label counts from 1 while currentPage counts from 0. After two nextPage triggers,
    // currentPage is 2 and the label would read 第 3 / 3 页.
    QCOMPARE(pageLabel(), QStringLiteral("第 1 / 3 页"));
    trigger("nextPage");
    trigger("nextPage");
    QCOMPARE(preview->currentPage(), 2);
    trigger("lastPage");
    trigger("nextPage"); // stays on the last page
    QCOMPARE(pageLabel(), QStringLiteral("第 3 / 3 页"));
    trigger("firstPage");
    trigger("previousPage");
    QCOMPARE(preview->currentPage(), 0);

    auto *zoom = preview->findChild<QComboBox *>(QStringLiteral("zoom"));
    const QSize atFull = preview->pageView()->sizeHint();
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    QCOMPARE(preview->zoom(), 2.0);
    // At 200% the view must be more than one and a half times wider than at 100%, a bound that
    // leaves room for fixed margins around the page.
    QVERIFY(preview->pageView()->sizeHint().width() > atFull.width() * 3 / 2);

    const QString pdf = home.path() + QStringLiteral("preview.pdf");
    QVERIFY(preview->saveAsPdf(pdf));
    QCOMPARE(test::pdfPageCount(pdf), 3);
    QVERIFY(test::pdfText(pdf).contains(QStringLiteral("甲行10")));
    // A folder that does not exist: the failure is said, naming the file, and stays in the status line.
    test::ScriptedAnswerer messages;
    QVERIFY(!preview->saveAsPdf(home.path() + QStringLiteral("无此目录/x.pdf")));
    QVERIFY(!preview->findChild<QLabel *>(QStringLiteral("status"))->text().isEmpty());
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().constFirst().contains(home.path() + QStringLiteral("无此目录/x.pdf")));
}

void TestReportWindows::previewInMdiArea()
{
    QMdiArea area;
    area.show();
    Report report;
    report.setDataSource(QStringLiteral("d"), &m_rows);
    // An empty title still prepares, so each line prints as just 行 and its number.
    report.setVariable(QStringLiteral("标题"), QString());
    QVERIFY(report.loadFromText(QString::fromUtf8(kLines)));
    QVERIFY(report.previewInMdiArea(&area));
    QCOMPARE(area.subWindowList().size(), 1);
    QMdiSubWindow *window = area.subWindowList().at(0);
    // The subwindow takes the report's title from kLines.
    QCOMPARE(window->windowTitle(), QStringLiteral("行清单"));
    QVERIFY(qobject_cast<ReportPreview *>(window->widget()));
    // The QPointer turns null once the subwindow is deleted. QTRY_VERIFY keeps polling because the
    // deletion can come after the close returns.
    QPointer<QMdiSubWindow> guard(window);
    window->widget()->findChild<QAction *>(QStringLiteral("close"))->trigger();
    QTRY_VERIFY(guard.isNull()); // freed when closed

    // A report that cannot be prepared opens nothing and says why.
    report.removeDataSource(QStringLiteral("d"));
    const ReportResult failed = report.previewInMdiArea(&area);
    QVERIFY(!failed);
    QVERIFY(failed.error().contains(QStringLiteral("没有提供数据集 d")));
    QCOMPARE(area.subWindowList().size(), 0);
}

void TestReportWindows::printToAFile_data()
{
    // An empty value accepts the name the dialog proposes. Otherwise the typed path is joined to
    // the test's folder.
    QTest::addColumn<QString>("typed"); // over the proposed name; empty keeps it
    QTest::newRow("the proposed name") << QString();
    QTest::newRow("a folder that does not exist") << QStringLiteral("无此目录/x.pdf");
}

// The print dialog proposes a file named after the report in the user's documents folder (its
// title "客户/会员清单" names no folder); a print there is written and searchable, and one to a file
// that cannot be written is said, naming the file.
void TestReportWindows::printToAFile()
{
    QFETCH(QString, typed);
    test::TestAppPath home;
    test::ScriptedAnswerer messages;
    const test::UserHome userHome(home.path());
    Report report;
    report.setDataSource(QStringLiteral("d"), &m_rows);
    report.setVariable(QStringLiteral("标题"), QStringLiteral("甲"));
    // The '/' in the title is not taken as a folder: it becomes '_' in the proposed name,
    // 客户_会员清单.pdf.
    QVERIFY(report.loadFromText(QString::fromUtf8(kLines).replace(QStringLiteral("行清单"), QStringLiteral("客户/会员清单"))));
    QVERIFY(report.prepare());
    std::unique_ptr<ReportPreview> preview(report.createPreview(nullptr));
    preview->show();
    QString proposed;
    const QString path = typed.isEmpty() ? QString() : home.path() + typed;
    // proposed receives the file name the dialog offered, whatever path is then answered.
    test::answerNextPrintDialog(path, &proposed);
    preview->findChild<QAction *>(QStringLiteral("print"))->trigger();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(proposed, QDir(documents).filePath(QStringLiteral("客户_会员清单.pdf")));
    if (path.isEmpty()) {
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(test::pdfPageCount(proposed), 3);
        QVERIFY(test::pdfText(proposed).contains(QStringLiteral("甲行10")));
    } else {
        // The exact message names the path, and no partial file is left there.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("文件无法保存: ") + path});
        QVERIFY(!QFile::exists(path));
    }
}

void TestReportWindows::designerShowsEditsAndSaves()
{
    test::TestAppPath home;
    // The template is written under its name so that the designer opens it by its template path.
    test::writeTemplate(QStringLiteral("行清单.frf"), QString::fromUtf8(kLines));
    Report report;
    report.setDataSource(QStringLiteral("d"), &m_rows);
    report.setVariable(QStringLiteral("标题"), QStringLiteral("乙"));
    QVERIFY(report.loadTemplate(QStringLiteral("行清单.frf"), Report::MissingTemplate::Fail));

    ReportDesigner designer(&report);
    designer.show();
    QCOMPARE(designer.path(), Report::templatePath(QStringLiteral("行清单.frf")));
    QCOMPARE(designer.pageView()->report().pages.size(), 3);
    // The designer prepares its own pages: the first item of page one is the first line, 乙行1.
    QCOMPARE(designer.pageView()->report().pages.at(0).at(0).text, QStringLiteral("乙行1"));

    // The functions and the report's variables are offered for inserting.
    auto *lists = designer.findChild<QTreeWidget *>(QStringLiteral("functions"));
    // The tree offers the report's variables alongside the functions, so 标题 appears in it.
    QVERIFY(!lists->findItems(QStringLiteral("标题"), Qt::MatchRecursive).isEmpty());
    QVERIFY(!lists->findItems(QStringLiteral("TRIM(<String>)/去掉字符串前后的空格."), Qt::MatchRecursive).isEmpty());

    // Taller lines: the pages follow the text.
    QString text = designer.editor()->toPlainText();
    // 50 mm lines on a 100 mm page fit two a page, so ten rows need five pages.
    text.replace(QStringLiteral("height = 25"), QStringLiteral("height = 50"));
    designer.editor()->setPlainText(text);
    designer.refresh();
    QCOMPARE(designer.pageView()->report().pages.size(), 5);
    // Refreshing the designer changes only its own view. The report still prepares the three pages
    // of the loaded template.
    QCOMPARE(report.prepare().ok(), true);
    QCOMPARE(report.prepared().pages.size(), 3); // the report keeps its layout until saved

    // A fault shows in the status line and leaves the pages shown.
    designer.editor()->setPlainText(text + QStringLiteral("[band nothing]\n"));
    designer.refresh();
    QVERIFY2(designer.status().contains(QStringLiteral("未知的带区类型")), qPrintable(designer.status()));
    QCOMPARE(designer.pageView()->report().pages.size(), 5);

    designer.editor()->setPlainText(text);
    // Saving writes the editor text to the template file, and afterwards the report itself
    // prepares the new five-page layout.
    QVERIFY(designer.save());
    QFile file(Report::templatePath(QStringLiteral("行清单.frf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), text);
    QVERIFY(report.prepare());
    QCOMPARE(report.prepared().pages.size(), 5);
}

void TestReportWindows::heldSetIsNeitherReadNorWritten_data()
{
    // Where the server runs inside the client, the file a user picks may be the set's own file
    // under some name.
    QTest::addColumn<QString>("sink");   // "pdf" (保存为PDF), "print" to a file, "template" read, "designer" save
    // An empty value makes the picked file the set's own file, with no other name made for it.
    QTest::addColumn<QString>("picked"); // in the test's folder; empty: the set's own file
    QTest::addColumn<bool>("symbolic");  // picked is a symbolic link to the set's file; else another name of it
    QTest::addColumn<bool>("refused");
    QTest::newRow("a PDF over the set's own file") << "pdf" << "" << false << true;
    QTest::newRow("a PDF over another name of it") << "pdf" << "held.pdf" << false << true;
    // Writing replaces a symbolic link rather than its target, so a PDF there is allowed. A
    // template read through the same kind of link is still refused.
    QTest::newRow("a PDF over a symbolic link to it, which it replaces") << "pdf" << "held.pdf" << true << false;
    QTest::newRow("a print to another name of it") << "print" << "held.pdf" << false << true;
    QTest::newRow("a template read from another name of it") << "template" << "held.frf" << false << true;
    QTest::newRow("a template read through a symbolic link to it") << "template" << "held.frf" << true << true;
    QTest::newRow("a template saved over another name of it") << "designer" << "held.frf" << false << true;
    QTest::newRow("a template saved over a symbolic link to it, which it replaces") << "designer" << "held.frf" << true << false;
}

// The set is neither read nor written, it keeps its lock, and the user is told why.
void TestReportWindows::heldSetIsNeitherReadNorWritten()
{
    QFETCH(QString, sink);
    QFETCH(QString, picked);
    QFETCH(bool, symbolic);
    QFETCH(bool, refused);
    test::TestAppPath home;
    test::ScriptedAnswerer messages;
    // The held set lives for the whole test and holds its file locked against others.
    const test::HeldSet set;
    const QString file = picked.isEmpty() ? set.file() : home.path() + picked;
    // Makes the picked name refer to the set's file, either as a symbolic link or as another name
    // of the same file.
    if (!picked.isEmpty())
        QVERIFY(set.name(file, symbolic));
    // The set's bytes before the attempt. They must be unchanged afterwards, whether or not the
    // attempt was refused.
    const QByteArray before = set.bytes();

    Report report;
    report.setDataSource(QStringLiteral("d"), &m_rows);
    report.setVariable(QStringLiteral("标题"), QStringLiteral("甲"));
    QVERIFY(report.loadFromText(QString::fromUtf8(kLines)));
    QVERIFY(report.prepare());
    QString refusal;
    if (sink == QLatin1String("template")) {
        refusal = report.loadFromFile(file, Report::MissingTemplate::Fail).error();
    } else if (sink == QLatin1String("designer")) {
        ReportDesigner designer(&report, file);
        // The designer opened on the set's file shows an empty editor, having read none of it.
        QVERIFY(designer.editor()->toPlainText().isEmpty());
        designer.editor()->setPlainText(QString::fromUtf8(kLines));
        // save reports false exactly when the write is refused.
        QCOMPARE(designer.save(), !refused);
    } else {
        std::unique_ptr<ReportPreview> preview(report.createPreview(nullptr));
        preview->show();
        if (sink == QLatin1String("pdf")) {
            QCOMPARE(preview->saveAsPdf(file), !refused);
        } else {
            QString proposed;
            test::answerNextPrintDialog(file, &proposed);
            preview->findChild<QAction *>(QStringLiteral("print"))->trigger();
        }
    }
    // A refused read gives its reason as the load error. The other sinks give it as the first
    // message shown.
    if (refusal.isEmpty() && !messages.texts().isEmpty())
        refusal = messages.texts().constFirst();

    // Every refusal gives the same text for the picked file, and an allowed write gives no message
    // at all.
    QCOMPARE(refusal, refused ? HeldFiles::pickedFileText(file) : QString());
    if (!refused) {
        // When allowed, the symbolic link has been replaced by a real, non-empty file.
        QVERIFY(!QFileInfo(file).isSymLink());
        QVERIFY(QFileInfo(file).size() > 0);
    }
    QCOMPARE(set.bytes(), before);
    // The set still keeps others off its file after the attempt.
    QVERIFY(set.keepsOthersOff());
}

QWN_TEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
