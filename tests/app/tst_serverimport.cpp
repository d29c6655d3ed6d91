// The import of a server's account set over a local one at start-up: a real server program holds
// the source set, the in-process server on the test's data folder the target.
#include "app/AccountSetCatalog.h"
#include "app/ServerDataImport.h"
#include "app/TfServerSelect.h"
#include "app/TfServerSelect000.h"
#include "common/IniFile.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "os/AppPath.h"
#include "server/PrivateFolder.h"
#include "server/sql/DatabaseFiles.h"
#include "tests/app/TestUsers.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestLogon.h"
#include "tests/support/widgets/CredentialsAnswerer.h"
#include "wire/Frame.h"
#include "wire/Transfer.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <future>

using namespace qwn;

namespace {

// Every statement and query in these tests goes through this provider.
const QString kProvider = QStringLiteral("UserQry");
// Note of the single row that the source set has and the target lacks. targetHoldsTheMark looks
// for it to tell whether an import reached the target.
const QString kMark = QStringLiteral("from the server");
// The copy-failure message starts with this text and then adds its reason, so the rows that expect
// it check only this prefix and that more follows.
const QString kCopyFailure = QStringLiteral("数据导入失败,请查:!\n1.与服务是否正常连接\n3.请查驱动器C：空间是否足够！\n");

// Answers the import's dialogs as they open: the chooser (its 确 定 first, 取 消 when it shows
// again after a refusal), the administrator's credentials and the database login.
class ImportAnswers : public QObject
{
public:
    // Tests set these answers before the import starts, because look reads them only when each
    // dialog appears.
    QString adminId = QStringLiteral("741");
    QString adminPassword = QStringLiteral("741");
    QString loginPassword = test::kDatabaseLoginPassword;
    // When set, the chooser is left by its cancel button even on its first showing.
    bool cancelChooser = false;
    // Hooks run just before the credentials or database-login dialog is answered, so a test can
    // change the source at exactly that step.
    std::function<void()> beforeCredentials;
    std::function<void()> beforeDatabaseLogin;
    // Text of the chooser's lserver label, kept so the test can check which server the chooser
    // named.
    QString chooserServerLabel;

    // The timer starts at construction, so dialogs are answered from the first one on. It fires
    // while the import's modal dialogs are open, which is why answering works by polling the
    // active modal widget rather than by a signal.
    ImportAnswers()
    {
        connect(&m_poll, &QTimer::timeout, this, &ImportAnswers::look);
        m_poll.start(10);
    }

private:
    void look()
    {
        // Only the topmost modal widget is considered. m_last makes each dialog answered once,
        // even though every tick sees it again until it closes.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        // The chooser is recognised by object name, the other two dialogs by window title.
        if (modal->objectName() == QLatin1String("fServerSelect000"))
            answerChooser(modal);
        else if (modal->windowTitle() == QStringLiteral("权限验证")) {
            if (beforeCredentials)
                beforeCredentials();
            test::typeCredentials(modal, adminId, adminPassword);
        }
        else if (modal->windowTitle() == QStringLiteral("数据库登录")) {
            if (beforeDatabaseLogin)
                beforeDatabaseLogin();
            test::typeCredentials(modal, test::kDatabaseLoginName, loginPassword);
        }
    }
    void answerChooser(QWidget *chooser)
    {
        chooserServerLabel = chooser->findChild<QLabel *>(QStringLiteral("lserver"))->text();
        // Example: the first visit (m_chooserVisits 0) clicks btnOk unless cancelChooser is set.
        // Any later visit, when the chooser shows again after a refusal, clicks btnCancel, so the
        // import ends instead of repeating.
        const bool ok = !cancelChooser && m_chooserVisits++ == 0;
        auto *button = chooser->findChild<QPushButton *>(ok ? QStringLiteral("btnOk") : QStringLiteral("btnCancel"));
        // Queued, so the click runs after look returns, from the event loop, and not inside the
        // timer's slot.
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    }

