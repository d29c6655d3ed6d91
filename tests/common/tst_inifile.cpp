/*
 * Tests the ini helpers readIniItem, writeIniItem and writeDataWorkIni, and the IniFile class,
 * against files under a test::TestAppPath. init gives each test a new TestAppPath and
 * ScriptedAnswerer. cleanup drops them, the answerer first. The tests write raw bytes with
 * writeFile, to set the BOM, the line ends and the layout exactly, and they compare results byte
 * for byte with readFile. Reads go through readIniItem, which cuts values, or through
 * IniFile::read, which returns the whole stored value.
 */
#include "os/AppPath.h"
#include "common/GbText.h"
#include "common/IniFile.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

class TestIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lookupIgnoresCase_data();
    void lookupIgnoresCase();
    void writeFindsExistingSpellings();
    void readIsCutAt99Bytes_data();
    void readIsCutAt99Bytes();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
    void failedWriteSaysSoAndKeepsTheFile_data();
    void failedWriteSaysSoAndKeepsTheFile();
    void unwritableFileSaysSo();
    void dataWorkIni();

private:
    // Writes the bytes unchanged and replaces any existing file. If the open fails, QVERIFY
    // records the failure and returns from this helper only, so the calling test goes on but still
    // fails.
    static void writeFile(const QString &name, const QByteArray &bytes);
    static QByteArray readFile(const QString &name);
    std::unique_ptr<test::TestAppPath> m_home;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestIniFile::init()
{
    m_home = std::make_unique<test::TestAppPath>();
    m_messages = std::make_unique<test::ScriptedAnswerer>();
}

void TestIniFile::cleanup()
{
    m_messages.reset();
    m_home.reset();
}

void TestIniFile::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// the same.
QByteArray TestIniFile::readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestIniFile::lookupIgnoresCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as written") << QStringLiteral("System") << QStringLiteral("ServerPort") << QStringLiteral("211");
    QTest::newRow("upper case") << QStringLiteral("SYSTEM") << QStringLiteral("SERVERPORT") << QStringLiteral("211");
    QTest::newRow("lower case") << QStringLiteral("system") << QStringLiteral("serverport") << QStringLiteral("211");
    // SelectLogon is written with blanks around both the key and the value, and the lookup must
    // trim both.
    QTest::newRow("blanks around key and value") << QStringLiteral("logon") << QStringLiteral("selectlogon") << QStringLiteral("0");
    QTest::newRow("chinese value") << QStringLiteral("PrintSet") << QStringLiteral("Title") << QStringLiteral("欢迎光临 本店");
    // LastRun appears twice, as [LastRun] and as [lastrun]. The first one in the file wins, so
    // User reads first.
    QTest::newRow("first of two sections") << QStringLiteral("LastRun") << QStringLiteral("User") << QStringLiteral("first");
    QTest::newRow("missing key") << QStringLiteral("System") << QStringLiteral("Nothing") << QString();
    QTest::newRow("missing section") << QStringLiteral("Nothing") << QStringLiteral("ServerPort") << QString();
    // ServerPort exists only under [System], so asking LOGON for it finds nothing, even though
    // that section exists.
    QTest::newRow("key of another section") << QStringLiteral("LOGON") << QStringLiteral("ServerPort") << QString();
    // ;Old=1 is a comment line, so asking for the key ;Old returns empty.
    QTest::newRow("comment is no key") << QStringLiteral("System") << QStringLiteral(";Old") << QString();
}

void TestIniFile::lookupIgnoresCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The file starts with a UTF-8 byte order mark and uses CRLF line ends, and lookups must see
    // past both.
    writeFile(iniFileName(), "\xEF\xBB\xBF[System]\r\n;Old=1\r\nServerPort=211\r\n\r\n[LOGON]\r\n  SelectLogon =  0  \r\n"
                             "[PrintSet]\r\nTitle=欢迎光临 本店\r\n[LastRun]\r\nUser=first\r\n[lastrun]\r\nUser=second\r\n");
    QCOMPARE(readIniItem(section, key), expected);
}

