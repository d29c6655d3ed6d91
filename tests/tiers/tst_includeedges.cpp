#include "tests/tiers/FileDoors.h"
#include "tests/tiers/IncludeEdges.h"
#include "tests/tiers/SqlDoors.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using qwn::test::FileDoors;
using qwn::test::HeaderFolders;
using qwn::test::IncludeEdges;
using qwn::test::SqlDoors;
using qwn::test::sourcesMatching;

namespace {

// The folders as the build links them into the libraries' include trees.
HeaderFolders projectFolders()
{
    return HeaderFolders(QStringLiteral(QWN6100_HEADER_FOLDERS));
}

void writeFile(const QString &root, const QString &path, const QByteArray &text)
{
    QVERIFY(QDir(root).mkpath(QFileInfo(path).path()));
    QFile file(root + QLatin1Char('/') + path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestIncludeEdges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rule_data();
    void rule();
    void everySourceFolderHasATier();
    void projectKeepsItsTiers();
    void sourcesIncludeTheirOwnHeaderFirst();
    void subfoldersIncludedByTheSubsystemName();
    void sqlEngineNamesNoBusinessTable();
    void windowsChangeNoTable();
    void projectWindowsChangeNoTable();
    void typedSqlEntersOnlyWhereAUserOrScriptWritesIt();
    void theServerOpensFilesOnlyPastItsHeldSets();
    void whatTheFileChecksFind();
    void theProgramOpensFilesThroughTheDoor();
    void fileDialogsAreBuiltOneWay();
    void everyTestRunsGuarded();
};

void TestIncludeEdges::rule_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("server checks passwords with the shared hash") << "server/UserCheck.cpp"
                                                                 << "passwordhash/PasswordHash.h" << true;
    QTest::newRow("server uses no other login code") << "server/UserCheck.cpp" << "common/login/LoginState.h" << false;
    QTest::newRow("same tier") << "data/ClientDataSet.cpp" << "data/Field.h" << true;
    QTest::newRow("downward, transitively") << "app/TfrmMain.cpp" << "os/AppPath.h" << true;
    QTest::newRow("grid reads no shared routine") << "platform/grid/GridColors.cpp" << "common/IniFile.h" << false;
    QTest::newRow("grid uses the message service") << "platform/grid/DataGrid.cpp"
                                                    << "platform/services/MessageService.h" << true;
    QTest::newRow("widget-free code uses no shared dialog") << "common/OperationLog.cpp"
                                                           << "common/widgets/TMsgShowFrm.h" << false;
    QTest::newRow("data layer source runs the server") << "data/InProcessTransport.cpp" << "server/AppServer.h"
                                                        << true;
    QTest::newRow("data layer header shows no server") << "data/SocketConnection.h" << "server/AppServer.h" << false;
    QTest::newRow("the server stays private to the data layer") << "common/OperationLog.cpp"
                                                                << "server/AppServer.h" << false;
    QTest::newRow("upward: server to data") << "server/Session.cpp" << "data/ClientDataSet.h" << false;
    QTest::newRow("operating system uses none") << "os/AppPath.cpp" << "wire/Frame.h" << false;
    QTest::newRow("operating system uses no platform service") << "os/AppPath.cpp"
                                                             << "platform/services/MessageService.h" << false;
    QTest::newRow("the password hash uses no login code") << "passwordhash/PasswordHash.cpp"
                                                         << "common/login/LoginState.h" << false;
    QTest::newRow("the money rule uses nothing above it") << "money/Money.cpp" << "data/NumberText.h" << false;
    QTest::newRow("the voice companion speaks through the device tier") << "voice/VoiceCompanionServer.cpp"
                                                                       << "platform/devices/VoiceCompanion.h" << true;
    QTest::newRow("the voice companion uses no window") << "voice/VoiceCompanionServer.cpp"
                                                        << "common/widgets/TMsgShowFrm.h" << false;
    QTest::newRow("later subsystem uses an earlier one") << "selling/Checkout.cpp" << "masterdata/Goods.h" << true;
    QTest::newRow("earlier subsystem never a later one") << "purchasing/Order.cpp" << "selling/Checkout.h" << false;
    QTest::newRow("no subsystem uses the shell") << "gsp/Records.cpp" << "app/TfrmMain.h" << false;
    QTest::newRow("nothing includes tests") << "common/Pinyin.cpp" << "tests/support/TestAppPath.h" << false;
    QTest::newRow("tests include anything") << "tests/app/tst_startup.cpp" << "app/TfrmMain.h" << true;
}

void TestIncludeEdges::rule()
{
    QFETCH(QString, file);
    QFETCH(QString, header);
    QFETCH(bool, allowed);
    QCOMPARE(IncludeEdges::allowed(file, header), allowed);
}

// A folder no tier owns would have its includes go unchecked.
void TestIncludeEdges::everySourceFolderHasATier()
{
    const QStringList found = IncludeEdges::foldersWithoutTier(QStringLiteral(QWN6100_SOURCE_DIR));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestIncludeEdges::projectKeepsItsTiers()
{
    const QStringList violations = IncludeEdges::violations(QStringLiteral(QWN6100_SOURCE_DIR), projectFolders());
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
}

// What lets the libraries' build stand in for a compile of each header on its own.
void TestIncludeEdges::sourcesIncludeTheirOwnHeaderFirst()
{
    const QStringList found = IncludeEdges::ownHeaderFirst(QStringLiteral(QWN6100_SOURCE_DIR), projectFolders());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// A subsystem's logic and windows sit in subfolders, and both are included by the subsystem's
// name: the checks find the header in either subfolder, and hold a source to its own header by
// that name, the only one its library's build can see.
void TestIncludeEdges::subfoldersIncludedByTheSubsystemName()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString root = tree.path();
    writeFile(root, QStringLiteral("selling/logic/Receipt.h"), "#pragma once\n");
    writeFile(root, QStringLiteral("selling/logic/Receipt.cpp"), "#include \"selling/Receipt.h\"\n");
    writeFile(root, QStringLiteral("selling/logic/Pick.h"), "#pragma once\n");
    writeFile(root, QStringLiteral("selling/logic/Pick.cpp"), "#include \"selling/logic/Pick.h\"\n");
    writeFile(root, QStringLiteral("selling/windows/Till.h"), "#pragma once\n#include \"selling/Receipt.h\"\n");
    writeFile(root, QStringLiteral("selling/windows/Till.cpp"),
              "#include \"selling/Till.h\"\n#include \"selling/Gone.h\"\n");
    writeFile(root, QStringLiteral("purchasing/logic/Order.cpp"), "#include \"selling/Till.h\"\n");

    HeaderFolders folders;
    for (const char *folder : {"selling/logic", "selling/windows"})
        folders.add(QLatin1String(folder), QStringLiteral("selling"));
    folders.add(QStringLiteral("purchasing/logic"), QStringLiteral("purchasing"));

    QCOMPARE(IncludeEdges::violations(root, folders),
             QStringList({QStringLiteral("purchasing/logic/Order.cpp: selling/Till.h"),
                          QStringLiteral("selling/windows/Till.cpp: selling/Gone.h (no such header)")}));
    QCOMPARE(IncludeEdges::ownHeaderFirst(root, folders),
             QStringList{QStringLiteral("selling/logic/Pick.cpp: first include is not selling/Pick.h")});
}

// The engine serves every account set alike; what a table means belongs to its subsystem.
void TestIncludeEdges::sqlEngineNamesNoBusinessTable()
{
    const QString root = QStringLiteral(QWN6100_SOURCE_DIR);
    QVERIFY(IncludeEdges::businessTables(root).contains(QStringLiteral("UserInfo")));
    QStringList named = IncludeEdges::tablesNamedIn(root, QStringLiteral("server/sql"));
    // Still named: the authorizer's guard of the password column, of the users, rights and
    // system-password tables, and of the catalogue a session reads before its logon.
    for (const char *table : {"UserInfo", "UserOperation", "SysPass", "quorvaneDrugDB"})
        named.removeAll(QStringLiteral("ClientAccess.cpp: ") + QLatin1String(table));
    QVERIFY2(named.isEmpty(), qPrintable(named.join(QLatin1Char('\n'))));
}

// What the check finds in a window and what it leaves: statements changing a table, however
// written, and the calls that run one; not reads, messages, comments or logic classes.
void TestIncludeEdges::windowsChangeNoTable()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString root = tree.path();
    writeFile(root, QStringLiteral("selling/windows/Till.cpp"),
              "// delete from SaleTemp happens in the logic\n"
              "void a() { show(\"删除这一行吗？\"); open(\"Select * from PayWay order by id\"); }\n"
              "/* update SaleTemp set x = 1 */\n"
              "const char *b = \"delete SaleTemp where id=\";\n"
              "QString c = QStringLiteral(\"Insert \" \"into Log values (1)\");\n"
              "void d() { connection.execute(kCommand, sql); }\n"
              "void e() { TransactionScope scope(connection); }\n"
              "QString f = \"select 1 \" \"update Drug  set Price=2\";\n"
              "QString g = \"来自 \\\" update 的提示\";\n");
    writeFile(root, QStringLiteral("selling/logic/TillBill.cpp"),
              "void p() { connection.execute(kCommand, \"delete from SaleTemp\"); }\n");
    QCOMPARE(IncludeEdges::writesInWindows(root),
             QStringList({QStringLiteral("selling/windows/Till.cpp:4: \"delete SaleTemp where id=\""),
                          QStringLiteral("selling/windows/Till.cpp:5: \"Insert into Log values (1)\""),
                          QStringLiteral("selling/windows/Till.cpp:6: execute("),
                          QStringLiteral("selling/windows/Till.cpp:7: TransactionScope"),
                          QStringLiteral("selling/windows/Till.cpp:8: \"select 1 update Drug  set Price=2\"")}));
}

void TestIncludeEdges::projectWindowsChangeNoTable()
{
    const QStringList found = IncludeEdges::writesInWindows(QStringLiteral(QWN6100_SOURCE_DIR));
    for (const QString &write : found)
        qWarning("%s", qPrintable(write)); // the whole list: a failure's message is cut short
    QVERIFY(found.isEmpty());
}

// Everywhere else a statement is made of literals and quoted values; these take SQL as a user or a
// script wrote it. A new caller belongs here only when it takes such SQL too: whole batches only
// where a script or the SQL window runs them, and a query window's typed or stored condition only
// through the checked condition door.
void TestIncludeEdges::typedSqlEntersOnlyWhereAUserOrScriptWritesIt()
{
    const QString root = QStringLiteral(QWN6100_SOURCE_DIR);
    QCOMPARE(SqlDoors::callers(root, QStringLiteral("typedByUser")),
             QStringList({QStringLiteral("app/StructureUpgrade.cpp"),             // the upgrade script's batches
                          QStringLiteral("masterdata/logic/SqlScriptRunner.cpp"), // the SQL window's batches
                          QStringLiteral("sqldata/BuildTemplate.cpp")}));         // the schema scripts' batches
    QCOMPARE(SqlDoors::callers(root, QStringLiteral("typedCondition")),
             QStringList({QStringLiteral("gsp/logic/RegulatorExportStatements.cpp"),     // the export pages' stored conditions
                          QStringLiteral("purchasing/logic/PurchaseBillQuery.cpp"),      // the free condition of 高    级
                          QStringLiteral("purchasing/logic/PurchaseRecordQuery.cpp"),    // the free condition of 高  级
                          QStringLiteral("statistics/logic/StockValuationQuery.cpp")})); // the free condition of 高级
}

// Closing any descriptor of a file drops every lock the process holds on it, so a descriptor the
// server opened itself on a set it holds (under another name: a hard link or a symbolic link in
// the backup folder) would let another program write the set under the sessions. Every file the
// server opens outside SQLite goes through HeldFiles, which tells the held sets apart on the file
// it opens.
void TestIncludeEdges::theServerOpensFilesOnlyPastItsHeldSets()
{
    const QRegularExpression opens(QStringLiteral(R"re((?<!HeldFiles::)\bopen\s*\(|\bfopen\s*\(|\bQFile::copy\s*\()re"));
    QCOMPARE(sourcesMatching(QStringLiteral(QWN6100_SOURCE_DIR), QStringLiteral("server"), opens), QStringList());
}

// What the checks below count as opening a file or building a file dialog, and what they leave:
// opens through HeldFiles, an open of a descriptor the door gave, memory, devices, resources,
// casts, declarations, loads that are not Qt's, comments and tests; and which lines a mark lets
// past the door: its own, or the next where it stands alone, and only with a reason.
void TestIncludeEdges::whatTheFileChecksFind()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString root = tree.path();
    writeFile(root, QStringLiteral("common/Posix.cpp"), "int a = ::open(name, O_RDONLY);\n");
    writeFile(root, QStringLiteral("common/Stdio.cpp"), "FILE *f = fopen(name, \"r\");\n");
    writeFile(root, QStringLiteral("common/Named.cpp"), "QFile file(path);\nfile.open(QIODevice::ReadOnly);\n");
    writeFile(root, QStringLiteral("common/Saved.cpp"), "QSaveFile out(name);\n");
    writeFile(root, QStringLiteral("common/Port.h"), "#include <QSerialPort>\nclass Port { QSerialPort m_port; };\n");
    writeFile(root, QStringLiteral("common/Port.cpp"), "void Port::start() { m_port.open(QIODevice::WriteOnly); }\n");
    writeFile(root, QStringLiteral("common/Picture.cpp"), "QImage image(appPath() + file);\n");
    writeFile(root, QStringLiteral("common/Modes.cpp"),
              "bool openAs(QFile &file, QIODevice::OpenMode mode) { return file.open(mode); }\n"
              "void a(QIODevice *device, int how) { device->open(how); }\n"
              "void b(QFile &file, QIODevice::OpenMode mode) { file.open(mode | QIODevice::Text); }\n");
    writeFile(root, QStringLiteral("common/Loads.cpp"),
              "QTranslator *translator = new QTranslator(qApp);\n"
              "translator->load(name, folder);\n"
              "QPixmap picture;\n"
              "picture.load(path);\n"
              "QImage image; image.load(&buffer, \"PNG\");\n"
              "m_register.load(billNo);\n"
              "g_count.load(std::memory_order_relaxed);\n"
              "QImage().load(path);\n");
    writeFile(root, QStringLiteral("common/Writers.cpp"),
              "QImageWriter writer(path);\n"
              "QImageWriter onDevice(&buffer, \"PNG\");\n"
              "printer.setOutputFileName(path);\n");
    writeFile(root, QStringLiteral("common/Marked.cpp"),
              "int a = ::open(name, O_RDONLY); // past the door: the lock beside the program\n"
              "// past the door: a work file of its own\n"
              "FILE *f = fopen(name, \"r\");\n"
              "int b = ::open(name, O_RDONLY); // past the door:\n"
              "// past the door: nothing here\n"
              "int c = 0;\n");
    writeFile(root, QStringLiteral("common/Door.cpp"),
              "QFile file(path);\nHeldFiles::open(file, QIODevice::ReadOnly);\n"
              "int fd = HeldFiles::open(path, O_RDONLY);\n"
              "file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);\n"
              "file.open(fd, mode, QFileDevice::AutoCloseHandle);\n"
              "QBuffer buffer;\nbuffer.open(QIODevice::WriteOnly);\nbuffer.open(mode);\nQPdfWriter pdf(&buffer);\n"
              "m_list.open(filter);\nm_list.open();\n"
              "QIcon icon(QStringLiteral(\":/icons/a.png\"));\nQImage blank(QSize(2, 2), QImage::Format_RGB32);\n"
              "QIcon icon(IconType type) const;\nQPixmap readPicture(const QString &file);\n"
              "// ::open(name) and QFileDialog dialog(this) in a comment\n"
              "auto *files = qobject_cast<QFileDialog *>(widget);\nint mode = QFileDialog::AcceptSave;\n");
    writeFile(root, QStringLiteral("common/Dialog.cpp"), "QFileDialog dialog(this);\n");
    writeFile(root, QStringLiteral("common/Static.cpp"), "QString f = QFileDialog::getOpenFileName(this);\n");
    writeFile(root, QStringLiteral("common/Print.cpp"), "QPrintDialog dialog(&printer, this);\n");
    writeFile(root, QStringLiteral("tests/common/tst_opens.cpp"), "int a = ::open(name, O_RDONLY);\nQFileDialog d;\n");

