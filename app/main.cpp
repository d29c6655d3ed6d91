// The QWN6100 client: the main window on the application server chosen at start-up.
#include "DataError.h"
#include "MemoryTuning.h"
#include "SocketConnection.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

int main(int argc, char *argv[])
{
    qwn::tuneMemoryForLargeResults(); // before any thread: large result sets reuse freed memory
    QApplication app(argc, argv);
    const QString caption = QStringLiteral("岚川素QWN6100药品经营管理系统[V8.12]");
    QApplication::setApplicationName(caption);

    qwn::SocketConnection connection;
    connection.setLocal();
    QMainWindow window;
    window.setWindowTitle(caption);
    window.resize(1024, 700);
    try {
        connection.open();
        const qwn::ResultSet now = connection.query(QStringLiteral("TempQry"),
                                                    QStringLiteral("Select datetime('now','localtime') AS NowDate"));
        window.statusBar()->showMessage(now.value(0, 0).toString());
    } catch (const qwn::DataError &e) {
        QMessageBox::critical(nullptr, caption, e.message());
        return 1;
    }
    window.show();
    return app.exec();
}