    QTimer m_poll;
    // A QPointer becomes null when the answered dialog is deleted, so a later dialog created at
    // the same address is not mistaken for it.
    QPointer<QWidget> m_last;
    int m_chooserVisits = 0;
};

// Stands between the client and the source server, in a thread of its own, and flips one byte of
// what the server sends at the given position of the stream: a chunk damaged on the way, which no
// frame check of the connection notices.
class SpoilingRelay : public QThread
{
public:
    // Starts the thread and blocks until run has bound its listener, so port() is valid as soon as
    // the constructor returns.
    SpoilingRelay(quint16 upstream, qint64 spoilAt) : m_upstream(upstream), m_spoilAt(spoilAt)
    {
        start();
        m_port = m_listening.get_future().get();
    }
    // quit ends the thread's event loop and wait joins it. The listener, and the sockets parented
    // under it, are destroyed when run returns.
    ~SpoilingRelay() override
    {
        quit();
        wait();
    }
    quint16 port() const { return m_port; }

protected:
    // The listener and every socket are created in this thread, so their signals are handled by
    // exec here and not by the test's thread.
    void run() override
    {
        QTcpServer listener;
        // Port 0 lets the system pick a free port, which is handed back through the promise.
        listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&listener, &QTcpServer::newConnection, &listener, [this, &listener] {
            while (QTcpSocket *client = listener.nextPendingConnection())
                relay(client);
        });
        m_listening.set_value(listener.serverPort());
        exec();
    }

private:
    void relay(QTcpSocket *client)
    {
        // The upstream socket is a child of the client socket, so it is deleted along with the
        // client.
        auto *server = new QTcpSocket(client);
        server->connectToHost(QHostAddress::LocalHost, m_upstream);
        // A blocking connect is acceptable here because the thread serves nothing else meanwhile.
        // If it fails, the client is dropped.
        if (!server->waitForConnected(test::kLeewayMs)) {
            client->abort();
            return;
        }
        // Counts the bytes already forwarded from the server. It is shared by the lambda's copies
        // and places m_spoilAt within the whole stream.
        auto passed = std::make_shared<qint64>(0);
        // Traffic from the client reaches the server unchanged.
        QObject::connect(client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
        QObject::connect(server, &QTcpSocket::readyRead, client, [this, client, server, passed] {
            QByteArray bytes = server->readAll();
            // Example: m_spoilAt 102400, passed 100000 and a read of 4096 bytes. 102400 lies in
            // [100000, 104096), so bytes[2400] has its 0x20 bit flipped. Every later read starts
            // past it and never matches again.
            if (m_spoilAt >= *passed && m_spoilAt < *passed + bytes.size())
                bytes[m_spoilAt - *passed] = char(bytes.at(m_spoilAt - *passed) ^ 0x20);
            *passed += bytes.size();
            client->write(bytes);
        });
        // Each side's disconnect closes the other, so the client sees the server go and the server
        // sees the client leave.
        QObject::connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
        QObject::connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    }

    quint16 m_upstream;
    qint64 m_spoilAt;
    // Set once by run with the port the listener was bound to.
    std::promise<quint16> m_listening;
    quint16 m_port = 0;
};

// A random text, so that the set's file does not shrink below the size the test asks for.
QString noise(int length)
{
    // Each character is a random letter a to z. makeSourceSet asks for 1 << 18 = 262144 characters
    // at a time.
    QString text(length, Qt::Uninitialized);
    for (QChar &c : text)
        c = QLatin1Char(char('a' + QRandomGenerator::global()->bounded(26)));
    return text;
}

} // namespace

class TestServerImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void wholeImport();
    void failedImportLeavesTheTarget_data();
    void failedImportLeavesTheTarget();
    void chooserEndsTheProgram_data();
    void chooserEndsTheProgram();
    void exportRefuses_data();
    void exportRefuses();
    void importRefusesBadChunks_data();
    void importRefusesBadChunks();
    void droppedSessionsLeaveNoFile();
    void peerOfTheOldProtocolIsRefused();

