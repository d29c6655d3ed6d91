#include "platform/dialogs/DialogFileKinds.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/PrintDialog.h"
#include "platform/dialogs/PrintFile.h"
#include "os/HeldFiles.h"
#include "platform/services/MessageService.h"
#include "tests/support/HeldSet.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/UserHome.h"
#include "tests/support/widgets/ModalCloser.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

namespace {

// Waits until the model has listed the folder, each file with its kind: the kinds are what Qt's
// own provider opens a file for.
bool listed(QFileSystemModel *files, const QString &folder, int count)
{
    return QTest::qWaitFor([&] {
        const QModelIndex parent = files->index(folder);
        if (files->rowCount(parent) < count)
            return false;
        for (int row = 0; row < files->rowCount(parent); ++row) {
            if (files->type(files->index(row, 0, parent)).isEmpty())
                return false;
        }
        return true;
    });
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listingKeepsTheSetsLocks_data();
    void listingKeepsTheSetsLocks();
    void offersAPrintToAFile();
    void printToAFile_data();
    void printToAFile();
    void printNameCompletionKeepsTheSetsLocks();
    void printBrowsesWithTheProgramsDialog();
    void printsToAFileThroughTheDoor_data();
    void printsToAFileThroughTheDoor();
};

void TestFileDialogs::listingKeepsTheSetsLocks_data()
{
    // Names that do not tell a kind, so that Qt's own provider would read the file to tell it.
    QTest::addColumn<QString>("alias"); // the set's file by another name in a folder of the test's
                                        // (empty: the data folder itself)
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("the data folder") << QString() << false;
    QTest::newRow("another name of the set's file") << QStringLiteral("shop") << false;
    QTest::newRow("a symbolic link to it") << QStringLiteral("shop") << true;
}

// Where the server runs inside the client, a dialog showing a folder that holds a set's file,
// under any name, leaves the set's locks: it is Qt's own dialog, and it tells kinds without
// opening a held file.
void TestFileDialogs::listingKeepsTheSetsLocks()
{
    QFETCH(QString, alias);
    QFETCH(bool, symbolic);
    const test::HeldSet set;
    QTemporaryDir elsewhere;
    QString folder = set.dataFolder();
    if (!alias.isEmpty()) {
        folder = elsewhere.path();
        QVERIFY(set.name(elsewhere.filePath(alias), symbolic));
    }
    FileDialog dialog(nullptr, QStringLiteral("另存为"));
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    dialog.setDirectory(folder);
    dialog.show();
    auto *files = dialog.findChild<QFileSystemModel *>();
    QVERIFY(files);
    QVERIFY(listed(files, folder, alias.isEmpty() ? 2 : 1));
    QVERIFY(set.keepsOthersOff());
}

// 打印 runs Qt's own check of the printer's options with the file's part left out, through a
// private slot of Qt's dialog. Where this Qt's dialog has no such slot (or is laid out otherwise),
// the dialog offers no print to a file rather than one that 打印 accepts unchecked; this test
// fails with the reason the dialog logs.
void TestFileDialogs::offersAPrintToAFile()
{
    QPrinter printer;
    PrintDialog dialog(&printer, nullptr);
    QVERIFY2(dialog.whyNoPrintToFile().isEmpty(), qPrintable(dialog.whyNoPrintToFile()));
    QVERIFY(dialog.testOption(QAbstractPrintDialog::PrintToFile));
}

void TestFileDialogs::printToAFile_data()
{
    QTest::addColumn<QString>("name");     // in the home folder
    QTest::addColumn<bool>("relative");    // typed without its folder; else with the home folder's
    QTest::addColumn<QString>("existing"); // "file", "folder", "hard" or "symbolic" link to the set's file, or nothing
    QTest::addColumn<int>("answer");       // to the question whether to replace it; 0: none asked
    QTest::addColumn<QString>("refusal");  // what 打印 says, the dialog staying open; empty: it takes the name
    const QString directory = QStringLiteral("%1 is a directory.\nPlease choose a different file name.");
    QTest::newRow("a new file") << "new.pdf" << false << "" << 0 << "";
    QTest::newRow("an existing file, replaced") << "old.pdf" << false << "file" << int(MsgYes) << "";
    QTest::newRow("an existing file, kept") << "old.pdf" << false << "file" << int(MsgNo) << "";
    QTest::newRow("a folder") << "folder" << false << "folder" << 0 << directory;
    QTest::newRow("another name of the set's file") << "held.pdf" << false << "hard" << 0 << "held";
    QTest::newRow("a symbolic link to it") << "held.pdf" << false << "symbolic" << 0 << "held";
    QTest::newRow("another name of it, typed without its folder") << "held.pdf" << true << "hard" << 0 << "held";
}

// 打印 weighs a print to a file's name without opening it: the printer gets the name to be
// written through HeldFiles, a set's file is refused under any name and keeps its locks. A name
// without a folder is in the home folder, as the printer takes it.
void TestFileDialogs::printToAFile()
{
    QFETCH(QString, name);
    QFETCH(bool, relative);
    QFETCH(QString, existing);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    const test::HeldSet set;
    QTemporaryDir home;
    const test::UserHome userHome(home.path());
    test::ScriptedAnswerer messages;
    if (answer)
        messages.answer(answer);
    const QString path = home.filePath(name);
    if (existing == QLatin1String("file"))
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    else if (existing == QLatin1String("folder"))
        QVERIFY(QDir(home.path()).mkdir(name));
    else if (!existing.isEmpty())
        QVERIFY(set.name(path, existing == QLatin1String("symbolic")));
    const QByteArray before = set.bytes();

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(home.filePath(QStringLiteral("proposed.pdf")));
    PrintDialog dialog(&printer, nullptr);
    dialog.show();
    dialog.findChild<QLineEdit *>(QStringLiteral("filename"))->setText(relative ? name : path);
    const test::ModalCloser closer; // a box of the dialog's own, past the program's messages
    dialog.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly)->button(QDialogButtonBox::Ok)->click();

