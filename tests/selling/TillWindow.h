#pragma once

#include "common/CredentialCheck.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "platform/os/AppPath.h"
#include "selling/TfrmRetail2.h"
#include "selling/TfrmReturnRetail2.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace qwn::test {

// The till (or the return till) as a cashier works it, on a shop with one drug ("阿莫西林", bar code 6901, 10 in stock)
// and two members (8001 at 90 %, 8002 disabled): opened in an MDI area, maximized.
inline const QString kDefaultIni = QStringLiteral("[System]\nOUT_PRNT=lp.out\nRowOut=是\nCashBox=1\nCashBoxHand=1\n"
                                                  "ComPortDevice=/nonexistent/tty\nEndPosOut1=谢谢\n");

struct Till
{
    explicit Till(const QString &ini = kDefaultIni, const QString &saleWarehouses = QStringLiteral("'A','AB'"),
                  const QString &cardReader = QString(), const std::function<void(LoginState &)> &adjustLogin = {},
                  const std::function<void(TillFixture &)> &stock = {}, bool returnTill = false)
    {
        if (!cardReader.isEmpty())
            shop.connection().execute(QStringLiteral("CommandQry"), cardReader);
        writeIni(ini);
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
    QByteArray device()
    {
        QFile f(appPath() + QStringLiteral("lp.out"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ScriptedAnswerer messages;
    TillFixture shop;
    int batch = 0;
    int memberId = 0;
    LoginState login;
    QMdiArea area;
    WindowContext context;
    QPointer<TfrmRetail2> window;
};


} // namespace qwn::test
