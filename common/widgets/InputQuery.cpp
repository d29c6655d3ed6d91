/*
 * Builds a one-edit input dialog by hand, sizing and placing every widget in units derived from
 * the dialog's font, so the layout follows the font. inputQueryEx builds, runs and reads the
 * dialog; inputBoxEx only seeds the value first.
 */
#include "common/widgets/InputQuery.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace qwn {

bool inputQueryEx(const QString &caption, const QString &prompt, QString &value, int mode)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("InputQueryDlg"));
    dialog.setWindowTitle(caption);

    // Sizes in dialog units: the average width of the letters and the height of the font.
    const QFontMetrics metrics(dialog.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Average letter width: with an advance of 364 pixels for the 52 letters, w is 7.
    const int w = metrics.horizontalAdvance(letters) / 52;
    const int h = metrics.height();
    // du rounds units*unit/divisor to the nearest pixel; with w=7, du(164, w, 4) is 287, the
    // edit's width.
    const auto du = [](int units, int unit, int divisor) { return int(std::lround(double(units) * unit / divisor)); };

    auto *label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setTextFormat(Qt::PlainText);
    label->move(du(8, w, 4), du(8, h, 8));
    label->adjustSize();

    auto *edit = new QLineEdit(value, &dialog);
    edit->setObjectName(QStringLiteral("Value"));
    edit->setMaxLength(255);
    // The edit sits 5 pixels under the label's bottom edge and keeps its natural height.
    edit->setGeometry(label->x(), label->geometry().bottom() + 1 + 5, du(164, w, 4), edit->sizeHint().height());
    edit->selectAll();
    if (mode == InputPassword) {
        edit->setEchoMode(QLineEdit::Password);
    } else {
        QFont bold = edit->font();
        bold.setBold(true);
        edit->setFont(bold);
        if (mode == InputAlert) {
            label->setStyleSheet(QStringLiteral("color: red;"));
            edit->setStyleSheet(QStringLiteral("color: red;"));
        }
    }

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setGeometry(du(38, w, 4), buttonTop, du(50, w, 4), du(14, h, 8));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    cancel->setGeometry(du(92, w, 4), buttonTop, du(50, w, 4), du(14, h, 8));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    // The width is at least 180 horizontal units, and grows when a long prompt needs it, plus an
    // 8-unit margin.
    dialog.setFixedSize(std::max(du(180, w, 4), label->geometry().right() + 1 + du(8, w, 4)),
                        ok->geometry().bottom() + 1 + 13);
    edit->setFocus();

    // On Cancel, Escape or closing, value keeps what the caller passed in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

bool inputBoxEx(const QString &caption, const QString &prompt, const QString &defaultValue, QString &value, int mode)
{
    // Because value is seeded here, a cancelled box leaves defaultValue in value, not the caller's
    // earlier content.
    value = defaultValue;
    return inputQueryEx(caption, prompt, value, mode);
}

} // namespace qwn