private:
    void startSource(int bulkMegabytes);
    void makeSourceSet(int bulkMegabytes);
    bool targetHoldsTheMark();
    // What a transfer left in the servers' own folders (the source's too unless localOnly).
    QStringList transferFiles(bool localOnly = false) const;
    std::unique_ptr<SocketConnection> connectSource(bool databaseLogin = true);
    std::unique_ptr<SocketConnection> connectLocal();

    // Created afresh for each test function by init and destroyed by cleanup: the target set Shop,
    // the source's home folder and the source server process.
    std::unique_ptr<test::AccountSetFixture> m_local;
    std::unique_ptr<QTemporaryDir> m_serverHome;
    std::unique_ptr<test::ServerProcess> m_server;
};

void TestServerImport::init()
{
    m_local = std::make_unique<test::AccountSetFixture>(QStringLiteral("Shop"));
    m_serverHome = std::make_unique<QTemporaryDir>();
    // Each test begins with a source server already running on a set without filler.
    startSource(0);
}

void TestServerImport::cleanup()
{
    // The server is stopped before its home folder is removed from under it.
    m_server.reset();
    m_serverHome.reset();
    m_local.reset();
}

// The source: the server program on a folder and installation of its own.
void TestServerImport::startSource(int bulkMegabytes)
{
    // Stops any running source first, so its data folder can be rebuilt before a new process
    // starts on it.
    m_server.reset();
    makeSourceSet(bulkMegabytes);
    m_server = std::make_unique<test::ServerProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the server process at the temporary home rather than at the environment the test
    // inherited.
    env.insert(QStringLiteral("QWN6100_HOME"), m_serverHome->path());
    m_server->process().setProcessEnvironment(env);
    QString output;
    QVERIFY2(m_server->start(m_serverHome->path() + QStringLiteral("/Data"), &output), qPrintable(output));
    test::writeIni(QStringLiteral("[LOGON]\nShowLogon=1\nSelectLogon=2\n[System]\nServerIPAdress= 127.0.0.1 \nServerPort=%1\n")
                       .arg(m_server->port()));
}

// The set "Central" from the template, with a row the target lacks, a user who is no
// administrator (ShopMan empty) and, when asked, megabytes of filler.
void TestServerImport::makeSourceSet(int bulkMegabytes)
{
    const QString data = m_serverHome->path() + QStringLiteral("/Data");
    // Once central.db exists, the whole data folder is removed, so a source restarted with filler
    // is built in an empty folder.
    if (QFileInfo::exists(data + QStringLiteral("/central.db")))
        QDir(data).removeRecursively();
    // The source's database login is installed in its home before the set is created, because the
    // creator logs on with it.
    test::installDatabaseLogin(m_serverHome->path());
    SocketConnection creator;
    creator.setLocal(data);
    creator.open();
    test::logOnDatabaseLogin(creator);
    AccountSetCatalog catalog(creator);
    catalog.ensureCatalogTable();
    catalog.create({QStringLiteral("服务器帐套"), QStringLiteral("Central"), QString(), QStringLiteral("2026-12-12 09:00:00"), appPath()});
    creator.execute(kProvider, QStringLiteral("create table ImportMark (Note varchar(40), Filler text)"));
    creator.execute(kProvider, QStringLiteral("insert into ImportMark (Note) values ('%1')").arg(kMark));
    test::addUser(creator, QStringLiteral("900"), QStringLiteral("店员"), QStringLiteral("900"), false, {});
    // The "ShopMan empty" row of failedImportLeavesTheTarget logs on as this user.
    creator.execute(kProvider, QStringLiteral("update UserInfo set ShopMan='' where UserID='900'"));
    // A megabyte as four texts: one text of a megabyte is past the server's text limit.
    for (int i = 0; i < 4 * bulkMegabytes; ++i)
        creator.execute(kProvider, QStringLiteral("insert into ImportMark (Note, Filler) values ('bulk', '%1')").arg(noise(1 << 18)));
}

// With databaseLogin false, the connection is only connected to the server; exportRefuses and
// chooserEndsTheProgram rely on that.
std::unique_ptr<SocketConnection> TestServerImport::connectSource(bool databaseLogin)
{
    auto c = std::make_unique<SocketConnection>();
    m_server->connect(*c);
    if (databaseLogin)
        test::logOnDatabaseLogin(*c);
    return c;
}