void TestIniFile::writeFindsExistingSpellings()
{
    const QByteArray before = "; workstation settings\n[System]\nServerPort=211\nOUT_PRNT=LPT1\n\n[LOGON]\nSelectLogon=0\n";
    writeFile(iniFileName(), before);

    // Written through other spellings, the existing [System] section and OUT_PRNT key keep their
    // spelling, and only the value is replaced in place.
    QVERIFY(writeIniItem(QStringLiteral("SYSTEM"), QStringLiteral("out_prnt"), QStringLiteral("/dev/usb/lp0")));
    // A new key goes at the end of its matched section, before the blank line that ends it.
    QVERIFY(writeIniItem(QStringLiteral("system"), QStringLiteral("tab_FooterColor"), QStringLiteral("12632256")));
    // searchF3 does not exist yet, so it is appended as a new section after a blank line.
    QVERIFY(writeIniItem(QStringLiteral("searchF3"), QStringLiteral("DrugInfoSearch"), QStringLiteral("2")));

    QCOMPARE(QString::fromUtf8(readFile(iniFileName())),
             QStringLiteral("; workstation settings\n[System]\nServerPort=211\nOUT_PRNT=/dev/usb/lp0\ntab_FooterColor=12632256\n"
                            "\n[LOGON]\nSelectLogon=0\n\n[searchF3]\nDrugInfoSearch=2\n"));
    // A key written with one spelling reads back with another.
    QCOMPARE(readIniItem(QStringLiteral("System"), QStringLiteral("TAB_FOOTERCOLOR")), QStringLiteral("12632256"));
    QVERIFY(m_messages->shown().isEmpty());

    // A file made on Windows keeps its line ends.
    writeFile(iniFileName(), "[System]\r\nA=1\r\n");
    // The added line takes CRLF as well, matching the rest of the file.
    QVERIFY(writeIniItem(QStringLiteral("System"), QStringLiteral("B"), QStringLiteral("2")));
    QCOMPARE(readFile(iniFileName()), QByteArray("[System]\r\nA=1\r\nB=2\r\n"));
}

void TestIniFile::readIsCutAt99Bytes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    const QString ascii120 = QString(120, QLatin1Char('x'));
    const QString chinese60 = QString(60, QChar(0x836F)); // 药, two bytes each
    QTest::newRow("120 single bytes") << ascii120 << ascii120.left(99);
    QTest::newRow("99 single bytes") << ascii120.left(99) << ascii120.left(99);
    // 60 two-byte characters make 120 bytes. 49 of them make 98 bytes, and a 50th would make 100,
    // so the cut falls before that character, not through it.
    QTest::newRow("chinese: 49 whole characters, never half") << chinese60 << chinese60.left(49);
    // One byte for A plus 49 two-byte characters is exactly 99 bytes, so a value of exactly 99
    // bytes is kept whole.
    QTest::newRow("one byte then chinese: exactly 99") << QStringLiteral("A") + chinese60 << QStringLiteral("A") + chinese60.left(49);
    QTest::newRow("short chinese unchanged") << QStringLiteral("岚川素药店") << QStringLiteral("岚川素药店");
}

void TestIniFile::readIsCutAt99Bytes()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QVERIFY(writeIniItem(QStringLiteral("PrintSet"), QStringLiteral("Foot"), value));
    const QString read = readIniItem(QStringLiteral("printset"), QStringLiteral("foot"));
    QCOMPARE(read, expected);
    // The length is measured in GB18030 bytes, the encoding in which the limit is counted.
    QVERIFY(toGb18030(read).size() <= 99);
    // The file keeps the whole value; only the read is cut.
    QCOMPARE(IniFile(iniFileName()).read(QStringLiteral("PrintSet"), QStringLiteral("Foot")), value);
}

