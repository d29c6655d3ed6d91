/*
 * A top-level help window: a toolbar with back, forward and home over a text browser that starts
 * at the given local page. The window deletes itself when closed, and link clicks are routed here
 * rather than followed by the browser.
 */
#include "app/HelpWindow.h"

#include "os/ShellOpen.h"

#include <QIcon>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace qwn {

namespace {

QIcon picture(const char *name)
{
    return QIcon(QStringLiteral(":/qwn6100/icons/") + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

HelpWindow::HelpWindow(const QString &homePage, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("帮助主题"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 560);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("Browser"));
    // Link following is turned off so every click comes through anchorClicked below and can be
    // routed.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Pages of the help open here; everything else where the desktop opens it.
        const QUrl target = m_browser->source().resolved(url);
        if (target.isLocalFile() || target.isRelative())
            m_browser->setSource(target);
        else
            shellOpen(target);
    });

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("HelpToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *back = bar->addAction(picture("go-previous"), QStringLiteral("后退"), m_browser, &QTextBrowser::backward);
    QAction *forward = bar->addAction(picture("go-next"), QStringLiteral("前进"), m_browser, &QTextBrowser::forward);
    // home returns to the first page of the history, the one set at the end of the constructor.
    bar->addAction(picture("go-home"), QStringLiteral("主页"), m_browser, &QTextBrowser::home);
    back->setObjectName(QStringLiteral("actBack"));
    forward->setObjectName(QStringLiteral("actForward"));
    // Both start disabled; the browser's availability signals enable them once there is history.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_browser, 1);
    m_browser->setSource(QUrl::fromLocalFile(homePage));
}

} // namespace qwn