std::unique_ptr<SocketConnection> TestServerImport::connectLocal()
{
    auto c = std::make_unique<SocketConnection>();
    c->setLocal();
    c->open();
    test::logOnDatabaseLogin(*c);
    return c;
}

// Opens a new local connection each time, switches to Shop and counts the marked rows. A target
// that never received the set has no ImportMark table, so the query throws DataError, which reads
// as false.
bool TestServerImport::targetHoldsTheMark()
{
    auto c = connectLocal();
    c->execute(kProvider, QStringLiteral("Use Shop"));
    try {
        const ResultSet rows = c->query(kProvider, QStringLiteral("select Note from ImportMark where Note='%1'").arg(kMark));
        return rows.rowCount() == 1;
    } catch (const DataError &) {
        return false;
    }
}

// Collects every file, hidden ones included, under the target's private folder and, unless
// localOnly is set, the source's too. An empty list means every transfer removed its files.
QStringList TestServerImport::transferFiles(bool localOnly) const
{
    QStringList found;
    QStringList roots{PrivateFolder::path(m_local->home().dataFolder())};
    if (!localOnly)
        roots << PrivateFolder::path(m_serverHome->path() + QStringLiteral("/Data"));
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
    }
    return found;
}

void TestServerImport::wholeImport()
{
    // Both answerers must exist before the click, because the import shows its dialogs and message
    // boxes while click is still running.
    test::ScriptedAnswerer answerer;
    ImportAnswers answers;
    SocketConnection &otherSession = m_local->connection(); // a user working in the target set
    TfServerSelect dialog;
    dialog.show();
    // With the import option preselected, the user, password and domain boxes and the hints stay
    // hidden.
    for (const char *hidden : {"usr", "pwd", "edtDoMain"})
        QVERIFY(!dialog.findChild<QLineEdit *>(QLatin1String(hidden))->isVisible());
    for (const char *hidden : {"lblHint1", "lblHint2", "lblShareHint", "pnlImporting"})
        QVERIFY(!dialog.findChild<QWidget *>(QLatin1String(hidden))->isVisible());
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("rbOption2"))->isChecked());

    // The click returns only after the whole import, its dialogs and its final message have run.
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();

    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("数据导入成功!")});
    QCOMPARE(answers.chooserServerLabel, QStringLiteral("服务器：127.0.0.1"));
    // Success lets start-up proceed, closes the dialog, and selects and stores the local option as
    // SelectLogon 0.
    QVERIFY(dialog.proceed());
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("rbOption0"))->isChecked());
    QCOMPARE(readIniItem(QStringLiteral("LOGON"), QStringLiteral("SelectLogon")), QStringLiteral("0"));
    QVERIFY(targetHoldsTheMark());
    // The set moved with its identity: its backups from the other server go back into it here.
    const qint32 moved = DatabaseFiles::identity(m_serverHome->path() + QStringLiteral("/Data/central.db"));
    // A nonzero identity shows that the source file carries one, and equality shows that the
    // import kept it.
    QVERIFY(moved != 0);
    QCOMPARE(DatabaseFiles::identity(m_local->home().dataFolder() + QStringLiteral("/shop.db")), moved);
    // The session opened before the import was ended by it, so any query on it now throws.
    QVERIFY_THROWS_EXCEPTION(DataError, otherSession.query(kProvider, QStringLiteral("select UserID from UserInfo")));
    // Transfer files are removed some time after the import, so the check retries within the
    // leeway and prints whatever is left if it fails.
    QTRY_VERIFY2_WITH_TIMEOUT(transferFiles().isEmpty(), qPrintable(transferFiles().join(QLatin1Char(' '))), test::kLeewayMs);
    // Start-up goes on locally: once the last session here is gone, the data folder is free for
    // the server that the main window starts.
    otherSession.close();
    // A separate server can start on the target's data folder only once nothing else holds it.
    test::ServerProcess mainWindowsServer;
    QString output;
    QVERIFY2(mainWindowsServer.start(m_local->home().dataFolder(), &output), qPrintable(output));
}

