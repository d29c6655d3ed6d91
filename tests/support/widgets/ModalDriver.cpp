#include "tests/support/widgets/ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qwn::test {

void onNextModal(std::function<void(QWidget *dialog)> action)
{
    auto *poll = new QTimer(qApp);
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, before, action = std::move(action)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before.data() || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start(10);
}

namespace {

// Presses 保存/打开 with the file typed in. The dialog reads its folder in the background and may
// reset the name box meanwhile, so the answer is repeated until the dialog takes it.
void acceptFile(QPointer<QFileDialog> dialog, const QString &file)
{
    if (!dialog || !dialog->isVisible())
        return;
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
    QMetaObject::invokeMethod(dialog, "accept");
    if (dialog && dialog->isVisible())
        QTimer::singleShot(20, [dialog, file] { acceptFile(dialog, file); });
}

} // namespace

void answerNextFileDialog(const QString &file, std::function<void(QFileDialog *dialog)> seen)
{
    onNextModal([file, seen = std::move(seen)](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        if (seen)
            seen(dialog);
        if (file.isEmpty())
            dialog->reject();
        else
            acceptFile(dialog, file);
    });
}

void answerNextPrintDialog(const QString &file, QString *proposed)
{
    onNextModal([file, proposed](QWidget *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(name);
        *proposed = name->text();
        if (!file.isEmpty())
            name->setText(file);
        // 打印 as a user presses it: the dialog's own check of the name runs, as accept() skips it.
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(buttons);
        buttons->button(QDialogButtonBox::Ok)->click();
        if (dialog->isVisible()) // the name was refused
            static_cast<QDialog *>(dialog)->reject();
    });
}

} // namespace qwn::test
