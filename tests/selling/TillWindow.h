#pragma once

#include "common/CredentialCheck.h"
#include "common/IniFile.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "os/AppPath.h"
#include "platform/devices/VoiceCompanion.h"
#include "selling/TfrmRetail2.h"
#include "selling/TfrmReturnRetail2.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Leeway.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace qwn::test {

// The till (or the return till) as a cashier works it, on a shop with one drug ("阿莫西林", bar code 6901, 10 in stock)
// and two members (8001 at 90 %, 8002 disabled): opened in an MDI area, maximized. The receipt
// printer "lp.out" of the settings is a PrinterPort.
inline const QString kDefaultIni = QStringLiteral("[System]\nOUT_PRNT=lp.out\nRowOut=是\nCashBox=1\nCashBoxHand=1\n"
                                                  "ComPortDevice=/nonexistent/tty\nEndPosOut1=谢谢\n");

// The receipt printer's port: a pseudo terminal in raw mode, so that every byte the till sends
// arrives as at a printer, in order and untranslated. received() gives all of them so far.
class PrinterPort
{
public:
    PrinterPort()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            qFatal("no pseudo terminal for the receipt printer");
        fcntl(m_master, F_SETFL, O_NONBLOCK);
        path = QString::fromLocal8Bit(ptsname(m_master));
        // Held open, so that what the till wrote stays readable after it closed the port.
        m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
        termios raw{};
        tcgetattr(m_slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(m_slave, TCSANOW, &raw);
    }
    ~PrinterPort()
    {
        ::close(m_slave);
        ::close(m_master);
    }
    PrinterPort(const PrinterPort &) = delete;
    PrinterPort &operator=(const PrinterPort &) = delete;

    QByteArray received()
    {
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            m_received.append(buffer, n);
        return m_received;
    }
    void clear()
    {
        received();
        m_received.clear();
    }

    QString path;

private:
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_received;
};

struct Till
{
    explicit Till(const QString &ini = kDefaultIni, const QString &saleWarehouses = QStringLiteral("'A','AB'"),
                  const QString &cardReader = QString(), const std::function<void(LoginState &)> &adjustLogin = {},
                  const std::function<void(TillFixture &)> &stock = {}, bool returnTill = false)
    {
        if (!cardReader.isEmpty())
            shop.connection().execute(QStringLiteral("CommandQry"), cardReader);
        writeIni(QString(ini).replace(QStringLiteral("OUT_PRNT=lp.out"), QStringLiteral("OUT_PRNT=") + printer.path));
        batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
        memberId = shop.addMember(QStringLiteral("8001"), 90);
        shop.addMember(QStringLiteral("8002"), 80, false);
        login = shop.set().login();
        login.FSaleWarehouses = saleWarehouses;
        login.FCompanyName = QStringLiteral("岚川大药房");
        if (adjustLogin)
            adjustLogin(login);
        if (stock)
            stock(shop);
        setCredentialCheck(userInfoCredentialCheck(shop.connection()));
        area.resize(1280, 800);
        area.show();
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &shop.connection();
        window = returnTill ? new TfrmReturnRetail2(context) : new TfrmRetail2(context);
        area.addSubWindow(window)->showMaximized();
        window->show();
    }

    template <typename T = QLineEdit>
    T *child(const char *name)
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    int billLines() { return int(shop.scalar(QStringLiteral("select count(*) from SaleTemp where Sale_ID='%1'").arg(window->FBillNo()))); }
    void waitForSaleTab() { QTRY_COMPARE(child<QTabWidget>("PageControl1")->currentIndex(), 0); }
    void scan(const QString &code)
    {
        QLineEdit *box = child("EdtItemNO");
        box->setFocus();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Everything sent to the receipt printer so far.
    QByteArray device() { return printer.received(); }

    PrinterPort printer;
    ScriptedAnswerer messages;
    TillFixture shop;
    int batch = 0;
    int memberId = 0;
    LoginState login;
    QMdiArea area;
    WindowContext context;
    QPointer<TfrmRetail2> window;
};

#ifdef QWN6100_VOICE_PROGRAM
// The voice companion started as the till finds it, without a speech service (it logs what it
// would say, and the machine's service is left alone). Its socket lies in a folder of its own,
// which the till finds through TMPDIR as the companion does: another till's test on the machine
// has its own companion under the same name.
struct LoggingCompanion
{
    LoggingCompanion() : log(appPath() + QStringLiteral("voice.log")), m_previousTmp(qgetenv("TMPDIR"))
    {
        QFile::remove(log);
        qputenv("TMPDIR", m_sockets.path().toLocal8Bit());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + appPath() + QStringLiteral("no-speech"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QWN6100_VOICE_PROGRAM), {QStringLiteral("--ini"), iniFileName(), QStringLiteral("--log"), log});
    }
    ~LoggingCompanion()
    {
        if (process.state() != QProcess::NotRunning && !closeVoiceCompanion())
            process.kill();
        process.waitForFinished(kLeewayMs);
        if (m_previousTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTmp);
    }
    bool started() { return process.waitForStarted(kLeewayMs) && QTest::qWaitFor([] { return findVoiceWindow(); }, kLeewayMs); }
    // The messages the companion heard, without its line about the voice.
    QString heard() const
    {
        QFile f(log);
        QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        static const QRegularExpression voiceLine(QStringLiteral("^\\D.*\\n"), QRegularExpression::MultilineOption);
        return text.remove(voiceLine);
    }
    // What the companion heard once it heard as many messages as expected holds, or after a minute
    // without them: a wrong amount fails the comparison at once instead of being waited for.
    QString heardAsMany(const QString &expected) const
    {
        const qsizetype messages = expected.count(QLatin1Char('\n'));
        static_cast<void>(QTest::qWaitFor([&] { return heard().count(QLatin1Char('\n')) >= messages; }, kLeewayMs));
        return heard();
    }

    QTemporaryDir m_sockets; // made before TMPDIR points into it, gone after it points back
    QString log;
    QByteArray m_previousTmp;
    QProcess process;
};
#endif

// The values sent to the customer display of one kind (CustomerDisplay::kChange, ...), in the order sent.
inline QStringList displayed(const QByteArray &bytes, char kind)
{
    QStringList values;
    const QByteArray marker = QByteArray("\x1bs") + kind + "\x1bQA";
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
        const qsizetype from = at + marker.size();
        values << QString::fromLatin1(bytes.mid(from, bytes.indexOf('\r', from) - from));
    }
    return values;
}

} // namespace qwn::test
