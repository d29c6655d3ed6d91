#include "common/widgets/SheetReadDialog.h"

#include "platform/sheet/SheetProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

namespace qwn {

bool SheetReadDialog::run(QWidget *parent, const QString &text, const std::function<void(SheetProgress &)> &work)
{
    SheetProgress progress;
    QProgressDialog dialog(text, QStringLiteral("取消"), 0, 1000, parent);
    dialog.setWindowTitle(QStringLiteral("导入数据"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&progress] { progress.cancel(); });
    // Shown before the work starts, so that a cancel given as soon as it shows stops the work
    // before it reads anything.
    dialog.show();

    std::exception_ptr failure;
    bool cancelled = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            progress.advance(0, 1);
            work(progress);
        } catch (const SheetCancelled &) {
            cancelled = true;
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] { dialog.setValue(progress.permille()); });
    tick.start(50);
    thread->start();
    loop.exec();
    thread->wait();
    tick.stop();
    dialog.hide();
    if (failure)
        std::rethrow_exception(failure);
    // A cancel that came after the last report still stops the import: the user asked for it.
    return !cancelled && !progress.cancelled();
}

} // namespace qwn