    const FileDoors::Finds finds = FileDoors::opensPastTheDoor(root);
    QStringList unmarked = finds.unmarked;
    for (QString &use : unmarked)
        use = use.section(QStringLiteral(": "), 0, 0); // the place, without the line's code
    QCOMPARE(unmarked, QStringList({QStringLiteral("common/Loads.cpp:2"), QStringLiteral("common/Loads.cpp:4"),
                                    QStringLiteral("common/Loads.cpp:8"), QStringLiteral("common/Marked.cpp:4"),
                                    QStringLiteral("common/Modes.cpp:1"), QStringLiteral("common/Modes.cpp:2"),
                                    QStringLiteral("common/Modes.cpp:3"), QStringLiteral("common/Named.cpp:2"),
                                    QStringLiteral("common/Picture.cpp:1"), QStringLiteral("common/Port.cpp:1"),
                                    QStringLiteral("common/Posix.cpp:1"), QStringLiteral("common/Saved.cpp:1"),
                                    QStringLiteral("common/Stdio.cpp:1"), QStringLiteral("common/Writers.cpp:1"),
                                    QStringLiteral("common/Writers.cpp:3")}));
    QCOMPARE(finds.marked, QStringList({QStringLiteral("common/Marked.cpp:1: the lock beside the program"),
                                        QStringLiteral("common/Marked.cpp:3: a work file of its own")}));
    QCOMPARE(finds.stray, QStringList{QStringLiteral("common/Marked.cpp:5")});
    QCOMPARE(FileDoors::buildFileDialogs(root), QStringList({QStringLiteral("common/Dialog.cpp"),
                                                             QStringLiteral("common/Print.cpp"),
                                                             QStringLiteral("common/Static.cpp")}));
}