void TestServerImport::failedImportLeavesTheTarget_data()
{
    // sabotage names what is done to the source and at which step. An empty message means no
    // message box may appear at all.
    QTest::addColumn<QString>("adminId");
    QTest::addColumn<QString>("adminPassword");
    QTest::addColumn<QString>("loginPassword");
    QTest::addColumn<QString>("sabotage");
    QTest::addColumn<QString>("message"); // the first message; the copy's failure goes on with the reason

    QTest::newRow("wrong password") << "741" << "742" << test::kDatabaseLoginPassword << "" << "密码不正确！";
    QTest::newRow("ShopMan empty") << "900" << "900" << test::kDatabaseLoginPassword << "" << "此用户不是管理员不能进行此操作！";
    QTest::newRow("unknown user") << "999" << "999" << test::kDatabaseLoginPassword << "" << "此用户不存在！";
    QTest::newRow("source set offline when chosen") << "741" << "741" << test::kDatabaseLoginPassword << "offline"
                                                    << "数据库不存在或是SQL SERVER 没有启动 ! ";
    QTest::newRow("wrong database login") << "741" << "741" << "wrong" << ""
                                          << "数据库用户或密码不正确，不能备份或是还原数据库 ！ ";
    // These three rows fail during the copy itself, so their message begins with kCopyFailure.
    QTest::newRow("source dropped after it was chosen") << "741" << "741" << test::kDatabaseLoginPassword << "drop" << kCopyFailure;
    QTest::newRow("source server killed half-way") << "741" << "741" << test::kDatabaseLoginPassword << "kill" << kCopyFailure;
    QTest::newRow("a chunk corrupted in transit") << "741" << "741" << test::kDatabaseLoginPassword << "corrupt" << kCopyFailure;
    // Cancelling in the chooser needs no credentials, so both are empty, and nothing may be shown.
    QTest::newRow("cancel in the chooser") << "" << "" << test::kDatabaseLoginPassword << "cancel" << "";
}

