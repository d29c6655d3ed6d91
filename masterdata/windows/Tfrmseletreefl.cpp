/*
 * Builds the modal picker of a category node: a button row, a tree loaded from the server on the
 * first showing, and a code box. Choosing a tree row asks the server for that node and writes its
 * code into the box, and typing in the box replaces the code. 确 定 or a double click sets
 * FConfirmed before closing, and done() empties the node on any other way out, so picked() gives a
 * node only after confirmation with a non-empty code.
 */
#include "masterdata/Tfrmseletreefl.h"

#include "common/widgets/FormKit.h"
#include "masterdata/CategoryNodePick.h"
#include "masterdata/CategoryTreeView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qwn {

Tfrmseletreefl::Tfrmseletreefl(SocketConnection &connection, const LoginState &login, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_login(login)
{
    setObjectName(QStringLiteral("frmseletreefl"));
    setWindowTitle(QStringLiteral("选择分类"));
    resize(333, 453);

    QLayout *buttons = buildButtons();
    m_tree = named<QTreeWidget>("TreeView1", this);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The chosen node stays marked while the focus is in the code box.
    QPalette palette = m_tree->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
    m_tree->setPalette(palette);
    // A click in the tree hands the focus back to the code box (see eventFilter), so typing goes
    // on there.
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &Tfrmseletreefl::selectNode);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &Tfrmseletreefl::confirm);

    m_autoId = named<QLineEdit>("edtAutoID", this);
    // This also runs when selectNode writes the box, so m_node.code always holds the box's trimmed
    // text; a typed code keeps the rest of the node chosen last.
    connect(m_autoId, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_node.code = text.trimmed();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_autoId);
}

QLayout *Tfrmseletreefl::buildButtons()
{
    auto *expand = namedButton(QStringLiteral("展开类"), "Button4", this);
    auto *collapse = namedButton(QStringLiteral("闭合类"), "Button5", this);
    auto *ok = named<QPushButton>("Button1", this, QStringLiteral("确 定"));
    ok->setDefault(true);
    auto *cancel = namedButton(QStringLiteral("取 消"), "Button2", this);
    auto *read = namedButton(QStringLiteral("读取"), "du", this);
    // Kept out of sight; showEvent loads the tree itself.
    read->hide();
    connect(expand, &QPushButton::clicked, this, [this] { m_tree->expandAll(); });
    connect(collapse, &QPushButton::clicked, this, [this] { m_tree->collapseAll(); });
    connect(ok, &QPushButton::clicked, this, &Tfrmseletreefl::confirm);
    connect(cancel, &QPushButton::clicked, this, &Tfrmseletreefl::reject);
    connect(read, &QPushButton::clicked, this, &Tfrmseletreefl::loadTree);
    return buttonRow({expand, collapse, ok, cancel, read}, RowAlign::Spread);
}

void Tfrmseletreefl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loads only on the first showing; later showings keep the tree as it was left, expanded or
    // collapsed.
    if (m_loaded)
        return;
    m_loaded = true;
    loadTree();
    m_autoId->setFocus();
}

void Tfrmseletreefl::loadTree()
{
    reportDataError(this, [this] { loadCategoryTree(m_tree, m_connection); });
}

std::optional<CategoryNode> Tfrmseletreefl::pick()
{
    exec();
    return picked();
}

std::optional<CategoryNode> Tfrmseletreefl::picked() const
{
    // An empty code counts as no choice even after 确 定, e.g. when the box was cleared by hand.
    if (!FConfirmed || m_node.code.isEmpty())
        return std::nullopt;
    return m_node;
}

void Tfrmseletreefl::selectNode()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // Emptied first, so a failed lookup leaves an empty node and an empty code box rather than the
    // previous node.
    m_node = {};
    reportDataError(this, [&] { m_node = pickCategoryNode(m_connection, m_login, categoryNodeKey(item)); });
    m_autoId->setText(m_node.code);
}

void Tfrmseletreefl::confirm()
{
    // Set before accept(), because accept() goes through done(), which would otherwise empty the
    // node.
    FConfirmed = true;
    accept();
}

void Tfrmseletreefl::done(int result)
{
    // Every way out but 确 定 (取 消, Esc, the title bar) returns nothing.
    if (!FConfirmed)
        m_node = {};
    QDialog::done(result);
}

bool Tfrmseletreefl::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release, after the press has already made the row current.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_autoId->setFocus();
    return QDialog::eventFilter(watched, event);
}

} // namespace qwn