void TestIniFile::valuesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("value");
    // Each value is one that an ini reader could alter, such as blanks at either end, quotes, an
    // equals sign, a bracketed text or nothing, and all must read back unchanged.
    QTest::newRow("leading blanks") << QStringLiteral("   谢谢惠顾");
    QTest::newRow("trailing blank") << QStringLiteral("yes ");
    QTest::newRow("in double quotes") << QStringLiteral("\"quoted\"");
    QTest::newRow("in single quotes") << QStringLiteral("'%'");
    QTest::newRow("one quote") << QStringLiteral("it's");
    QTest::newRow("equals sign") << QStringLiteral("a=b");
    QTest::newRow("section-like") << QStringLiteral("[x]");
    QTest::newRow("empty") << QString();
}

void TestIniFile::valuesReadBackAsWritten()
{
    QFETCH(QString, value);
    QVERIFY(writeIniItem(QStringLiteral("PrintSet"), QStringLiteral("Text"), value));
    // A second key written after it checks that the value neither spilled into the next line nor
    // hid it.
    QVERIFY(writeIniItem(QStringLiteral("PrintSet"), QStringLiteral("Next"), QStringLiteral("n")));
    QCOMPARE(readIniItem(QStringLiteral("PrintSet"), QStringLiteral("Text")), value);
    QCOMPARE(readIniItem(QStringLiteral("PrintSet"), QStringLiteral("Next")), QStringLiteral("n"));
}

void TestIniFile::failedWriteSaysSoAndKeepsTheFile_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Each row must be refused before the file is touched. The rows are an empty section, a key of
    // blanks, a line break in the value, an equals sign in the key and a closing bracket in the
    // section name.
    QTest::newRow("empty section") << QString() << QStringLiteral("Key") << QStringLiteral("v");
    QTest::newRow("blank key") << QStringLiteral("System") << QStringLiteral("  ") << QStringLiteral("v");
    QTest::newRow("line break in value") << QStringLiteral("System") << QStringLiteral("Key") << QStringLiteral("a\n[LOGON]");
    QTest::newRow("equals in key") << QStringLiteral("System") << QStringLiteral("a=b") << QStringLiteral("v");
    QTest::newRow("bracket in section") << QStringLiteral("Sys]tem") << QStringLiteral("Key") << QStringLiteral("v");
}

void TestIniFile::failedWriteSaysSoAndKeepsTheFile()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before = "[System]\nKey=old\n";
    writeFile(iniFileName(), before);
    QVERIFY(!writeIniItem(section, key, value));
    // Each refusal shows one information message under the caption 提示. The text is the same
    // whichever argument is at fault, and the file stays byte for byte as it was.
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->last().text(), QStringLiteral("请注意：调用WriteIniItem所需的参数不能为空值"));
    QCOMPARE(m_messages->last().caption(), QStringLiteral("提示"));
    QCOMPARE(m_messages->last().request.icon, MessageIcon::Information);
    QCOMPARE(readFile(iniFileName()), before);
}

void TestIniFile::unwritableFileSaysSo()
{
    // A folder in the ini file's place makes the write fail. The same message as for bad arguments
    // is shown, and nothing can be read back.
    QVERIFY(QDir().mkpath(iniFileName())); // a folder where the file should be
    QVERIFY(!writeIniItem(QStringLiteral("System"), QStringLiteral("Key"), QStringLiteral("v")));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("请注意：调用WriteIniItem所需的参数不能为空值")});
    QCOMPARE(readIniItem(QStringLiteral("System"), QStringLiteral("Key")), QString());
}

void TestIniFile::dataWorkIni()
{
    // The statement holds brackets, quotes and a doubled quote, and it must come back unchanged.
    const QString statement = QStringLiteral("BACKUP DATABASE [DrugA] TO DISK='/backup/a''s.bak'");
    QVERIFY(writeDataWorkIni(QStringLiteral("BackupDatabase"), QStringLiteral("BackUP"), statement));
    // DataWork.ini lies in appPath(), and section and key are matched here in another case than
    // the one they were written in.
    QCOMPARE(IniFile(appPath() + QStringLiteral("DataWork.ini")).read(QStringLiteral("backupdatabase"), QStringLiteral("backup")),
             statement);
    // Writing DataWork.ini must not create the main ini file.
    QVERIFY(!QFile::exists(iniFileName()));
}

QWN_TEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
