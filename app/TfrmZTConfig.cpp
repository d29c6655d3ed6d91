/*
 * Shows the properties of one account set in a form. Only the name and remark boxes can be edited;
 * the number, database name and creation time sit in read-only boxes. 确 定 copies the trimmed name
 * and remark into the fields the caller reads after exec, then accepts. 取 消 and the close button
 * reject and leave those fields empty.
 */
#include "app/TfrmZTConfig.h"
#include "common/widgets/FormKit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

TfrmZTConfig::TfrmZTConfig(const Properties &properties, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZTConfig"));
    setWindowTitle(QStringLiteral("帐套"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Builds a named read-only line box, so the three display-only values can still be selected
    // but not changed.
    auto readOnly = [this](const char *name, const QString &text) {
        auto *box = new QLineEdit(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        return box;
    };
    QLineEdit *id = readOnly("edtID", properties.id);
    m_accountName = new QLineEdit(properties.accountName, this);
    m_accountName->setObjectName(QStringLiteral("edtAccountName"));
    QLineEdit *database = readOnly("edtDatabaseName", properties.databaseName);
    QLineEdit *created = readOnly("edtCreated", properties.createdAt);
    m_remark = new QPlainTextEdit(properties.remark, this);
    m_remark->setObjectName(QStringLiteral("memRemark"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("编号："), id);
    form->addRow(QStringLiteral("帐套名称："), m_accountName);
    form->addRow(QStringLiteral("数据库名称："), database);
    form->addRow(QStringLiteral("创建时间："), created);
    form->addRow(QStringLiteral("备注："), m_remark);

    auto *ok = namedButton(QStringLiteral("确 定"), "btnOk", this);
    auto *cancel = namedButton(QStringLiteral("取 消"), "btnCancel", this);
    auto *buttons = buttonRow({ok, cancel});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The values are taken and trimmed at click time, before accept, so a caller that sees
    // Accepted finds them set. For example, "  Shop A " comes back as "Shop A".
    connect(ok, &QPushButton::clicked, this, [this] {
        m_editedAccountName = m_accountName->text().trimmed();
        m_editedRemark = m_remark->toPlainText().trimmed();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace qwn