void TestServerImport::failedImportLeavesTheTarget()
{
    QFETCH(QString, adminId);
    QFETCH(QString, adminPassword);
    QFETCH(QString, loginPassword);
    QFETCH(QString, sabotage);
    QFETCH(QString, message);
    if (sabotage == QLatin1String("kill"))
        startSource(12); // several chunks
    std::unique_ptr<SpoilingRelay> relay;
    if (sabotage == QLatin1String("corrupt")) {
        // 2 MB of filler puts the file's bytes well past the position the relay spoils.
        startSource(2);
        // The answers before the copy (the lists, the checks, the logons) take a few kilobytes; the
        // first chunk's bytes follow.
        relay = std::make_unique<SpoilingRelay>(m_server->port(), 100 * 1024);
        // The client settings now route the import through the relay instead of straight to the
        // server.
        writeIniItem(QStringLiteral("System"), QStringLiteral("ServerPort"), QString::number(relay->port()));
    }
    test::ScriptedAnswerer answerer;
    ImportAnswers answers;
    answers.adminId = adminId;
    answers.adminPassword = adminPassword;
    answers.loginPassword = loginPassword;
    answers.cancelChooser = sabotage == QLatin1String("cancel");
    // Declared outside the branch so that it lives for as long as the import runs.
    QTimer killer;
    if (sabotage == QLatin1String("offline")) {
        // Taking Central offline just before the credentials are typed makes the chosen set
        // unreachable.
        answers.beforeCredentials = [this] {
            connectSource()->execute(kProvider, QStringLiteral("ALTER DATABASE Central SET OFFLINE"));
        };
    } else if (sabotage == QLatin1String("drop")) {
        // Removing Central's row from the catalogue just before the database login makes the
        // export fail after the set was chosen.
        answers.beforeDatabaseLogin = [this] {
            connectSource()->execute(kProvider, QStringLiteral("delete from [Master]..quorvaneDrugDB where DataBaseName='Central'"));
        };
    } else if (sabotage == QLatin1String("kill")) {
        // Once the first chunk has arrived here, the server goes.
        connect(&killer, &QTimer::timeout, this, [this, &killer] {
            // Polled every millisecond: the first nonempty file in the target's private folder
            // shows that a chunk has arrived.
            const QStringList arrived = transferFiles(true);
            if (!arrived.isEmpty() && QFileInfo(arrived.constFirst()).size() > 0) {
                // The timer is stopped first so that the server is stopped only once.
                killer.stop();
                m_server->stop();
            }
        });
        killer.start(1);
    }
    TfServerSelect dialog;
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();

    // One of three checks applies: no box at all, a copy failure that starts with kCopyFailure and
    // carries a reason after it, or exactly one known message.
    if (message.isEmpty())
        QVERIFY(answerer.texts().isEmpty());
    else if (message == kCopyFailure)
        QVERIFY2(answerer.texts().value(0).startsWith(message) && answerer.texts().value(0).size() > message.size(),
                 qPrintable(answerer.texts().join(QLatin1Char('|'))));
    else
        QCOMPARE(answerer.texts(), QStringList{message});
    if (sabotage == QLatin1String("corrupt"))
        QVERIFY2(answerer.texts().value(0).contains(QStringLiteral("damaged in transit")), qPrintable(answerer.texts().value(0)));
    // After any failure the dialog stays open and start-up does not proceed. The busy panel and
    // the wait cursor are gone, SelectLogon keeps 2, and the target still lacks the mark.
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.proceed());
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("pnlImporting"))->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(readIniItem(QStringLiteral("LOGON"), QStringLiteral("SelectLogon")), QStringLiteral("2"));
    QVERIFY(!targetHoldsTheMark());
    // A server that was killed cannot tidy up after itself; this side does.
    const bool localOnly = sabotage == QLatin1String("kill");
    QTRY_VERIFY2_WITH_TIMEOUT(transferFiles(localOnly).isEmpty(), qPrintable(transferFiles(localOnly).join(QLatin1Char(' '))),
                              test::kLeewayMs);
}

void TestServerImport::chooserEndsTheProgram_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::newRow("settings file missing") << "ini" << "系统配置文件丢失，请重新安装！" << "系统配置";
    QTest::newRow("server gone") << "server" << "不能与服务器连接!" << "";
}

// The chooser cannot show its lists: it says why and the program is to end; it may close.
void TestServerImport::chooserEndsTheProgram()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    test::ScriptedAnswerer answerer;
    // The server connection has no database login. The chooser gets both connections and the
    // address it shows.
    auto server = connectSource(false);
    auto local = connectLocal();
    // Either the settings file is removed or the source server is stopped before prepare runs.
    if (fault == QLatin1String("ini"))
        QVERIFY(QFile::remove(iniFileName()));
    else
        m_server->stop();
    TfServerSelect000 chooser(*server, *local, QStringLiteral("127.0.0.1"));
    // prepare fails and shows exactly one message. Only the settings-file row also checks the
    // box's caption.
    QVERIFY(!chooser.prepare());
    QCOMPARE(answerer.texts(), QStringList{message});
    if (!caption.isEmpty())
        QCOMPARE(answerer.last().caption(), caption);
    QVERIFY(chooser.canClose());
}

void TestServerImport::exportRefuses_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("databaseLogin");
    QTest::addColumn<QString>("refusal");
    // Each row pairs a request that export must refuse with a fragment of the refusal: a system
    // database, a name not in the catalogue, a quote, a path, and a valid set asked for without a
    // database login.
    QTest::newRow("master") << "master" << true << "master";
    QTest::newRow("not in the catalogue") << "Shop2" << true << "no account set";
    QTest::newRow("a quote") << "Central'--" << true << "not a valid database name";
    QTest::newRow("a file") << "../Backup/x.bak" << true << "not a valid database name";
    QTest::newRow("no database login") << "Central" << false << "database login";
}

