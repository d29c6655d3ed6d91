/*
 * Builds the About dialog: the program icon with the name and version beside it, a wrapped notice,
 * a read-only support memo that takes the spare height, and a centred OK button. Each widget gets
 * an objectName.
 */
#include "common/widgets/TAboutBox.h"
#include "common/widgets/FormKit.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qwn {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    resize(341, 273);

    auto *programIcon = new QLabel(this);
    programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // Without an application window icon, a generic computer icon stands in, drawn at 48 by 48.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    programIcon->setPixmap(icon.pixmap(48, 48));

    auto *productName = new QLabel(QStringLiteral("岚川素QWN6100药品经营管理系统"), this);
    productName->setObjectName(QStringLiteral("ProductName"));
    // The version text comes from a build-time macro appended to the literal.
    auto *version = new QLabel(QStringLiteral("Version:") + QStringLiteral(QWN6100_VERSION), this);
    version->setObjectName(QStringLiteral("Version"));
    auto *copyright = new QLabel(QStringLiteral("本软件受著作权法保护，未经许可不得复制或传播。"), this);
    copyright->setObjectName(QStringLiteral("Copyright"));
    copyright->setWordWrap(true);

    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    // Read-only, so the support text can be selected and copied but not changed.
    memo->setReadOnly(true);
    memo->setPlainText(QStringLiteral("技术支持：请与为您安装本系统的服务商联系\n"
                                      "网址：见安装资料\n"
                                      "邮件：见安装资料\n"
                                      "电话：见安装资料\n"
                                      "传真：见安装资料"));

    auto *okButton = new QPushButton(QStringLiteral("确  定"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    // Default, so Enter closes the dialog as accepted.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *header = new QHBoxLayout;
    header->addWidget(programIcon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->addWidget(productName);
    names->addWidget(version);
    // Stretch factor 1 lets the name column take the header's extra width.
    header->addLayout(names, 1);

    auto *buttons = buttonRow({okButton}, RowAlign::Centre);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(copyright);
    // Stretch 1 gives the memo any height beyond the 341 by 273 starting size.
    layout->addWidget(memo, 1);
    layout->addLayout(buttons);
}

} // namespace qwn