// Closing any descriptor of a file drops every lock the process holds on it, and where the server
// runs inside the client a file a user picks may be a set the server holds under another name.
// Every file the program opens itself goes through HeldFiles but on the lines whose mark says why
// it may not: the door itself, and files none of which is a user's pick.
void TestIncludeEdges::theProgramOpensFilesThroughTheDoor()
{
    const FileDoors::Finds finds = FileDoors::opensPastTheDoor(QStringLiteral(QWN6100_SOURCE_DIR));
    for (const QString &use : finds.marked)
        qInfo("%s", qPrintable(use));
    // The whole lists: a failure's message is cut short.
    for (const QString &use : finds.unmarked)
        qWarning("no mark says why: %s", qPrintable(use));
    for (const QString &mark : finds.stray)
        qWarning("a mark on no open past the door: %s", qPrintable(mark));
    QVERIFY(finds.unmarked.isEmpty());
    QVERIFY(finds.stray.isEmpty());
}

// A desktop's file dialog opens the files it lists, and Qt's own does unless it is told the kinds
// another way; the program's dialogs (platform/dialogs) are built so, and no other is built.
void TestIncludeEdges::fileDialogsAreBuiltOneWay()
{
    QStringList found = FileDoors::buildFileDialogs(QStringLiteral(QWN6100_SOURCE_DIR));
    QVERIFY(!found.isEmpty());
    found.removeIf([](const QString &path) { return path.startsWith(QStringLiteral("platform/dialogs/")); });
    QCOMPARE(found, QStringList());
}

// A refusal that leaves a test function ends its whole test program under Qt Test, and the cases
// after it go unrun and unreported; the guarded main fails that function and goes on.
void TestIncludeEdges::everyTestRunsGuarded()
{
    const QRegularExpression unguarded(QStringLiteral(R"re(^\s*QTEST_(?:GUILESS_|APPLESS_)?MAIN\s*\()re"),
                                       QRegularExpression::MultilineOption);
    const QStringList found = sourcesMatching(QStringLiteral(QWN6100_SOURCE_DIR), QStringLiteral("tests"), unguarded);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QWN_TEST_GUILESS_MAIN(TestIncludeEdges)
#include "tst_includeedges.moc"