void TestServerImport::exportRefuses()
{
    QFETCH(QString, database);
    QFETCH(bool, databaseLogin);
    QFETCH(QString, refusal);
    auto source = connectSource(databaseLogin);
    try {
        // Offset 0 asks for the first chunk. A refusal reaches the client as a DataError thrown by
        // send.
        source->send(Request::call(QLatin1String(TransferMethod::kExport), {database, QStringLiteral("0")}));
        QFAIL("the export was not refused");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
    }
    // A refused export must not have created a file in either private folder.
    QVERIFY(transferFiles().isEmpty());
}

void TestServerImport::importRefusesBadChunks_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("corrupted in transit") << "corrupt";
    QTest::newRow("oversized") << "oversized";
    QTest::newRow("out of order") << "order";
    QTest::newRow("beyond the announced size") << "beyond";
    QTest::newRow("no database login") << "login";
    QTest::newRow("a size other than its header states") << "size";
    QTest::newRow("restore before the copy is complete") << "early";
}

// Relays the source's file chunk by chunk, spoiling it as the row asks; the import refuses, and
// the transfer ends with its file while the target stays as it was.
void TestServerImport::importRefusesBadChunks()
{
    QFETCH(QString, fault);
    auto source = connectSource();
    auto local = std::make_unique<SocketConnection>();
    local->setLocal();
    local->open();
    // Only the "login" row leaves the import's connection without a database login.
    if (fault != QLatin1String("login"))
        test::logOnDatabaseLogin(*local);
    QList<QByteArray> chunks;
    qint64 size = 0;
    QString checksum;
    // Reads the whole export: the call at offset 0 learns the size, and each next offset adds the
    // last chunk's length. Example: size 250 with chunks of 100, 100 and 50 calls offsets 0, 100
    // and 200, then stops at 250.
    for (qint64 offset = 0; offset == 0 || offset < size; offset += chunks.constLast().size()) {
        const Response r = source->send(
            Request::call(QLatin1String(TransferMethod::kExport), {QStringLiteral("Central"), QString::number(offset)}));
        size = r.outputs.at(0).toLongLong();
        chunks << r.outputs.at(1).toByteArray();
        checksum = r.outputs.at(2).toString();
    }
    // An unspoiled copy is kept for the sound restart at the end.
    const QList<QByteArray> sound = chunks;
    qint64 announced = size;
    qint64 firstOffset = 0;
    // Each fault spoils one thing: a byte in the middle of the first chunk, the first chunk's
    // length (one byte past kTransferChunkSize), the first offset, one byte past the announced
    // end, or the announced size itself.
    if (fault == QLatin1String("corrupt"))
        chunks[0][chunks[0].size() / 2] = char(chunks[0].at(chunks[0].size() / 2) ^ 0x20);
    else if (fault == QLatin1String("oversized"))
        chunks[0] = QByteArray(kTransferChunkSize + 1, 'x');
    else if (fault == QLatin1String("order"))
        firstOffset = 4096;
    else if (fault == QLatin1String("beyond"))
        chunks.last().append('x');
    else if (fault == QLatin1String("size"))
        announced = size + 1;
    // Sends each part with its running offset and the announced size. Only the last part carries
    // the checksum, so the whole file is checked once it is complete.
    auto sendAll = [&](const QList<QByteArray> &parts, qint64 offset) {
        for (int i = 0; i < parts.size(); ++i) {
            const QStringList args = {QStringLiteral("Shop"), QLatin1String(TransferMethod::kChunkAction), QString::number(offset),
                                      QString::number(announced), i == parts.size() - 1 ? checksum : QString()};
            local->send(Request::call(QLatin1String(TransferMethod::kImport), args, {parts.at(i)}));
            offset += parts.at(i).size();
        }
    };
    // Asks the import to restore Shop from the file it has received.
    auto restore = [&] {
        local->send(Request::call(QLatin1String(TransferMethod::kImport), {QStringLiteral("Shop"), QLatin1String(TransferMethod::kRestoreAction)}));
    };
    // All chunks but the last are sent, and the early restore must be refused. This needs the file
    // to span at least two chunks.
    if (fault == QLatin1String("early")) {
        QVERIFY(chunks.size() > 1);
        sendAll(chunks.mid(0, chunks.size() - 1), 0);
        QVERIFY_THROWS_EXCEPTION(DataError, restore());
    } else {
        QVERIFY_THROWS_EXCEPTION(DataError, sendAll(chunks, firstOffset));
    }
    // A refused import leaves no file behind and the target unchanged.
    QVERIFY(transferFiles().isEmpty());
    QVERIFY(!targetHoldsTheMark());
    // The same connection can start over with a sound copy.
    if (fault != QLatin1String("login")) {
        announced = size;
        sendAll(sound, 0);
        // Sessions on Shop are ended before the restore, using the same helper the import uses.
        ServerDataImport(*source, *local).endTargetSessions(QStringLiteral("Shop"));
        restore();
        QVERIFY(targetHoldsTheMark());
    }
}

