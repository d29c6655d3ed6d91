#pragma once

// For benchmarks of the real windows: when a window's grid shows the rows a user's action brought
// (the first paint of them and the paint of the whole list, each when that paint has finished,
// with what the client and a server program spent meanwhile); a window shown and its controls.

#include "bench/BenchShop.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace qwn::bench {

// The minor page faults of a process so far (0: this one): each is a page the kernel cleared for it.
inline qint64 minorFaults(qint64 pid)
{
    QFile stat(pid ? QStringLiteral("/proc/%1/stat").arg(pid) : QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the program's name, which ends with the last ')': the tenth field is minflt.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 7 ? fields.at(7).toLongLong() : 0;
}

// Watches the paints of a window's grid. Only rows the grid was given after the action started
// count: a paint of the list the last action left is not the answer to this one. The screen shows
// the rows once the window's paint that drew them has ended with its last control (the window is
// put on the screen whole), which may come after the grid's own. serverPid: the server program
// whose processor time and page faults are counted beside the client's (0: the server runs inside
// this process, and its work is counted with the client's).
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(DataGrid *grid, qint64 serverPid = 0) : m_grid(grid), m_serverPid(serverPid)
    {
        connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] {
            m_given = true;
            m_roundOver = m_times.firstMs >= 0;
        });
    }

    struct Times
    {
        double firstMs = -1; // the grid's first paint of the rows
        int firstRows = 0;
        double windowMs = -1; // the end of the window's paints from then until the grid is given rows again
        double paintedKpx = 0; // the thousands of pixels the window's controls painted until then, each control's counted
        double wholeMs = -1;
        double clientFaults = 0; // pages the client and the server took from the kernel meanwhile
        double serverFaults = 0;
        double clientCpuMs = 0; // the processor time of the client (its thread, or the whole
        double serverCpuMs = 0; // process with the server inside) and of the server program
        double clientWaitMs = 0; // the time each stood ready to run while others held its processor
        double serverWaitMs = 0;
    };

    // Sends the user's action and runs the event loop until the grid shows `rows` rows painted.
    Times measure(const std::function<void()> &action, int rows)
    {
        m_times = Times();
        m_expected = rows;
        m_given = false;
        m_roundOver = false;
        const auto clientCpu = [this] { return m_serverPid ? threadCpuMs() : processCpuMs(0); };
        const qint64 clientBefore = minorFaults(0);
        const qint64 serverBefore = m_serverPid ? minorFaults(m_serverPid) : 0;
        const double clientCpuBefore = clientCpu();
        const double serverCpu = m_serverPid ? processCpuMs(m_serverPid) : 0;
        const double clientWait = waitedForProcessorMs(0);
        const double serverWait = m_serverPid ? waitedForProcessorMs(m_serverPid) : 0;
        m_timer.start();
        // The thread sleeps until the window's next event: polling for events would spend the
        // processor time counted for the client and take it from the server on a busy machine.
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // Every paint of the window's controls, the grid's among them.
        QCoreApplication::instance()->installEventFilter(this);
        action();
        if (m_times.wholeMs < 0)
            loop.exec();
        QCoreApplication::instance()->removeEventFilter(this);
        m_loop = nullptr;
        if (m_times.wholeMs < 0)
            std::fprintf(stderr, "the list did not reach %d rows (it shows %d)\n", rows, m_grid->model()->rowCount());
        m_timer.invalidate();
        m_times.clientFaults = double(minorFaults(0) - clientBefore);
        m_times.clientCpuMs = clientCpu() - clientCpuBefore;
        m_times.clientWaitMs = waitedForProcessorMs(0) - clientWait;
        if (m_serverPid) {
            m_times.serverFaults = double(minorFaults(m_serverPid) - serverBefore);
            m_times.serverCpuMs = processCpuMs(m_serverPid) - serverCpu;
            m_times.serverWaitMs = waitedForProcessorMs(m_serverPid) - serverWait;
        }
        return m_times;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_inside || !m_timer.isValid() || !watched->isWidgetType()
            || static_cast<QWidget *>(watched)->window() != m_grid->window())
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event); // the control paints, then the time is taken
        m_inside = false;
        const double now = double(m_timer.nsecsElapsed()) / 1e6;
        if (m_times.firstMs >= 0 && !m_roundOver)
            m_times.windowMs = now;
        if (!m_roundOver) {
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                m_times.paintedKpx += double(rect.width()) * rect.height() / 1000;
        }
        const int shown = m_grid->model()->rowCount();
        if (watched == m_grid->viewport() && m_given && shown > 0 && m_times.wholeMs < 0) {
            if (m_times.firstMs < 0) {
                m_times.firstMs = now;
                m_times.windowMs = now;
                m_times.firstRows = std::min(shown, visibleRows());
            }
            if (shown == m_expected) {
                m_times.wholeMs = now;
                if (m_loop)
                    m_loop->quit();
            }
        }
        return true;
    }

private:
    int visibleRows() const
    {
        const int height = m_grid->viewport()->height();
        const int row = std::max(1, m_grid->rowHeight(0));
        return std::max(1, height / row + 1);
    }

    DataGrid *m_grid;
    qint64 m_serverPid;
    QElapsedTimer m_timer;
    QEventLoop *m_loop = nullptr; // the wait for the whole list, while one runs
    Times m_times;
    int m_expected = 0;
    bool m_given = false; // the grid was given rows since the action started
    bool m_roundOver = false; // the grid was given rows again after it first painted some
    bool m_inside = false;
};

// A control of a window by its name; the benchmark ends when the window has none of that name.
template <typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(1);
    }
    return found;
}

// The window shown at a desktop's size, active and exposed.
inline void showWindow(QWidget *window)
{
    window->resize(1280, 800);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "a window was not exposed\n");
    QApplication::processEvents();
}

} // namespace qwn::bench
