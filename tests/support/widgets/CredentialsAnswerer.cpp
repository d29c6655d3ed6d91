/*
 * Fills a credentials dialog through its controls' object names and presses its confirm or close
 * button, either at once or, via onNextModal, on the next modal dialog shown, after the optional
 * seen callback.
 */
#include "tests/support/widgets/CredentialsAnswerer.h"
#include "tests/support/widgets/ModalDriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace qwn::test {

void typeCredentials(QWidget *dialog, const QString &user, const QString &password, bool confirm)
{
    auto *userBox = dialog->findChild<QLineEdit *>(QStringLiteral("EdtUser"));
    auto *passwordBox = dialog->findChild<QLineEdit *>(QStringLiteral("EdtPassword"));
    auto *button = dialog->findChild<QPushButton *>(confirm ? QStringLiteral("BtnOk") : QStringLiteral("BtnClose"));
    // A dialog lacking any of the three controls fails the test with its object name, and QVERIFY2
    // returns from here, so nothing is typed.
    QVERIFY2(userBox && passwordBox && button, qPrintable(dialog->objectName() + QStringLiteral(" is no credentials dialog")));
    userBox->setText(user);
    passwordBox->setText(password);
    button->click();
}

void answerNextCredentials(const QString &user, const QString &password, bool confirm,
                           std::function<void(QWidget *dialog)> seen)
{
    onNextModal([=, seen = std::move(seen)](QWidget *dialog) {
        if (seen)
            seen(dialog);
        typeCredentials(dialog, user, password, confirm);
    });
}

} // namespace qwn::test