void TestServerImport::droppedSessionsLeaveNoFile()
{
    // Filler so that the single chunk sent below leaves the transfer incomplete.
    startSource(6);
    auto source = connectSource();
    auto local = connectLocal();
    const Response first = source->send(Request::call(QLatin1String(TransferMethod::kExport), {QStringLiteral("Central"), QStringLiteral("0")}));
    // Passes the first chunk to the import without a checksum, as a transfer that is still under
    // way.
    local->send(Request::call(QLatin1String(TransferMethod::kImport),
                              {QStringLiteral("Shop"), QLatin1String(TransferMethod::kChunkAction), QStringLiteral("0"),
                               first.outputs.at(0).toString(), QString()},
                              {first.outputs.at(1).toByteArray()}));
    // One file on each side: the export's and the import's.
    QCOMPARE(transferFiles().size(), 2);
    // Closing both connections mid-transfer must lead each side to delete its file.
    source.reset();
    local.reset();
    QTRY_VERIFY2_WITH_TIMEOUT(transferFiles().isEmpty(), qPrintable(transferFiles().join(QLatin1Char(' '))), test::kLeewayMs);
    QVERIFY(!targetHoldsTheMark());
}

// A client of the release before byte arguments is told why, in an answer it can read.
void TestServerImport::peerOfTheOldProtocolIsRefused()
{
    // A raw socket lets the frame carry kOldestAnswerVersion as its version.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
    QVERIFY(socket.waitForConnected(test::kLeewayMs));
    QByteArray body;
    // The hello body is its kind byte followed by texts, each prefixed by a 4-byte big-endian
    // length; for example, a 6-byte text is preceded by 00 00 00 06.
    body.append(char(Request::Kind::Hello));
    for (const QByteArray &text : {QByteArray(kServerName), QByteArray(kServerClassId)}) {
        QByteArray length(4, '\0');
        qToBigEndian(quint32(text.size()), length.data());
        body += length + text;
    }
    body.append(QByteArray(4, '\0')); // no computer name
    // The frame header carries the body's length and the old version.
    socket.write(frameHeader(quint32(body.size()), kOldestAnswerVersion) + body);
    QByteArray seen;
    while (socket.waitForReadyRead(test::kLeewayMs)) // until the server closes the connection
        seen += socket.readAll();
    QVERIFY(seen.size() > kFrameHeaderSize);
    // Bytes 2 and 3 of the reply's header hold its version, which must be the old one so that the
    // peer can read it. Bytes 4 to 7 hold the body length, which must equal what followed the
    // header.
    QCOMPARE(qFromBigEndian<quint16>(seen.constData() + 2), kOldestAnswerVersion);
    QCOMPARE(qint64(qFromBigEndian<quint32>(seen.constData() + 4)), qint64(seen.size() - kFrameHeaderSize));
    const Response response = decodeResponse(seen.mid(kFrameHeaderSize)); // the answer's form is the same
    QVERIFY(!response.ok);
    QVERIFY2(response.error.contains(QStringLiteral("protocol version %1").arg(kOldestAnswerVersion)), qPrintable(response.error));
    // The server closes the connection after answering.
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
}

QWN_TEST_MAIN(TestServerImport)
#include "tst_serverimport.moc"
