/*
 * Edits one category-tree node's name and number. The caller may fill the boxes with setNode and
 * hide the number with askNameOnly before running the dialog. Every change to the number
 * recomputes the auto code shown beneath it. 保 存 writes the trimmed texts through references to
 * the caller's strings and accepts, so those strings must outlive the dialog.
 */
#include "masterdata/Tfflset.h"

#include "common/widgets/FormKit.h"
#include "masterdata/CategoryTree.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qwn {

Tfflset::Tfflset(const LoginState &login, QString &nodeName, QString &nodeId, QWidget *owner)
    : QDialog(owner), m_login(login), m_nodeName(nodeName), m_nodeId(nodeId)
{
    setObjectName(QStringLiteral("fflset"));
    setWindowTitle(QStringLiteral("分类设置"));
    m_name = named<QLineEdit>("nameedit", this);
    m_id = named<QLineEdit>("selfedit", this);
    m_idLabel = named<QLabel>("Label2", this, QStringLiteral("分类编号:"));
    m_autoCode = named<QLabel>("dispAutoCode", this);
    // The code follows every change to the number, including the text setNode puts in.
    connect(m_id, &QLineEdit::textChanged, this, &Tfflset::showAutoCode);

    auto *save = namedButton(QStringLiteral("保 存"), "BtnSave", this);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &Tfflset::save);
    auto *cancel = namedButton(QStringLiteral("取 消"), "BtnCancel", this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(named<QLabel>("Label1", this, QStringLiteral("分类名称:")), m_name);
    form->addRow(m_idLabel, m_id);
    // An empty caption puts the auto code under the number box, in the box column.
    form->addRow(QString(), m_autoCode);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({save, cancel}, RowAlign::Centre));
    setMinimumWidth(320);
    m_name->setFocus();
}

void Tfflset::setNode(const QString &name, const QString &id)
{
    m_name->setText(name);
    m_id->setText(id);
}

void Tfflset::askNameOnly()
{
    m_idLabel->hide();
    m_id->hide();
    m_autoCode->hide();
}

void Tfflset::showAutoCode(const QString &id)
{
    // The number is trimmed before the conversion, so surrounding spaces do not change the code.
    m_autoCode->setText(TreeIdToAutoCode(id.trimmed(), m_login));
}

void Tfflset::save()
{
    // Both strings are written even after askNameOnly. The id then gets whatever the hidden box
    // holds, either setNode's number or nothing.
    m_nodeName = m_name->text().trimmed();
    m_nodeId = m_id->text().trimmed();
    accept();
}

} // namespace qwn