    QCOMPARE(closer.opened(), QStringList());
    const bool taken = refusal.isEmpty() && answer != MsgNo;
    QCOMPARE(dialog.isVisible(), !taken);
    QCOMPARE(dialog.result(), taken ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (taken)
        QCOMPARE(printer.outputFileName(), path);
    if (refusal == QLatin1String("held"))
        QCOMPARE(messages.texts(), QStringList{HeldFiles::pickedFileText(path)});
    else if (!refusal.isEmpty())
        QCOMPARE(messages.texts(), QStringList{QPrintDialog::tr(qPrintable(refusal)).arg(path)});
    else
        QCOMPARE(messages.texts().size(), answer ? 1 : 0);
    // Nothing is written before the print: a new name stays free, an existing file as it was.
    QCOMPARE(QFileInfo::exists(path), !existing.isEmpty());
    if (existing == QLatin1String("file"))
        QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(set.bytes(), before);
    QVERIFY(set.keepsOthersOff());
}

// The name box completes what is typed from the folders it lists; a folder holding a set's file
// is listed as the program's dialog lists it.
void TestFileDialogs::printNameCompletionKeepsTheSetsLocks()
{
    const test::HeldSet set;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    PrintDialog dialog(&printer, nullptr);
    dialog.show();
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    name->clear();
    name->setFocus();
    QTest::keyClicks(name, set.dataFolder() + QStringLiteral("/sh"));
    auto *files = qobject_cast<QFileSystemModel *>(name->completer()->model());
    QVERIFY(files);
    QVERIFY(listed(files, set.dataFolder(), 2));
    QVERIFY(set.keepsOthersOff());
}

// 浏览 picks the file in the program's file dialog, and chooses the print to a file for it.
void TestFileDialogs::printBrowsesWithTheProgramsDialog()
{
    QTemporaryDir folder;
    const QString picked = folder.filePath(QStringLiteral("picked.pdf"));
    QPrinter printer;
    PrintDialog dialog(&printer, nullptr);
    dialog.show();
    auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
    printers->setCurrentIndex(0);
    bool programs = false;
    test::answerNextFileDialog(picked, [&](QFileDialog *files) {
        programs = files->testOption(QFileDialog::DontUseNativeDialog)
                   && dynamic_cast<DialogFileKinds *>(files->iconProvider());
    });
    dialog.findChild<QAbstractButton *>(QStringLiteral("fileBrowser"))->click();
    QVERIFY(programs);
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("filename"))->text(), picked);
    QCOMPARE(printers->currentIndex(), printers->count() - 1);
    QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("filename"))->isEnabled());
}

void TestFileDialogs::printsToAFileThroughTheDoor_data()
{
    QTest::addColumn<bool>("held");      // the named file is another name of a set's file
    QTest::addColumn<bool>("painted");   // whether the pages were drawn
    QTest::addColumn<QString>("reason"); // why not, as the painter tells it; empty: it tells none
    QTest::addColumn<QString>("told");   // "held", "unwritable", the reason, or nothing
    QTest::newRow("printed") << false << true << QString() << QString();
    QTest::newRow("not printed, why told") << false << false << QStringLiteral("不能开始第 2 页") << QStringLiteral("不能开始第 2 页");
    QTest::newRow("not printed, no why") << false << false << QString() << QStringLiteral("unwritable");
    QTest::newRow("another name of the set's file") << true << true << QString() << QStringLiteral("held");
}

// A print to a file is drawn aside and put in the named place whole through HeldFiles; what went
// wrong is told as the painter knows it, else as a file that cannot be written, and the printer
// names the user's file again, so that the next print proposes it.
void TestFileDialogs::printsToAFileThroughTheDoor()
{
    QFETCH(bool, held);
    QFETCH(bool, painted);
    QFETCH(QString, reason);
    QFETCH(QString, told);
    const test::HeldSet set;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("清单.pdf"));
    if (held)
        QVERIFY(set.name(path, false));
    const QByteArray before = set.bytes();
    QPrinter printer;
    printer.setOutputFileName(path);
    QString drawnOn;
    const QString failed = PrintFile::print(printer, [&](QPrinter &aside, QString *why) {
        drawnOn = aside.outputFileName();
        if (!painted) {
            if (!reason.isEmpty())
                *why = reason;
            return false;
        }
        QPainter painter(&aside);
        painter.drawText(QPointF(100, 100), QStringLiteral("阿莫西林胶囊"));
        return true;
    });

    const QString expected = told == QLatin1String("held")         ? HeldFiles::pickedFileText(path)
                             : told == QLatin1String("unwritable") ? PrintFile::unwritableMessage(path)
                                                                   : told;
    QCOMPARE(failed, expected);
    QVERIFY(!drawnOn.isEmpty() && drawnOn != path);
    QCOMPARE(printer.outputFileName(), path);
    QCOMPARE(PrintFile::target(printer), path);
    QCOMPARE(QFileInfo::exists(path), held || failed.isEmpty());
    if (failed.isEmpty())
        QVERIFY(QFile(path).size() > 0);
    QCOMPARE(set.bytes(), before);
    QVERIFY(set.keepsOthersOff());
}

QWN_TEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
